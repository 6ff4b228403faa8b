#include "StoreFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The atomic save writes "<file>.XXXXXX" beside the file and renames it over the file.
const QString TemporarySuffixPattern = QStringLiteral("\\.[A-Za-z0-9]{6}");

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

namespace StoreFile {
QString ReadProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        //: Why the settings file cannot be read or written.
        return QCoreApplication::translate("StoreFile", "it is a folder, not a file");
    // Opening a FIFO waits for a writer, and a device is no store: neither is opened.
    if (!info.isFile())
        return WriteProblem(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString().toLower();
    return {};
}

QString WriteProblem(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat link {};
    if (lstat(QFile::encodeName(path).constData(), &link) != 0)
        return {}; // absent: the save creates it
    struct stat target {};
    if (stat(QFile::encodeName(path).constData(), &target) != 0)
        //: Why the settings file cannot be used; %1 is where its link points.
        return QCoreApplication::translate("StoreFile", "it is a link to %1, which does not exist")
            .arg(Native(QFileInfo(path).symLinkTarget()));
    if (!S_ISREG(target.st_mode)) {
        if (S_ISLNK(link.st_mode))
            //: Why the settings file cannot be used; %1 is where its link points.
            return QCoreApplication::translate("StoreFile", "it is a link to %1, which is not a regular file")
                .arg(Native(QFileInfo(path).canonicalFilePath()));
        //: Why the settings file cannot be used: it is a device, a pipe or the like.
        return QCoreApplication::translate("StoreFile", "it is not a regular file");
    }
#else
    Q_UNUSED(path);
#endif
    return {};
}

void MakePrivate(const QString& path)
{
    constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (file.exists()) {
        if (file.permissions() != OwnerOnly)
            file.setPermissions(OwnerOnly);
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    // Made here rather than by the save, which would give it the umask's permissions for a moment.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        file.close();
}

void RemoveStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + TemporarySuffixPattern));
    const QDir folder = info.absoluteDir();
    for (const QFileInfo& entry : folder.entryInfoList({info.fileName() + QStringLiteral(".*")},
                                                       QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.isSymLink() && pattern.match(entry.fileName()).hasMatch())
            QFile::remove(entry.absoluteFilePath());
    }
}

QString WriteFailureReason(const QString& path, qint64 bytes)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        //: Why the settings could not be saved.
        return QCoreApplication::translate("StoreFile", "the folder %1 cannot be created")
            .arg(Native(folder.absoluteFilePath()));
    if (const QString problem = WriteProblem(path); !problem.isEmpty())
        return problem;
    // Only the system knows why the write failed (no space, no permission, a read-only disk): ask it with a
    // write of the same size beside the file. Its name is one that start-up clears away if this is killed.
    QTemporaryFile probe(file.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!probe.open())
        return probe.errorString().toLower();
    const QByteArray chunk(64 * 1024, '\n');
    for (qint64 left = bytes; left > 0; left -= chunk.size()) {
        if (probe.write(chunk.constData(), std::min<qint64>(left, chunk.size())) < 0 || !probe.flush())
            return probe.errorString().toLower();
    }
    if (file.exists() && !file.isWritable())
        //: Why the settings could not be saved.
        return QCoreApplication::translate("StoreFile", "the file is read-only");
    //: Why the settings could not be saved, when the system does not say.
    return QCoreApplication::translate("StoreFile", "the file could not be written");
}
} // namespace StoreFile
