#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    auto fail = [&f, error] {
        // A short write on a full disk may leave no error of its own.
        const QString reason = f.error() != QFileDevice::NoError ? f.errorString() : qt_error_string(ENOSPC);
        f.cancelWriting();
        if (error)
            *error = reason;
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return fail();
    if (f.write(bytes) != bytes.size() || !f.flush())
        return fail();
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool moveFileAtomically(const QString &from, const QString &to, QString *error)
{
    auto fail = [error](int code) {
        if (error)
            *error = qt_error_string(code);
        return false;
    };
    // On the disk before it takes the old file's place: a power cut leaves
    // one whole file or the other.
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced)
        return fail(syncError);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(errno);
    return true;
}

void keepPrivate(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.close();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
