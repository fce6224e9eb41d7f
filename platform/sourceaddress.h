#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Where the viewer says a source (a playlist, a guide) is: an http(s)
// address is kept as given, a file (a path or a file: URL) becomes its
// absolute path. Empty when it is neither, or the file does not exist.
namespace sourceaddress {

QString normalised(const QString &given, QUrl::ParsingMode mode = QUrl::TolerantMode);

// The normalised address of a source about to be added to `listed`; empty
// with *why saying so when it is no source ("not a <kind> file or an
// http(s) address") or already listed.
QString newSource(const QString &given, const QStringList &listed, const QString &kind, QString *why,
                  QUrl::ParsingMode mode = QUrl::TolerantMode);

} // namespace sourceaddress
