#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QByteArray ReadSmallRegularFile(const QString& path, qint64 maxBytes)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    // stat() follows links: what they lead to must be a regular file.
    if (::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return {};
    // Checked again once open, should the file have been swapped meanwhile; not waiting for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray data;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maxBytes) {
        // One byte more than the file's size, to see it grow while read.
        QByteArray read(qsizetype(status.st_size) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        ssize_t got = 0;
        while (total < read.size()) {
            got = ::read(fd, read.data() + total, size_t(read.size() - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            total += got;
        }
        if (got >= 0 && total <= status.st_size)
            data = read.left(total);
    }
    ::close(fd);
    return data;
#else
    const QFileInfo info(path);
    QFile file(info.canonicalFilePath());
    if (!info.isFile() || info.size() > maxBytes || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.read(maxBytes + 1);
    return data.size() > maxBytes ? QByteArray() : data;
#endif
}
