/*
 * Reads and writes the single text item a catalogue file holds, and splits and decodes its
 * contents. readItem and encodeItem match: text with a comma or an inner line break is quoted on
 * write and taken whole between quotes on read. write goes through QSaveFile, so the file is
 * replaced only when the save commits.
 */
#include "cataloguefile.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace cataloguefile {

QByteArray readItem(const QByteArray &b)
{
    // "a,b"\r\n gives a,b. An inner quote ends the item. With no closing quote, the item runs to
    // the end of the bytes, trailing CR LF included.
    if (b.startsWith('"')) {
        const qsizetype end = b.indexOf('"', 1);
        return end < 0 ? b.mid(1) : b.mid(1, end - 1);
    }
    // plain,rest gives plain; empty bytes give an empty item.
    qsizetype end = 0;
    while (end < b.size() && b[end] != ',' && b[end] != '\r' && b[end] != '\n')
        ++end;
    return b.left(end);
}

QByteArray encodeItem(const QByteArray &text)
{
    // A line break inside the text would end an unquoted item as surely as a
    // comma; line breaks at its very end (a server's last newline) would not
    // lose anything and are left out of the quoting decision.
    qsizetype end = text.size();
    // "a,b\r\n" has body "a,b" and is quoted whole as "a,b\r\n" in quotes, trailing break
    // included; "x\n" has body "x" and is returned unchanged.
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    const QByteArray body = text.left(end);
    if (!body.contains(',') && !body.contains('\r') && !body.contains('\n'))
        return text;
    return '"' + text + '"';
}

QList<QByteArray> records(const QByteArray &text)
{
    // Without this, split would give one empty record. A trailing "}" still yields a last empty
    // record.
    if (text.isEmpty())
        return {};
    return text.split('}');
}

QList<QByteArray> fields(const QByteArray &record)
{
    return record.split('`');
}

static QByteArray trimSpaces(const QByteArray &s)
{
    // Only spaces are removed, not tabs.
    qsizetype a = 0, z = s.size();
    while (a < z && s[a] == ' ')
        ++a;
    while (z > a && s[z - 1] == ' ')
        --z;
    return s.mid(a, z - a);
}

// "News ; GB ; HD" gives "GB"; "News;" gives an empty country.
QString countryOf(const QByteArray &title)
{
    if (!title.contains(';'))
        return {};
    return decode(trimSpaces(title.split(';').value(1)));
}

QString decode(const QByteArray &bytes)
{
    // Stateless, so each call decodes on its own; hasError reports any invalid UTF-8 sequence.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError())
        return s;
    // Windows-1252: Latin-1 except for 0x80..0x9F.
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    // One character per byte: bytes below 0x80 and from 0xA0 up keep their value (0xE9 becomes
    // U+00E9), while 0x80..0x9F go through the table.
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
    }
    return out;
}

bool write(const QString &path, const QByteArray &text, QString *error)
{
    // QSaveFile writes to a temporary file and renames it over path only on commit. The error text
    // is set only when a pointer is given.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(encodeItem(text));
    f.write("\r\n");
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace cataloguefile
