/*
 * Reads and writes the catalogue's single text item, splits its text into "}" records and "`"
 * fields, and tests whether outside bytes are a channel list before they replace it. storeReply
 * handles a server reply. It extracts the item and rejects text that has no four-field record or
 * is mostly noise. It then hands the rest to write, which wraps it with encodeItem and CR LF and
 * replaces the file atomically. decode and address turn stored bytes into display text and URLs
 * without changing them.
 */
#include "catalogue/cataloguefile.h"

#include <algorithm>

#include "platform/atomicfile.h"

#include <QStringDecoder>

namespace cataloguefile {

// With a leading quote the item runs to the next quote, so "a,b"\r\n gives a,b. If there is no
// closing quote, the item is all the remaining bytes, line breaks included.
QByteArray readItem(const QByteArray &b)
{
    if (b.startsWith('"')) {
        const qsizetype end = b.indexOf('"', 1);
        return end < 0 ? b.mid(1) : b.mid(1, end - 1);
    }
    qsizetype end = 0;
    while (end < b.size() && b[end] != ',' && b[end] != '\r' && b[end] != '\n')
        ++end;
    return b.left(end);
}

static bool needsQuotes(const QByteArray &text)
{
    return text.startsWith('"') || text.contains(',') || text.contains('\r') || text.contains('\n');
}

QByteArray encodeItem(const QByteArray &text)
{
    if (!needsQuotes(text))
        return text;
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    // field counts grave accents since the last "}", so it is 1 only inside a record's address.
    // Trace: N;C`h"x`r,1 is quoted for its comma and becomes "N;C`h%22x`r,1", while a"b,`u becomes
    // "a'b,`u".
    int field = 0;
    for (char c : text) {
        if (c == '}')
            field = 0;
        else if (c == '`')
            ++field;
        if (c != '"')
            out += c;
        else if (field == 1)
            out += "%22";
        else
            out += '\'';
    }
    out += '"';
    return out;
}

QList<QByteArray> records(const QByteArray &text)
{
    if (text.isEmpty())
        return {};
    // A trailing "}" leaves an empty last piece, so "a}b}" splits into a, b and an empty record
    // that has fewer than four fields.
    return text.split('}');
}

QList<QByteArray> fields(const QByteArray &record)
{
    return record.split('`');
}

bool hasChannel(const QByteArray &text)
{
    for (const QByteArray &record : records(text)) {
        if (record.count('`') >= 3)
            return true;
    }
    return false;
}

bool looksLikeText(QByteArrayView bytes)
{
    qsizetype controls = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return false;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            ++controls;
    }
    // Example: 200 bytes allow at most two control characters, and a single NUL fails at once.
    // Empty input passes because 0 <= 0.
    return controls * 100 <= bytes.size();
}

bool looksLikeCatalogue(const QByteArray &text)
{
    if (!looksLikeText(text))
        return false;
    qsizetype records = 0, formed = 0;
    for (const QByteArray &record : text.split('}')) {
        if (record.trimmed().isEmpty())
            continue;
        ++records;
        formed += record.count('`') >= 3;
    }
    // Records that are only whitespace are not counted. With 3 records of which 2 have four
    // fields, 4 >= 3 passes; with only 1, 2 >= 3 fails.
    return formed > 0 && formed * 2 >= records;
}

static QByteArray trimSpaces(const QByteArray &s)
{
    qsizetype a = 0, z = s.size();
    while (a < z && s[a] == ' ')
        ++a;
    while (z > a && s[z - 1] == ' ')
        --z;
    return s.mid(a, z - a);
}

QString countryOf(const QByteArray &title)
{
    if (!title.contains(';'))
        return {};
    // Example: "News; UK ;x" gives piece 1 " UK ", which trims to "UK". Only spaces are trimmed,
    // not tabs.
    return decode(trimSpaces(title.split(';').value(1)));
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    // Any invalid sequence anywhere sends the whole input to the byte-by-byte fallback, not just
    // the bad bytes.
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
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
    }
    return out;
}

// Length of the valid UTF-8 sequence at s[i], or 0.
static int utf8Length(const QByteArray &s, qsizetype i)
{
    const auto at = [&s](qsizetype k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    // Lead bytes 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes all reach the else
    // branch and give 0. Example: C3 A9 gives 2, while E0 80 80 fails because its second byte is
    // below 0xA0.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0; // overlong
        else if (c == 0xED)
            hi = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90; // overlong
        else if (c == 0xF4)
            hi = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (int k = 2; k < n; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return n;
}

QString address(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        // Example: 'a', 0xE9, 'b' becomes a%E9b because 0xE9 lacks its two continuation bytes. The
        // result is ASCII plus valid UTF-8, so fromUtf8 produces no replacement characters.
        const int n = utf8Length(bytes, i);
        if (n > 0) {
            out.append(bytes.constData() + i, n);
            i += n;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            const auto c = static_cast<unsigned char>(bytes[i++]);
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return QString::fromUtf8(out);
}

bool write(const QString &path, const QByteArray &text, QString *error)
{
    return writeFileAtomically(path, encodeItem(text) + "\r\n", error);
}

static QByteArray withoutTrailingBreaks(QByteArray text)
{
    while (text.endsWith('\r') || text.endsWith('\n'))
        text.chop(1);
    return text;
}

bool storeReply(const QString &path, const QByteArray &reply, QString *error)
{
    QByteArray text;
    // A leading quote with a matching quote yields the quoted content. A leading quote without one
    // is dropped, and the rest is kept minus its trailing CR and LF.
    if (reply.startsWith('"') && reply.indexOf('"', 1) > 0)
        text = readItem(reply);
    else
        text = withoutTrailingBreaks(reply.startsWith('"') ? reply.mid(1) : reply);
    if (!hasChannel(text)) {
        if (error)
            *error = QStringLiteral("no channel in the reply");
        return false;
    }
    // One record with three grave accents in a megabyte of noise is no list.
    if (!looksLikeCatalogue(text)) {
        if (error)
            *error = QStringLiteral("the reply is not a channel list");
        return false;
    }
    return write(path, text, error);
}

QByteArray safeText(const QByteArray &text)
{
    // Most names need nothing: they stay shared with the entry.
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == ';' || c == '}' || c == '`' || c == '"' || c == '\r' || c == '\n'; }))
        return text;
    // Each reserved character is swapped one for one, so the length is unchanged: "a}b`c" becomes
    // "a)b'c".
    QByteArray out = text;
    for (char &c : out) {
        switch (c) {
        case ';': c = ','; break;
        case '}': c = ')'; break;
        case '`': c = '\''; break;
        case '"': c = '\''; break;
        case '\r':
        case '\n': c = ' '; break;
        default: break;
        }
    }
    return out;
}

QByteArray safeAddress(const QByteArray &address)
{
    if (std::none_of(address.begin(), address.end(), [](char c) { return c == '}' || c == '`' || c == '"' || c == ' ' || c == '\r' || c == '\n'; }))
        return address;
    QByteArray out;
    out.reserve(address.size());
    // Each encoded character grows by two bytes, and CR and LF are dropped, so "a b\n" becomes
    // "a%20b".
    for (char c : address) {
        switch (c) {
        case '}': out += "%7D"; break;
        case '`': out += "%60"; break;
        case '"': out += "%22"; break;
        case ' ': out += "%20"; break;
        case '\r':
        case '\n': break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace cataloguefile
