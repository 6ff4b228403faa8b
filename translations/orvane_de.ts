<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Autostart</name>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>BrowserWindows</name>
    <message>
        <source>The web browser has ended unexpectedly, and its windows have closed. Choose Web to open a new one.</source>
        <translation>Der Webbrowser wurde unerwartet beendet, und seine Fenster wurden geschlossen. Wählen Sie Web, um einen neuen zu öffnen.</translation>
    </message>
    <message>
        <source>The web browser cannot be opened, because its process could not be started.

%1</source>
        <translation>Der Webbrowser kann nicht geöffnet werden, weil sein Prozess nicht gestartet werden konnte.

%1</translation>
    </message>
</context>
<context>
    <name>ButtonDialog</name>
    <message>
        <source>Run</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Beschriftung</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Application(*.exe)</source>
        <translation>Anwendung(*.exe)</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
</context>
<context>
    <name>CommandForFile</name>
    <message>
        <source>&quot;%1&quot; names no program to start.</source>
        <translation>„%1“ nennt kein Programm zum Starten.</translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>%1 does not exist</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;; %1 is the program, quoted.</extracomment>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>%1 is a folder, not a program</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;; %1 is the program, quoted.</extracomment>
        <translation>%1 ist ein Ordner, kein Programm</translation>
    </message>
    <message>
        <source>%1 is not marked as executable</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;; %1 is the program, quoted.</extracomment>
        <translation>%1 ist nicht als ausführbar markiert</translation>
    </message>
    <message>
        <source>its first line names the interpreter %1, which is not installed</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;; &quot;its&quot; is the program&apos;s, %1 the interpreter, quoted.</extracomment>
        <translation>seine erste Zeile nennt den Interpreter %1, der nicht installiert ist</translation>
    </message>
    <message>
        <source>xdg-open&apos;s default program for folders</source>
        <extracomment>One of the things listed after &quot;looked for:&quot; when no program for a bar button is installed.</extracomment>
        <translation>das Standardprogramm von xdg-open für Ordner</translation>
    </message>
    <message>
        <source>Cannot start %1: %2.</source>
        <extracomment>%1 is the command line, quoted; %2 why it cannot start.</extracomment>
        <translation>%1 kann nicht gestartet werden: %2.</translation>
    </message>
    <message>
        <source>the command line is empty</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;.</extracomment>
        <translation>die Befehlszeile ist leer</translation>
    </message>
    <message>
        <source>no program named %1 was found on the search path (PATH)</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;; %1 is the program, quoted. PATH is the variable&apos;s name.</extracomment>
        <translation>im Suchpfad (PATH) wurde kein Programm namens %1 gefunden</translation>
    </message>
    <message>
        <source>%1; looked for: %2.</source>
        <extracomment>%1 says that no program for a bar button was found; %2 lists the programs looked for.</extracomment>
        <translation>%1; gesucht wurde nach: %2.</translation>
    </message>
    <message>
        <source>The command line is empty: there is nothing to start.</source>
        <translation>Die Befehlszeile ist leer: Es gibt nichts zu starten.</translation>
    </message>
    <message>
        <source>%1 ended with exit code %2 soon after it started.</source>
        <extracomment>%1 is the command line, quoted; %2 the exit code.</extracomment>
        <translation>%1 wurde kurz nach dem Start mit dem Exit-Code %2 beendet.</translation>
    </message>
    <message>
        <source>%1 ended with exit code %2 soon after it started: %3</source>
        <extracomment>%1 is the command line, quoted; %2 the exit code; %3 the first line of the program&apos;s error output.</extracomment>
        <translation>%1 wurde kurz nach dem Start mit dem Exit-Code %2 beendet: %3</translation>
    </message>
</context>
<context>
    <name>CompositorLock</name>
    <message>
        <source>The screen is not locked: the Wayland compositor could not be reached.</source>
        <translation>Der Bildschirm ist nicht gesperrt: Der Wayland-Compositor ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The screen is not locked: the Wayland compositor shows no screen to lock.</source>
        <translation>Der Bildschirm ist nicht gesperrt: Der Wayland-Compositor zeigt keinen Bildschirm, der sich sperren ließe.</translation>
    </message>
    <message>
        <source>The screen is not locked: the Wayland compositor did not answer the request to lock the session.</source>
        <translation>Der Bildschirm ist nicht gesperrt: Der Wayland-Compositor hat auf die Bitte, die Sitzung zu sperren, nicht geantwortet.</translation>
    </message>
    <message>
        <source>The screen is not locked: the Wayland compositor refused to lock the session (another screen lock may hold it).</source>
        <translation>Der Bildschirm ist nicht gesperrt: Der Wayland-Compositor hat es abgelehnt, die Sitzung zu sperren (vielleicht hält eine andere Bildschirmsperre sie).</translation>
    </message>
    <message>
        <source>The screen is not locked: the screen lock&apos;s process could not be started (%1).</source>
        <extracomment>%1 is the system&apos;s reason, such as &quot;No such file or directory&quot;.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Der Prozess der Bildschirmsperre konnte nicht gestartet werden (%1).</translation>
    </message>
    <message>
        <source>Orvane&apos;s screen lock ended unexpectedly, and the Wayland compositor did not let a new one take the locked session back. Lock the screen again to be safe.</source>
        <translation>Die Bildschirmsperre von Orvane wurde unerwartet beendet, und der Wayland-Compositor hat einer neuen nicht erlaubt, die gesperrte Sitzung zu übernehmen. Sperren Sie den Bildschirm sicherheitshalber erneut.</translation>
    </message>
</context>
<context>
    <name>DesktopLock</name>
    <message>
        <source>The screen is not locked: this desktop offers programs no secure screen lock, and without the login manager its own locker cannot be asked. Lock with the desktop&apos;s own lock.</source>
        <translation>Der Bildschirm ist nicht gesperrt: Diese Arbeitsumgebung bietet Programmen keine sichere Bildschirmsperre, und ohne Anmeldedienst kann ihre eigene Sperre nicht gefragt werden. Sperren Sie mit der Sperre der Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>The screen is not locked: this desktop offers programs no secure screen lock, and its own locker did not answer. Lock with the desktop&apos;s own lock.</source>
        <translation>Der Bildschirm ist nicht gesperrt: Diese Arbeitsumgebung bietet Programmen keine sichere Bildschirmsperre, und ihre eigene Sperre hat nicht geantwortet. Sperren Sie mit der Sperre der Arbeitsumgebung.</translation>
    </message>
</context>
<context>
    <name>DesktopLocker</name>
    <message>
        <source>The screen is not locked: this desktop offers programs no secure screen lock, and no login manager knows this session, so its own locker cannot be asked. Lock with the desktop&apos;s own lock.</source>
        <extracomment>Told by the lock button and by --lock where the session cannot be locked through the login manager.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Diese Arbeitsumgebung bietet Programmen keine sichere Bildschirmsperre, und kein Anmeldedienst kennt diese Sitzung, daher kann ihre eigene Sperre nicht gefragt werden. Sperren Sie mit der Sperre der Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>The screen is not locked: this desktop offers programs no secure screen lock, and the login manager refused to lock this session. Lock with the desktop&apos;s own lock.</source>
        <extracomment>Told by the lock button and by --lock where the login manager refuses to lock the session.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Diese Arbeitsumgebung bietet Programmen keine sichere Bildschirmsperre, und der Anmeldedienst hat das Sperren dieser Sitzung abgelehnt. Sperren Sie mit der Sperre der Arbeitsumgebung.</translation>
    </message>
    <message>
        <source>The screen is not locked: this desktop offers programs no secure screen lock, and its own locker did not answer. Lock with the desktop&apos;s own lock.</source>
        <extracomment>Told by the lock button and by --lock where the desktop&apos;s locker does not say it has locked in time.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Diese Arbeitsumgebung bietet Programmen keine sichere Bildschirmsperre, und ihre eigene Sperre hat nicht geantwortet. Sperren Sie mit der Sperre der Arbeitsumgebung.</translation>
    </message>
</context>
<context>
    <name>DownloadList</name>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1: %2 of %3</source>
        <extracomment>%1 is the file&apos;s name, %2 how much of it has come and %3 its whole size</extracomment>
        <translation>%1: %2 von %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the file&apos;s name, %2 how much of it has come, when its size is not known</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: done, saved as %2</source>
        <extracomment>%1 is the file&apos;s name, %2 where it was saved</extracomment>
        <translation>%1: fertig, gespeichert als %2</translation>
    </message>
    <message>
        <source>%1: cancelled</source>
        <translation>%1: abgebrochen</translation>
    </message>
    <message>
        <source>%1: failed: %2</source>
        <extracomment>%1 is the file&apos;s name, %2 Qt WebEngine&apos;s reason</extracomment>
        <translation>%1: fehlgeschlagen: %2</translation>
    </message>
</context>
<context>
    <name>EngineWebView</name>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
</context>
<context>
    <name>FileDialogService</name>
    <message>
        <source>Programs (*)</source>
        <extracomment>A filter of the file dialog; keep &quot;(*)&quot; as it is.</extracomment>
        <translation>Programme (*)</translation>
    </message>
</context>
<context>
    <name>InstallationSettings</name>
    <message>
        <source>No program for &quot;%1&quot; was found</source>
        <extracomment>%1 is one of the bar&apos;s fixed command lines; a list of the programs looked for follows.</extracomment>
        <translation>Für „%1“ wurde kein Programm gefunden</translation>
    </message>
</context>
<context>
    <name>LockScreen</name>
    <message>
        <source>The screen could not be locked: another program holds the keyboard.</source>
        <translation>Der Bildschirm konnte nicht gesperrt werden: Ein anderes Programm hält die Tastatur.</translation>
    </message>
    <message>
        <source>The screen could not be locked: another program holds the mouse.</source>
        <translation>Der Bildschirm konnte nicht gesperrt werden: Ein anderes Programm hält die Maus.</translation>
    </message>
    <message>
        <source>The screen could not be locked: the lock window was closed.</source>
        <translation>Der Bildschirm konnte nicht gesperrt werden: Das Sperrfenster wurde geschlossen.</translation>
    </message>
</context>
<context>
    <name>LockTriggers</name>
    <message>
        <source>Choose another key as %1 in the [%2] section of %3, or leave it empty.</source>
        <extracomment>%1 is the setting&apos;s name, %2 its section and %3 the settings file</extracomment>
        <translation>Wählen Sie eine andere Taste als %1 im Abschnitt [%2] von %3, oder lassen Sie ihn leer.</translation>
    </message>
    <message>
        <source>%1 cannot lock the screen: it is not a key Orvane knows, or it would take a key that types text from every program. %2</source>
        <extracomment>%1 is the key as the user wrote it, %2 where to choose another</extracomment>
        <translation>%1 kann den Bildschirm nicht sperren: Orvane kennt diese Taste nicht, oder sie würde allen Programmen eine Taste nehmen, die Text eingibt. %2</translation>
    </message>
    <message>
        <source>%1 cannot lock the screen: another program uses that key. %2</source>
        <extracomment>%1 is the key as the user wrote it, %2 where to choose another</extracomment>
        <translation>%1 kann den Bildschirm nicht sperren: Ein anderes Programm verwendet diese Taste. %2</translation>
    </message>
    <message>
        <source>%1 cannot lock the screen: the keyboard has no such key. %2</source>
        <extracomment>%1 is the key as the user wrote it, %2 where to choose another</extracomment>
        <translation>%1 kann den Bildschirm nicht sperren: Die Tastatur hat keine solche Taste. %2</translation>
    </message>
</context>
<context>
    <name>LoginManager</name>
    <message>
        <source>Lock the screen before the machine sleeps</source>
        <extracomment>Why the program delays sleep, as system tools list it.</extracomment>
        <translation>Den Bildschirm sperren, bevor der Rechner in den Ruhezustand geht</translation>
    </message>
</context>
<context>
    <name>LoginPassword</name>
    <message>
        <source>this user has no name in the system</source>
        <extracomment>Why the login password cannot be checked.</extracomment>
        <translation>dieser Benutzer hat im System keinen Namen</translation>
    </message>
    <message>
        <source>this system offers no login password check</source>
        <extracomment>Why the login password cannot be checked: the system has no PAM (Windows).</extracomment>
        <translation>dieses System bietet keine Prüfung des Anmeldekennworts</translation>
    </message>
</context>
<context>
    <name>Module1</name>
    <message>
        <source>%1 Your changes are kept, and Orvane tries again at the next change and when it closes.</source>
        <extracomment>%1 is the sentence that says why the settings could not be saved.</extracomment>
        <translation>%1 Ihre Änderungen bleiben erhalten; Orvane versucht es bei der nächsten Änderung und beim Beenden erneut.</translation>
    </message>
    <message>
        <source>%1 Retry once there is room or the file can be written, or quit without saving: the changes since the last save are then lost.</source>
        <extracomment>%1 is the sentence that says why the settings could not be saved.</extracomment>
        <translation>%1 Versuchen Sie es erneut, sobald Platz frei ist oder die Datei geschrieben werden kann, oder beenden Sie ohne Speichern: Die Änderungen seit dem letzten Speichern gehen dann verloren.</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <extracomment>Buttons of that box; &quot;&amp;&quot; marks the letter that presses the button with Alt.</extracomment>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>&amp;Quit without saving</source>
        <extracomment>See &quot;&amp;Retry&quot;.</extracomment>
        <translation>&amp;Beenden ohne Speichern</translation>
    </message>
    <message>
        <source>The password could not be set: %1. Install Orvane again.</source>
        <extracomment>%1 says what went wrong, for instance that a module of the program is missing.</extracomment>
        <translation>Das Kennwort konnte nicht gesetzt werden: %1. Installieren Sie Orvane erneut.</translation>
    </message>
    <message>
        <source>The password could not be checked: %1.</source>
        <extracomment>%1 says what went wrong, for instance that a module of the program is missing.</extracomment>
        <translation>Das Kennwort konnte nicht geprüft werden: %1.</translation>
    </message>
    <message>
        <source>the system gave no random numbers</source>
        <extracomment>Completes &quot;The password could not be set: %1.&quot;</extracomment>
        <translation>das System lieferte keine Zufallszahlen</translation>
    </message>
    <message>
        <source>The screen is not locked: no lock password is set up. Give one as InitialPassword in the [Installation] section of %1.</source>
        <extracomment>&quot;InitialPassword&quot; and &quot;[Installation]&quot; are written in the file as they are; %1 is the file.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Es ist kein Sperrkennwort eingerichtet. Geben Sie eines als InitialPassword im Abschnitt [Installation] von %1 an.</translation>
    </message>
    <message>
        <source>The screen is not locked: no password can be checked, because %1. Install Orvane again.</source>
        <extracomment>%1 says what went wrong, for instance that a module of the program is missing.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Es kann kein Kennwort geprüft werden, weil %1. Installieren Sie Orvane erneut.</translation>
    </message>
    <message>
        <source>The screen is not locked: the stored lock password cannot be checked by this version of Orvane (its hash uses settings this version does not accept), so nothing could unlock the screen. To use the initial password instead, remove the line starting with &quot;pass=&quot; from the [Settings] section of %1, then start Orvane again.</source>
        <extracomment>&quot;pass=&quot; and &quot;[Settings]&quot; are written in the file as they are; %1 is the file.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Das gespeicherte Sperrkennwort kann von dieser Version von Orvane nicht geprüft werden (sein Hash verwendet Einstellungen, die diese Version nicht annimmt), sodass nichts den Bildschirm entsperren könnte. Um stattdessen das anfängliche Kennwort zu verwenden, entfernen Sie die Zeile, die mit „pass=“ beginnt, aus dem Abschnitt [Settings] von %1 und starten Sie Orvane erneut.</translation>
    </message>
    <message>
        <source>The screen is not locked: the password check is not ready, because %1. Try again.</source>
        <extracomment>%1 says why, for instance that its helper process was stopped.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Die Kennwortprüfung ist nicht bereit: %1. Versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>The login password could not be checked: %1.</source>
        <extracomment>%1 says what went wrong, for instance that the system&apos;s login check is missing.</extracomment>
        <translation>Das Anmeldekennwort konnte nicht geprüft werden: %1.</translation>
    </message>
    <message>
        <source>The screen is not locked: the login password cannot be checked, because %1.</source>
        <extracomment>%1 says why, for instance that a module of the program is missing.</extracomment>
        <translation>Der Bildschirm ist nicht gesperrt: Das Anmeldekennwort kann nicht geprüft werden, denn %1.</translation>
    </message>
</context>
<context>
    <name>PasswordBox</name>
    <message>
        <source>Invalid Password, try again!</source>
        <translation>Ungültiges Kennwort, versuchen Sie es erneut!</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Checking the password...</source>
        <translation>Das Kennwort wird geprüft...</translation>
    </message>
</context>
<context>
    <name>PasswordWork</name>
    <message>
        <source>the system gave no random numbers</source>
        <extracomment>Why a password could not be hashed; completes &quot;The password could not be set: %1.&quot;</extracomment>
        <translation>das System lieferte keine Zufallszahlen</translation>
    </message>
    <message>
        <source>the password work was asked something it does not know</source>
        <extracomment>Why a password could not be checked or set: the program&apos;s helper process got a request it cannot read.</extracomment>
        <translation>der Kennwortprozess erhielt eine Anfrage, die er nicht kennt</translation>
    </message>
    <message>
        <source>the password work gave no answer</source>
        <extracomment>Why a password could not be checked or set: the program&apos;s helper process said nothing it can read.</extracomment>
        <translation>der Kennwortprozess gab keine Antwort</translation>
    </message>
    <message>
        <source>the password work could not start: %1</source>
        <extracomment>Why a password could not be checked or set; %1 is the system&apos;s reason.</extracomment>
        <translation>der Kennwortprozess konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>the password work (process %1) was stopped by a signal</source>
        <extracomment>Why a password cannot be checked; %1 is a process id. Someone or something sent it SIGSTOP.</extracomment>
        <translation>der Kennwortprozess (Prozess %1) wurde durch ein Signal angehalten</translation>
    </message>
    <message>
        <source>the password work (process %1) is held by a debugger</source>
        <extracomment>Why a password cannot be checked; %1 is a process id.</extracomment>
        <translation>der Kennwortprozess (Prozess %1) wird von einem Debugger festgehalten</translation>
    </message>
    <message>
        <source>the password work is still starting</source>
        <extracomment>Why a password cannot be checked yet; the check asked a moment ago has not answered.</extracomment>
        <translation>der Kennwortprozess startet noch</translation>
    </message>
    <message>
        <source>the password work gave no answer within %1 seconds</source>
        <extracomment>Why a password could not be checked; %1 is a number of seconds.</extracomment>
        <translation>der Kennwortprozess antwortete nicht innerhalb von %1 Sekunden</translation>
    </message>
    <message>
        <source>the password work could not keep the password out of core files</source>
        <extracomment>Why a password could not be checked or set; the system refused to keep the password out of core files.</extracomment>
        <translation>der Kennwortprozess konnte das Kennwort nicht aus Speicherabzügen heraushalten</translation>
    </message>
</context>
<context>
    <name>ProgramModules</name>
    <message>
        <source> and </source>
        <extracomment>Joins the paths in &quot;it was looked for as %2&quot;; keep the blanks on either side.</extracomment>
        <translation> und </translation>
    </message>
    <message>
        <source>the module %1 is missing; it was looked for as %2</source>
        <extracomment>Why a part of the program cannot be used; %1 is a file name, %2 the paths tried.</extracomment>
        <translation>das Modul %1 fehlt; gesucht wurde es als %2</translation>
    </message>
    <message>
        <source>the module %1 cannot be used: %2</source>
        <extracomment>Why a part of the program cannot be used; %1 is the module&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>das Modul %1 kann nicht verwendet werden: %2</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>%1 could not read its settings from %2: %3. Your buttons and password there are not shown, and %1 will not write that file until it can be read at start-up.</source>
        <extracomment>%1 is the program&apos;s name, %2 the settings file, %3 why it could not be read.</extracomment>
        <translation>%1 konnte seine Einstellungen nicht aus %2 lesen: %3. Ihre dort gespeicherten Schaltflächen und Ihr Kennwort werden nicht angezeigt, und %1 schreibt diese Datei erst wieder, wenn sie beim Start gelesen werden kann.</translation>
    </message>
    <message>
        <source>the file could not be read at start-up (%1), so it is not written over</source>
        <extracomment>Completes &quot;%1 could not save its settings to %2: %3.&quot;; %1 here is why the file could not be read.</extracomment>
        <translation>die Datei konnte beim Start nicht gelesen werden (%1), daher wird sie nicht überschrieben</translation>
    </message>
    <message>
        <source>the registry could not be written</source>
        <extracomment>Completes &quot;%1 could not save its settings to %2: %3.&quot;.</extracomment>
        <translation>in die Registrierung konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>%1 could not save its settings to %2: %3.</source>
        <extracomment>%1 is the program&apos;s name, %2 the settings file, %3 why it could not be written.</extracomment>
        <translation>%1 konnte seine Einstellungen nicht in %2 speichern: %3.</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>it is a symbolic link</source>
        <extracomment>Follows the path of a folder that cannot hold the lock that keeps the program from running twice.</extracomment>
        <translation>er ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <extracomment>Follows the path of a folder that cannot hold the lock that keeps the program from running twice.</extracomment>
        <translation>er ist kein Ordner</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <extracomment>Follows the path of a folder that cannot hold the lock that keeps the program from running twice.</extracomment>
        <translation>er gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>others may use it</source>
        <extracomment>Follows the path of a folder that cannot hold the lock that keeps the program from running twice.</extracomment>
        <translation>andere dürfen ihn verwenden</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Orvane is already running but does not answer. Close it, or end it if it stays stuck, then start Orvane again.</source>
        <translation>Orvane läuft bereits, antwortet aber nicht. Schließen Sie es, oder beenden Sie es, falls es hängen bleibt, und starten Sie Orvane dann erneut.</translation>
    </message>
    <message>
        <source>Orvane cannot tell whether it is already running, because it has no private folder for that (%1). Starting it again would open a second bar, and whichever bar closes last would overwrite what was saved in the other.</source>
        <translation>Orvane kann nicht erkennen, ob es bereits läuft, weil es dafür keinen privaten Ordner hat (%1). Ein erneuter Start würde eine zweite Leiste öffnen, und die zuletzt geschlossene Leiste würde überschreiben, was die andere gespeichert hat.</translation>
    </message>
</context>
<context>
    <name>StoreFile</name>
    <message>
        <source>it is a folder, not a file</source>
        <extracomment>Why the settings file cannot be read or written.</extracomment>
        <translation>sie ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>it is a link to %1, which does not exist</source>
        <extracomment>Why the settings file cannot be used; %1 is where its link points.</extracomment>
        <translation>sie ist ein Link auf %1, das nicht existiert</translation>
    </message>
    <message>
        <source>it is a link to %1, which is not a regular file</source>
        <extracomment>Why the settings file cannot be used; %1 is where its link points.</extracomment>
        <translation>sie ist ein Link auf %1, das keine gewöhnliche Datei ist</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <extracomment>Why the settings file cannot be used: it is a device, a pipe or the like.</extracomment>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the folder %1 cannot be created</source>
        <extracomment>Why the settings could not be saved.</extracomment>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <extracomment>Why the settings could not be saved.</extracomment>
        <translation>die Datei ist schreibgeschützt</translation>
    </message>
    <message>
        <source>the file could not be written</source>
        <extracomment>Why the settings could not be saved, when the system does not say.</extracomment>
        <translation>die Datei konnte nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>WaitNotice</name>
    <message>
        <source>Wait 1 second before the next try.</source>
        <translation>Warten Sie 1 Sekunde bis zum nächsten Versuch.</translation>
    </message>
    <message numerus="yes">
        <source>Wait %n seconds before the next try.</source>
        <translation>
            <numerusform>Warten Sie %n Sekunde bis zum nächsten Versuch.</numerusform>
            <numerusform>Warten Sie %n Sekunden bis zum nächsten Versuch.</numerusform>
        </translation>
    </message>
    <message>
        <source>The password is checked in 1 second.</source>
        <translation>Das Passwort wird in 1 Sekunde geprüft.</translation>
    </message>
    <message numerus="yes">
        <source>The password is checked in %n seconds.</source>
        <translation>
            <numerusform>Das Passwort wird in %n Sekunde geprüft.</numerusform>
            <numerusform>Das Passwort wird in %n Sekunden geprüft.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WatchedStart</name>
    <message>
        <source>the system could not start another process</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;.</extracomment>
        <translation>das System konnte keinen weiteren Prozess starten</translation>
    </message>
    <message>
        <source>the program or the interpreter its first line names is missing</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;; &quot;its first line&quot; is the &quot;#!&quot; line of a script.</extracomment>
        <translation>das Programm oder der in seiner ersten Zeile genannte Interpreter fehlt</translation>
    </message>
    <message>
        <source>the helper program %1, which starts programs, is missing (looked for as %2)</source>
        <extracomment>A reason for &quot;Cannot start %1: %2.&quot;; %1 is the helper&apos;s file name, %2 the places it was looked for.</extracomment>
        <translation>das Hilfsprogramm %1, das Programme startet, fehlt (gesucht als %2)</translation>
    </message>
</context>
<context>
    <name>WebViewFactory</name>
    <message>
        <source>Its sandbox, which keeps web pages away from your files, does not work for the root user. Start Orvane as an ordinary user to browse the web.</source>
        <translation>Seine Sandbox, die Webseiten von Ihren Dateien fernhält, funktioniert für den Benutzer root nicht. Starten Sie Orvane als gewöhnlicher Benutzer, um im Web zu surfen.</translation>
    </message>
    <message>
        <source>Qt WebEngine could not make a web view.</source>
        <translation>Qt WebEngine konnte keine Webansicht erstellen.</translation>
    </message>
    <message>
        <source>The module %1 is missing; it was looked for as %2.</source>
        <translation>Das Modul %1 fehlt; gesucht wurde es als %2.</translation>
    </message>
    <message>
        <source> and </source>
        <comment>between the places the module was looked for</comment>
        <translation> und </translation>
    </message>
    <message>
        <source>%1 is not this program&apos;s web engine module.</source>
        <translation>%1 ist nicht das Web-Engine-Modul dieses Programms.</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>About Orvane</source>
        <translation>Über Orvane</translation>
    </message>
    <message>
        <source>A Simple little Windows 95 Helper bar</source>
        <translation>Eine einfache kleine Helferleiste für Windows 95</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminfo...</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the program&apos;s major and minor version number, such as 3.0.</extracomment>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Start Orvane when I &amp;log in</source>
        <translation>Orvane beim &amp;Anmelden starten</translation>
    </message>
    <message>
        <source>Free software: GNU GPL, version 3 or later</source>
        <translation>Freie Software: GNU GPL, Version 3 oder neuer</translation>
    </message>
    <message>
        <source>Orvane cannot be set to start when you log in: %1 could not be written (%2).</source>
        <extracomment>%1 is the file in the desktop&apos;s autostart folder, %2 the system&apos;s reason.</extracomment>
        <translation>Orvane kann nicht beim Anmelden gestartet werden: %1 konnte nicht geschrieben werden (%2).</translation>
    </message>
    <message>
        <source>Orvane will still start when you log in: %1 could not be removed (%2).</source>
        <extracomment>%1 is the file in the desktop&apos;s autostart folder, %2 the system&apos;s reason.</extracomment>
        <translation>Orvane startet weiterhin beim Anmelden: %1 konnte nicht entfernt werden (%2).</translation>
    </message>
    <message>
        <source>No system information program was found; looked for: %1.</source>
        <extracomment>%1 lists the system information programs looked for, separated by commas.</extracomment>
        <translation>Es wurde kein Programm für Systeminformationen gefunden; gesucht wurde nach: %1.</translation>
    </message>
</context>
<context>
    <name>frmBrowser</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Startseite</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Browse the Web</source>
        <translation>Im Web surfen</translation>
    </message>
    <message>
        <source>&amp;Address:</source>
        <translation>&amp;Adresse:</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>The web browser cannot be opened, because its web engine could not be loaded.

%1</source>
        <translation>Der Webbrowser kann nicht geöffnet werden, weil seine Web-Engine nicht geladen werden konnte.

%1</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Bitte warten...</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Explore Disk Drive</source>
        <translation>Diskettenlaufwerk öffnen</translation>
    </message>
    <message>
        <source>Explore Hard Drive</source>
        <translation>Festplatte öffnen</translation>
    </message>
    <message>
        <source>Explore CD Drive</source>
        <translation>CD-Laufwerk öffnen</translation>
    </message>
    <message>
        <source>Edit Control Panel</source>
        <translation>Systemsteuerung bearbeiten</translation>
    </message>
    <message>
        <source>System Information</source>
        <translation>Systeminformationen</translation>
    </message>
    <message>
        <source>Drop to Dos</source>
        <translation>Zur Eingabeaufforderung</translation>
    </message>
    <message>
        <source>Lock Desktop</source>
        <translation>Desktop sperren</translation>
    </message>
    <message>
        <source>Telnet</source>
        <translation>Telnet</translation>
    </message>
    <message>
        <source>PaintBrush</source>
        <translation>Malprogramm</translation>
    </message>
    <message>
        <source>Exit Desktop</source>
        <translation>Desktop beenden</translation>
    </message>
    <message>
        <source>&amp;User Icons</source>
        <translation>&amp;Eigene Symbole</translation>
    </message>
    <message>
        <source>User Customized Icons</source>
        <translation>Vom Benutzer angepasste Symbole</translation>
    </message>
    <message>
        <source>&amp;Custom Icons</source>
        <translation>Symbol &amp;anlegen</translation>
    </message>
    <message>
        <source>Hide Toolbar</source>
        <translation>Leiste verbergen</translation>
    </message>
    <message>
        <source>Hide Orvane</source>
        <translation>Orvane verbergen</translation>
    </message>
    <message>
        <source>&amp;Web</source>
        <translation>&amp;Web</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>Loading</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the program&apos;s major and minor version number, such as 3.0.</extracomment>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>frmchngpass</name>
    <message>
        <source>Change Password</source>
        <translation>Kennwort ändern</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Kennwort:</translation>
    </message>
    <message>
        <source>&amp;New Password</source>
        <translation>&amp;Neues Kennwort</translation>
    </message>
    <message>
        <source>&amp;Confirm Password</source>
        <translation>Kennwort &amp;bestätigen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>New Password Not Confirmed</source>
        <translation>Neues Kennwort nicht bestätigt</translation>
    </message>
    <message>
        <source>The new password is empty. Type the password the lock is to ask for, then type it again to confirm it.</source>
        <translation>Das neue Kennwort ist leer. Geben Sie das Kennwort ein, nach dem die Sperre fragen soll, und geben Sie es zur Bestätigung noch einmal ein.</translation>
    </message>
    <message>
        <source>Setting the new password...</source>
        <translation>Das neue Kennwort wird gesetzt...</translation>
    </message>
</context>
<context>
    <name>frmcode</name>
    <message>
        <source>Password</source>
        <translation>Kennwort</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Kennwort:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>frmcust</name>
    <message>
        <source>Customize desktop</source>
        <translation>Desktop anpassen</translation>
    </message>
    <message>
        <source>Too Many Icons on desktop</source>
        <translation>Zu viele Symbole auf dem Desktop</translation>
    </message>
</context>
<context>
    <name>frmmod</name>
    <message>
        <source>Modify</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>The button you are modifying was changed or moved while this window was open. Nothing was changed.</source>
        <translation>Die Schaltfläche, die Sie ändern, wurde geändert oder verschoben, während dieses Fenster offen war. Es wurde nichts geändert.</translation>
    </message>
</context>
<context>
    <name>frmuser</name>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>User ToolBar</source>
        <translation>Benutzer-Symbolleiste</translation>
    </message>
    <message>
        <source>User &amp;Button</source>
        <translation>Benutzer-&amp;Schaltfläche</translation>
    </message>
    <message>
        <source>User Button</source>
        <translation>Benutzer-Schaltfläche</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Modify A User Costum Button</source>
        <translation>Eine eigene Schaltfläche ändern</translation>
    </message>
    <message>
        <source>Delete Button</source>
        <translation>Schaltfläche löschen</translation>
    </message>
    <message>
        <source>Re Load</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Run Button</source>
        <translation>Schaltfläche starten</translation>
    </message>
    <message>
        <source>Add Button</source>
        <translation>Schaltfläche hinzufügen</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>&amp;Run</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>Ä&amp;ndern</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move Do&amp;wn</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Mode: %1</source>
        <extracomment>What a screen reader says for the label Mode: and the mode under it, as one text; %1 is the mode</extracomment>
        <translation>Modus: %1</translation>
    </message>
</context>
<context>
    <name>screenlock</name>
    <message>
        <source>The screen is locked</source>
        <translation>Der Bildschirm ist gesperrt</translation>
    </message>
    <message>
        <source>Relock</source>
        <translation>Erneut sperren</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Ent­sperren</translation>
    </message>
    <message>
        <source>change Password</source>
        <translation>Kennwort ändern</translation>
    </message>
    <message>
        <source>The screen unlocks with your login password, which is changed with the system&apos;s own tools (for instance passwd in a terminal), not here.</source>
        <translation>Der Bildschirm wird mit Ihrem Anmeldekennwort entsperrt; es wird mit den Werkzeugen des Systems geändert (etwa passwd in einem Terminal), nicht hier.</translation>
    </message>
    <message>
        <source>Password accepted. Press Unlock to return to your desktop.</source>
        <translation>Kennwort angenommen. Drücken Sie „Entsperren“, um zu Ihrem Desktop zurückzukehren.</translation>
    </message>
    <message>
        <source>This is the installation&apos;s initial password, which anyone who can read its file knows: choose a password of your own with change Password.</source>
        <translation>Dies ist das Anfangskennwort der Installation, das jeder kennt, der ihre Datei lesen kann: Wählen Sie mit „Kennwort ändern“ ein eigenes Kennwort.</translation>
    </message>
</context>
</TS>
