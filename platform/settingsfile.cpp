#include "platform/settingsfile.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace settingsfile {

QString problemWith(const QString &path, qint64 maxBytes)
{
    struct stat info {};
    // stat, not open: opening a FIFO waits for a writer.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return QCoreApplication::translate("SettingsFile", "not a regular file");
    if (qint64(info.st_size) > maxBytes)
        return QCoreApplication::translate("SettingsFile", "larger than %1 MB").arg(maxBytes / (1024 * 1024));
    return {};
}

} // namespace settingsfile
