#pragma once

#include <QString>
#include <QUrl>

// Where the viewer says a source (a playlist, a guide) is: an http(s)
// address is kept as given, a file (a path or a file: URL) becomes its
// absolute path. Empty when it is neither, or the file does not exist.
namespace sourceaddress {

QString normalised(const QString &given, QUrl::ParsingMode mode = QUrl::TolerantMode);

} // namespace sourceaddress
