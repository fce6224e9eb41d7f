#pragma once

#include <QString>

// What this process's open files under a folder take on its disk, unlinked
// ones included: the player's cache files are removed as soon as opened
// and grow with all the player reads, whatever its byte bounds say.
namespace openfiles {

qint64 bytesUnder(const QString &folder);

} // namespace openfiles
