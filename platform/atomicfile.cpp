#include "atomicfile.h"

#include <QSaveFile>
#include <cerrno>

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
