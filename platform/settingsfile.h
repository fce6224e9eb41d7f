#pragma once

#include <QString>

// Settings files are read whole, before any window: a FIFO in their place
// blocks the reader, a huge one freezes start-up. Only a regular file of a
// bounded size is read.
namespace settingsfile {

// Empty when path is absent or a regular file (or a link to one) of at
// most maxBytes; else why it is not read, in a few words.
QString problemWith(const QString &path, qint64 maxBytes);

} // namespace settingsfile
