/*
 * Turns desktop entry files into command lines and tells whether a MIME type has an installed
 * default application. ReadDesktopEntry collects the raw keys of the main group, picks the
 * localized name and icon, and hands the unescaped Exec value to ExecWords, whose words
 * CommandLineFor joins and puts behind a terminal where the entry asks for one. Separately,
 * HasDefaultApplication asks xdg-mime for entry ids and has DesktopEntryInstalled look for each in
 * the data folders. No state is kept between calls: files and environment variables are read anew
 * each time.
 */
#include "DesktopEntry.h"

#include "CommandLine.h"
#include "CommandRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>

namespace {
// The escapes of a string value: \s \n \t \r \\.
QString Unescape(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is; the test
        // also keeps the read of the next character inside the string.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            text += QLatin1Char(' ');
            break;
        case 'n':
            text += QLatin1Char('\n');
            break;
        case 't':
            text += QLatin1Char('\t');
            break;
        case 'r':
            text += QLatin1Char('\r');
            break;
        case '\\':
            text += QLatin1Char('\\');
            break;
        default:
            // An unknown escape keeps its backslash, since Exec has a second layer of quoting that
            // ExecWords undoes: \" passes through unchanged, and \\$ arrives there as \$.
            text += QLatin1Char('\\') + next;
            break;
        }
    }
    return text;
}

// The keys of the "[Desktop Entry]" group, values as written; nothing when the group is not there.
std::optional<std::map<QString, QString>> EntryGroup(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    std::map<QString, QString> keys;
    bool inGroup = false, found = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            // Stays true once the group was seen, so a group without keys gives an empty map, not
            // nothing.
            found = found || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Keys of other groups are passed over, so an Exec or Name there cannot stand in for the
        // entry's own. So are lines without "=" or with nothing before it.
        if (!inGroup || equals <= 0)
            continue;
        // The first of a key that is given twice counts.
        keys.emplace(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    if (!found)
        return std::nullopt;
    return keys;
}

// Locale keys to try, best first, for "lang_COUNTRY.ENCODING@MODIFIER": lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang.
QStringList LocaleKeys(const QString& locale)
{
    QString rest = locale;
    QString modifier;
    // The modifier is taken off first because it follows the encoding: cutting at the dot first
    // would lose it. "de_CH.UTF-8@euro" leaves "de_CH" and "euro", which give de_CH@euro, de_CH,
    // de@euro, de.
    if (const qsizetype at = rest.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = rest.mid(at + 1);
        rest = rest.left(at);
    }
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest = rest.left(dot);
    const QString lang = rest.section(QLatin1Char('_'), 0, 0);
    const QString country = rest.contains(QLatin1Char('_')) ? rest.section(QLatin1Char('_'), 1) : QString();
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        keys << lang + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        keys << lang + QLatin1Char('@') + modifier;
    // "C" and "POSIX" name no language: "C.UTF-8" gives no keys at all, and Localized falls back
    // to the plain key.
    if (!lang.isEmpty() && lang != QLatin1String("C") && lang != QLatin1String("POSIX"))
        keys << lang;
    return keys;
}

QString MessagesLocale()
{
    // The order is the precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable
    // set to an empty text counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString Localized(const std::map<QString, QString>& keys, const QString& key, const QString& locale)
{
    for (const QString& suffix : LocaleKeys(locale)) {
        const auto it = keys.find(key + QLatin1Char('[') + suffix + QLatin1Char(']'));
        if (it != keys.end())
            return Unescape(it->second);
    }
    const auto it = keys.find(key);
    return it == keys.end() ? QString() : Unescape(it->second);
}

// What a field code standing in a word becomes; nothing for the codes that are dropped.
std::optional<QString> FieldCode(QChar code, const QString& name, const QString& path)
{
    switch (code.unicode()) {
    case '%':
        return QStringLiteral("%");
    case 'c':
        return name;
    case 'k':
        return path;
    default:
        return std::nullopt; // %f %F %u %U, the deprecated %d %D %n %N %v %m, and unknown codes
    }
}
} // namespace

std::optional<QStringList> ExecWords(const QString& exec, const QString& name, const QString& icon,
                                     const QString& path)
{
    QStringList words;
    QString word;
    // inWord is kept apart from word because a word may be empty: a pair of quotes with nothing
    // between them still gives an argument.
    bool inWord = false, quoted = false;
    const auto finish = [&] {
        if (inWord)
            words << word;
        word.clear();
        inWord = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        const bool hasNext = i + 1 < exec.size();
        // Within quotes a backslash escapes only a double quote, backtick, dollar sign or
        // backslash, and stays literal before anything else. Blanks and "%" are plain text here,
        // so field codes are not expanded.
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && hasNext && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                word += exec[++i];
            else
                word += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char('%') && hasNext) {
            const QChar code = exec[++i];
            // %i becomes two words, so it is expanded only where it stands alone; inside a longer
            // word FieldCode drops it.
            const bool wholeWord = !inWord && (i + 1 == exec.size() || exec[i + 1] == QLatin1Char(' '));
            if (code == QLatin1Char('i') && wholeWord) {
                if (!icon.isEmpty())
                    words << QStringLiteral("--icon") << icon;
            } else if (const auto text = FieldCode(code, name, path)) {
                // The text joins the current word unsplit, so a name with blanks stays one
                // argument. A dropped code leaves inWord alone: a lone %U gives no argument, while
                // "--file=%f" becomes "--file=".
                word += *text;
                inWord = true;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    finish();
    return words;
}

std::optional<DesktopEntry> ReadDesktopEntry(const QString& path, const QString& locale)
{
    const auto keys = EntryGroup(path);
    if (!keys)
        return std::nullopt;
    const QString language = locale.isEmpty() ? MessagesLocale() : locale;
    DesktopEntry entry;
    // Name and icon must be read before Exec, whose %c and %i expand to them.
    entry.name = Localized(*keys, QStringLiteral("Name"), language);
    entry.icon = Localized(*keys, QStringLiteral("Icon"), language);
    const auto terminal = keys->find(QStringLiteral("Terminal"));
    entry.terminal = terminal != keys->end() && terminal->second == QLatin1String("true");
    const auto exec = keys->find(QStringLiteral("Exec"));
    if (exec != keys->end()) {
        const auto words =
            ExecWords(Unescape(exec->second), entry.name, entry.icon, QFileInfo(path).absoluteFilePath());
        // An Exec with an open quote leaves the command empty, but the entry is still returned
        // with its name and icon.
        if (words)
            entry.command = *words;
    }
    return entry;
}

QString CommandLineFor(const DesktopEntry& entry, const QStringList& terminals)
{
    if (entry.command.isEmpty())
        return {};
    const QString command = JoinWords(entry.command);
    if (!entry.terminal || terminals.isEmpty())
        return command;
    // The first terminal is the fallback when none of the list is found.
    QString terminal = terminals.first();
    for (const QString& candidate : terminals) {
        const auto call = SplitCommandLine(candidate);
        if (call && FindProgram(call->program)) {
            terminal = candidate;
            break;
        }
    }
    return terminal + QLatin1Char(' ') + command;
}

namespace {
// "xdg-mime" is a shell script that asks the desktop in use; it answers well within this on any desktop.
constexpr int DefaultApplicationQueryMs = 3000;

// The user's folder comes first, then the system's in their listed order. An empty variable is
// treated like an unset one and gets the default.
QStringList DataFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    return QStringList{home} + system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}
} // namespace

bool DesktopEntryInstalled(const QString& id)
{
    // An id is a bare file name; with a slash it would act as a path and could lead out of the
    // applications folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return false;
    for (const QString& data : DataFolders()) {
        const QDir applications(data + QStringLiteral("/applications"));
        if (QFileInfo(applications.filePath(id)).isFile())
            return true;
        // The walk through subfolders is needed only for an id with "-", as each folder level adds
        // one: a/b/c.desktop has the id "a-b-c.desktop".
        if (!id.contains(QLatin1Char('-')) || !applications.exists())
            continue;
        // An entry in a subfolder has the folders' names, joined by "-", before its own.
        QDirIterator entries(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QString relative = applications.relativeFilePath(entries.next());
            if (relative.replace(QLatin1Char('/'), QLatin1Char('-')) == id)
                return true;
        }
    }
    return false;
}

// Blocks the caller while the script runs. False is a definite no, also given when xdg-mime itself
// cannot be found; nothing means undecided, which Lacking in the command runner counts as yes.
std::optional<bool> HasDefaultApplication(const QString& mimeType)
{
    const auto xdgMime = FindProgram(QStringLiteral("xdg-mime"));
    if (!xdgMime)
        return false;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(*xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(DefaultApplicationQueryMs)) {
        query.kill();
        // Waits for the killed process to end, so that query is not destroyed while it still runs.
        query.waitForFinished();
        return std::nullopt;
    }
    // One desktop file id; a list separated by ";" where mimeapps.list gives several.
    const QString answer = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // A default may name an application that is no longer there, so each id is checked and one
    // installed entry is enough. An empty answer gives no ids and so false.
    for (const QString& id : answer.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (DesktopEntryInstalled(id.trimmed()))
            return true;
    }
    return false;
}
