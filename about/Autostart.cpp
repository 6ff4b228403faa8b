#include "Autostart.h"

#include "RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// A desktop entry of ours is a few hundred bytes; one far larger is not worth reading for its Hidden key.
constexpr qint64 LargestEntry = 64 * 1024;

QString ConfigFolder()
{
    // A relative XDG_CONFIG_HOME counts as unset, as every desktop program reads it.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Hidden=true in the [Desktop Entry] group: the desktop treats the entry as deleted.
bool SaysHidden(const QByteArray& text)
{
    bool inEntry = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (const qsizetype equals = line.indexOf('=');
                 inEntry && equals > 0 && line.left(equals).trimmed() == "Hidden")
            return line.mid(equals + 1).trimmed() == "true";
    }
    return false;
}
} // namespace

namespace Autostart {
QString EntryPath()
{
    return ConfigFolder() + QStringLiteral("/autostart/orvane.desktop");
}

bool IsOn()
{
    const QString path = EntryPath();
    if (!QFileInfo::exists(path))
        return false;
    const QByteArray text = ReadSmallRegularFile(path, LargestEntry);
    // An entry there but not readable here is still the desktop's to run.
    return text.isNull() || !SaysHidden(text);
}

QByteArray EntryText()
{
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Orvane\n"
                             "Comment=Starts the Orvane launcher bar when you log in\n"
                             "Exec=orvane\n"
                             "Icon=orvane\n"
                             "Terminal=false\n");
}

Change Set(bool on)
{
    const QString path = EntryPath();
    if (!on) {
        QFile entry(path);
        if (!entry.exists() && !QFileInfo(path).isSymLink())
            return {};
        if (entry.remove())
            return {};
        return {false, entry.errorString()};
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, QCoreApplication::translate("Autostart", "the folder %1 cannot be made")
                           .arg(QDir::toNativeSeparators(folder))};
    // Written beside the entry under another name, then renamed over it.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(EntryText()) != EntryText().size() ||
        !entry.commit())
        return {false, entry.errorString()};
    return {};
}
} // namespace Autostart
