#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a new file renamed over the old one, every
// byte checked: on a full disk QSaveFile would rename even a truncated file
// into place. False on any failure, with *error set and the old file whole.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Puts a whole file written elsewhere in the same folder in place of path,
// synced first; the old file stays whole on any failure.
bool moveFileAtomically(const QString &from, const QString &to, QString *error = nullptr);

// Makes path readable and writable by its owner alone (mode 0600), made
// empty first when missing: a database or settings file that SQLite or Qt
// would make with the umask's permissions, readable by others, while it may
// hold an account's addresses.
void keepPrivate(const QString &path);
