#include "platform/openfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace openfiles {

qint64 bytesUnder(const QString &folder)
{
    const QByteArray prefix = QFile::encodeName(QDir::cleanPath(folder)) + '/';
    qint64 total = 0;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &fd : fds) {
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n <= 0 || !QByteArray::fromRawData(target, n).startsWith(prefix))
            continue;
        struct stat info {};
        // Blocks, not length: what the disk gives up for it.
        if (::stat(link.constData(), &info) == 0 && S_ISREG(info.st_mode))
            total += qint64(info.st_blocks) * 512;
    }
    return total;
}

} // namespace openfiles
