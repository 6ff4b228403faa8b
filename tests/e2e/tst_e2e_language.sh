#!/usr/bin/env bash
# The program speaks the user's language: under LANG=de_DE.UTF-8 (and under LANGUAGE=de whatever LANG says) the
# bar opens "User ToolBar" in German, under LANG=C and under a language it has no translation of in English.
# Its translations lie beside it, as in the build tree. Qt's own dialogs speak German too: the file dialog that
# "Durchsuchen" (Browse) opens, read over the accessibility bus as a screen reader reads it, says "Suchen in:"
# and heads its columns "Größe" and "Typ" with Qt's translations (Debian's qt6-translations-l10n). A missing tool
# fails the test.
# Usage: tst_e2e_language.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=a11y_session.sh
source "$(dirname "$0")/a11y_session.sh" "$@"
private_program "$program"
[ -f "$(dirname "$program")/translations/orvane_de.qm" ] || fail "no German translation beside $program"
cp -r "$(dirname "$program")/translations" "$work/bin/"
qt_translations=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null || echo /usr/share/qt6/translations)
[ -f "$qt_translations/qtbase_de.qm" ] ||
    fail "no $qt_translations/qtbase_de.qm: Qt's own German is missing (qt6-translations-l10n)"
start_desktop

# Starts the program in the given environment, opens User ToolBar with the bar's access key (Alt+U in
# English, Alt+E in German) and waits for the title asked for.
expect_title() {
    local title=$1 key=$2
    shift 2
    env "$@" XDG_CONFIG_HOME="$work/config" HOME="$work" "$work/bin/orvane" >>"$work/orvane.log" 2>&1 &
    orvane_pid=$!
    wait_for 30 eval 'bar=$(xdotool search --all --onlyvisible --pid "$orvane_pid" --name "^Orvane\$" 2>/dev/null | head -n1)
                      [ -n "$bar" ]' || fail "no bar appeared with $*"
    xdotool windowactivate --sync "$bar" 2>/dev/null || true
    xdotool key --clearmodifiers "$key"
    wait_for 15 shown "$title" || fail "with $* no window \"$title\" opened (windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'))"
    echo "ok: with $* the bar opened \"$title\""
    kill "$orvane_pid"
    wait "$orvane_pid" 2>/dev/null || true
    orvane_pid=
}

expect_title "Benutzer-Symbolleiste" alt+e LANG=de_DE.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=
expect_title "Benutzer-Symbolleiste" alt+e LANG=C LANGUAGE=de LC_ALL= LC_MESSAGES=
expect_title "User ToolBar" alt+u LANG=C LANGUAGE= LC_ALL= LC_MESSAGES=
expect_title "User ToolBar" alt+u LANG=fr_FR.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=

# Under a German locale the add dialog's "Durchsuchen" opens Qt's own file dialog, which must speak German: its
# texts come from Qt's translations, not from the program's.
echo "Qt's file dialog under LANG=de_DE.UTF-8"
LANG=de_DE.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES= XDG_CONFIG_HOME="$work/config" "$work/bin/orvane" \
    >>"$work/orvane.log" 2>&1 &
orvane_pid=$!
wait_for 30 eval 'bar=$(bar_window); [ -n "$bar" ]' || fail "no bar appeared under LANG=de_DE.UTF-8"
xdotool windowactivate --sync "$bar" 2>/dev/null || true
# "Symbol &anlegen" opens the add dialog, its "&Durchsuchen" the file dialog.
xdotool key --clearmodifiers alt+a
wait_for 15 shown "Desktop anpassen" || fail "Alt+A opened no \"Desktop anpassen\""
wait_for 10 has_focus "Desktop anpassen" || fail "the add dialog does not have the keyboard"
xdotool key --clearmodifiers alt+d
a11y wait --title Durchsuchen >/dev/null || fail "Alt+D opened no file dialog \"Durchsuchen\": $(a11y windows 2>&1)"
texts=$(a11y texts) || fail "the accessibility bus could not be read: $texts"
dialog=$(grep -F "'Durchsuchen'" <<<"$texts" || true)
[ -n "$dialog" ] || fail "no file dialog among the windows: $texts"
for german in "Suchen in:" "Größe" "Typ" "Abbrechen"; do
    grep -qF "| $german |" <<<"| ${dialog#*: } |" ||
        fail "the file dialog does not say \"$german\", so Qt's own German is not loaded; it says: $dialog"
done
for english in "Look in:" "Size" "Type"; do
    if grep -qF "| $english |" <<<"| ${dialog#*: } |"; then fail "the file dialog says \"$english\" in English: $dialog"; fi
done
echo "ok: under LANG=de_DE.UTF-8 Qt's file dialog speaks German: ${dialog#*: }"
xdotool key Escape
a11y wait --gone --title Durchsuchen >/dev/null || fail "Escape did not close the file dialog"
kill "$orvane_pid"
wait "$orvane_pid" 2>/dev/null || true
orvane_pid=
