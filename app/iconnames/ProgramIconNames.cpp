#include "ProgramIconNames.h"

#include "CommandLine.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ProgramIconNames {
namespace {
// The name a program goes by: its file name, without a Windows ".exe".
QString ProgramName(const QString& program)
{
    QString name = QFileInfo(program).fileName();
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    if (name.endsWith(".exe"_L1, Qt::CaseInsensitive))
        name.chop(4);
    if (name == "."_L1 || name == ".."_L1)
        return {};
    return name;
}

// Options of a wrapper that take the next word as their value.
QStringList WrapperValueOptions(const QString& wrapper)
{
    if (wrapper == "env"_L1)
        return {u"-u"_s, u"--unset"_s, u"-C"_s, u"--chdir"_s};
    if (wrapper == "nice"_L1)
        return {u"-n"_s, u"--adjustment"_s};
    if (wrapper == "sudo"_L1)
        return {u"-u"_s, u"-g"_s, u"-h"_s, u"-p"_s, u"-C"_s, u"-D"_s, u"-r"_s, u"-t"_s, u"-T"_s, u"-U"_s};
    if (wrapper == "pkexec"_L1)
        return {u"--user"_s};
    return {};
}

// Programs that only change how the program after them runs, so say nothing of it themselves.
bool IsWrapper(const QString& name)
{
    static const QStringList wrappers = {u"env"_s,    u"nice"_s, u"nohup"_s,
                                         u"setsid"_s, u"sudo"_s, u"pkexec"_s};
    return wrappers.contains(name);
}

// The file type icons for what "xdg-open" is given, judged by the name alone: opening the file to look
// inside could block or be slow.
QStringList DocumentNames(const QString& target)
{
    static const QRegularExpression scheme(u"^([A-Za-z][A-Za-z0-9+.-]*):"_s);
    QString path = target;
    const QRegularExpressionMatch match = scheme.match(target);
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name == "http"_L1 || name == "https"_L1)
            return {u"web-browser"_s, u"text-html"_s};
        if (name != "file"_L1)
            return {};
        path = QUrl(target).toLocalFile();
        if (path.isEmpty())
            return {};
    }
    if (path.endsWith(u'/'))
        return {u"folder"_s};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Only a name that says nothing is worth a look at the file system.
    if (type.isDefault() && QFileInfo(path).isDir())
        return {u"folder"_s};
    QStringList names = {type.iconName()};
    const QString generic = type.genericIconName();
    if (!generic.isEmpty() && generic != names.first())
        names << generic;
    return names;
}

QStringList NamesFor(const ProgramCall& call)
{
    QString name = ProgramName(call.program);
    QStringList words = call.arguments;
    if (name == "flatpak"_L1 && words.value(0) == "run"_L1) {
        // The application's ID is the name of its icon.
        words.removeFirst();
        while (!words.isEmpty() && words.first().startsWith(u'-'))
            words.removeFirst();
        return words.isEmpty() ? QStringList{name} : QStringList{words.first()};
    }
    while (IsWrapper(name)) {
        const QStringList valueOptions = WrapperValueOptions(name);
        qsizetype at = 0;
        while (at < words.size()) {
            const QString& word = words[at];
            if (word == "--"_L1) {
                ++at;
                break;
            }
            if (!word.startsWith(u'-') && !word.contains(u'='))
                break;
            at += valueOptions.contains(word) ? 2 : 1;
        }
        if (at >= words.size())
            return {name};
        name = ProgramName(words[at]);
        words = words.mid(at + 1);
    }
    if (name.isEmpty())
        return {};
    QStringList names;
    if (name == "xdg-open"_L1 && words.size() == 1 && !words.first().startsWith(u'-'))
        names = DocumentNames(words.first());
    else if (name == "gio"_L1 && words.size() >= 2 && words.first() == "open"_L1)
        names = DocumentNames(words[1]);
    names << name;
    return names;
}
} // namespace

bool HasPictureSuffix(const QString& path)
{
    static const QStringList suffixes = {u"png"_s, u"svg"_s, u"svgz"_s, u"xpm"_s, u"ico"_s,
                                         u"bmp"_s, u"gif"_s, u"jpg"_s,  u"jpeg"_s};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool IsThemeName(const QString& name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(".."_L1) && name != "."_L1 && !name.startsWith(u':') && !name.contains(QChar());
}

QString NameForCommand(const QString& command)
{
    return NamesForCommand(command).value(0);
}

QStringList NamesForCommand(const QString& command)
{
    const std::optional<ProgramCall> call = SplitCommandLine(command);
    return call ? NamesFor(*call) : QStringList();
}
} // namespace ProgramIconNames
