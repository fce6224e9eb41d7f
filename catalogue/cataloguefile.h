#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// The item as it is written back. Text that an unquoted item would cut (a
// comma, a line break, a leading quote) is quoted; the reader has no escape
// for a quote inside a quoted item, so there a quote in a stream address
// becomes %22 (the same URL) and anywhere else an apostrophe. Any other text
// is written unchanged.
QByteArray encodeItem(const QByteArray &text);

// Splits catalogue text into records ("}") and a record into fields ("`").
// Empty text has no records.
QList<QByteArray> records(const QByteArray &text);
QList<QByteArray> fields(const QByteArray &record);

// True when the text holds a record a load admits (four fields or more).
bool hasChannel(const QByteArray &text);
// Whether outside bytes are text at all: no NUL, and control characters
// (other than tab and line breaks) at most one in a hundred bytes. Random or
// binary data fails; text in any 8-bit encoding or UTF-8 passes. Catalogue
// replies and playlists are both checked with it.
bool looksLikeText(QByteArrayView bytes);
// A reply is taken as a catalogue only when it looks like one as a whole:
// text, and at least half of its records with their four fields.
bool looksLikeCatalogue(const QByteArray &text);

// The country of a title: its second ";" piece with surrounding spaces
// removed, decoded for display. Empty when the title has no ";".
QString countryOf(const QByteArray &title);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decode(const QByteArray &bytes);

// A stream address as the player gets it: the URL its bytes say. Valid UTF-8
// is kept as it is; a byte outside a valid UTF-8 sequence is percent-encoded.
QString address(const QByteArray &bytes);

// Writes encodeItem(text) + CR LF through a new file renamed over the old
// one, so a crash or a full disk never leaves a half-written catalogue.
// False on any failed write, with *error set and the old file untouched.
bool write(const QString &path, const QByteArray &text, QString *error = nullptr);

// The catalogue text a server reply stands for: a quoted item's content when
// it starts with a quote, else the reply without trailing line breaks; then
// written by write(). Returns false with *error set ("no channel in the
// reply" or the system's reason) when the reply holds no loadable record or
// any write fails; the old file then stays whole.
bool storeReply(const QString &path, const QByteArray &reply, QString *error = nullptr);

// Outside text made fit for a record: characters the grammar reserves
// ("}" records, the grave accent fields, ";" the country in a name, '"'
// the quoting) become look-alikes in names and groups, and are
// percent-encoded in addresses (which names the same resource).
//
//   name "News; late"      ->  "News, late"
//   http://h/a`b}c"d       ->  http://h/a%60b%7Dc%22d
QByteArray safeText(const QByteArray &text);
QByteArray safeAddress(const QByteArray &address);

} // namespace cataloguefile
