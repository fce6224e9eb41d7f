#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The catalogue file "uninit.dll": one text item at the start of the file,
// read the way a comma-delimited sequential read takes its first item.
//
//   "quoted, item"\r\n      -> quoted, item      (may span commas and lines)
//   plain text,rest\r\n     -> plain text        (ends at comma or line break)
//
// Bytes are kept exactly as stored; decode() is for display only.
namespace cataloguefile {

inline constexpr const char *FileName = "uninit.dll";

// The first text item of a file's bytes.
QByteArray readItem(const QByteArray &fileBytes);

// The item as it is written back: quoted when it holds a comma or a line
// break before its end (the reader accepts quotes, so records after them
// survive), else unchanged.
QByteArray encodeItem(const QByteArray &text);

// Splits catalogue text into records ("}") and a record into fields ("`").
// Empty text has no records.
QList<QByteArray> records(const QByteArray &text);
QList<QByteArray> fields(const QByteArray &record);

// The country of a title: its second ";" piece with surrounding spaces
// removed, decoded for display. Empty when the title has no ";".
QString countryOf(const QByteArray &title);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decode(const QByteArray &bytes);

// Writes encodeItem(text) + CR LF through a new file renamed over the old
// one, so a crash never leaves a half-written catalogue. False on failure,
// with the old file untouched.
bool write(const QString &path, const QByteArray &text, QString *error = nullptr);

} // namespace cataloguefile
