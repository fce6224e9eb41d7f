/*
 * Turns M3U playlist bytes into entries, line by line, handing each finished entry to a sink; the
 * sinkless read wraps that version and collects the entries into a vector. Lines starting with #
 * build up a Pending entry, and the next address line completes it and sends it on. Header lines
 * (#EXTM3U) set playlist-wide guide addresses, tvg-shift and archive defaults, which fill in the
 * archive fields each entry leaves out. Helper functions replace control bytes in text, parse
 * key=value attributes and request headers, and resolve addresses against the playlist's base.
 */
#include "playlists/m3ureader.h"

#include "catalogue/cataloguefile.h"

#include <algorithm>


namespace m3u {
namespace {

using View = QByteArrayView;

bool isSpace(char c)
{
    // Only space and tab count here; CR and LF are line breaks, and read's line loop handles them.
    return c == ' ' || c == '\t';
}

View trimmed(View v)
{
    while (!v.isEmpty() && isSpace(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isSpace(v.back()))
        v.chop(1);
    return v;
}

bool startsWithNoCase(View line, View prefix)
{
    // Compares only the first prefix.size() bytes, so "#extm3u tvg-shift=1" matches "#EXTM3U"; a
    // line shorter than the prefix is false before any slicing.
    return line.size() >= prefix.size() && line.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// Text for a field: no control characters, so a value can never end a
// record, a line or a header; surrounding spaces removed.
QByteArray cleanText(View v)
{
    v = trimmed(v);
    // The control bytes are 0x00 to 0x1F and DEL; bytes of 0x80 and above pass through, so UTF-8
    // sequences stay intact.
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    // In the usual case there is no control byte, and the value is copied once with no rewrite.
    if (std::none_of(v.begin(), v.end(), isControl))
        return v.toByteArray();
    QByteArray out = v.toByteArray();
    // Each control byte becomes a space rather than being removed, so "A\x01B" reads "A B" and
    // words never run together.
    for (char &c : out)
        if (isControl(c))
            c = ' ';
    return out;
}

QByteArray unquote(View v)
{
    v = trimmed(v);
    // Only a matching pair is stripped: "\"x\"" gives x, while "'x\"" stays as written; a single
    // quote character alone is too short to strip.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.sliced(1, v.size() - 2);
    return cleanText(v);
}

// "#EXTINF:-1 key="value" key2=value2,Name" -> attributes and name.
// A comma inside quotes belongs to the value; an unterminated quote runs to
// the end of the line and leaves no name.
template <typename F>
View parseAttributes(View s, F &&onAttribute)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    // For "-1 tvg-id=\"a,b\" x=y,One" the bare word -1 is passed over, tvg-id gets a,b, x gets y,
    // and the comma after y returns "One" as the name.
    while (i < n) {
        while (i < n && isSpace(s[i]))
            ++i;
        if (i >= n)
            break;
        if (s[i] == ',')
            return s.sliced(i + 1);
        const qsizetype keyStart = i;
        while (i < n && s[i] != '=' && s[i] != ',' && !isSpace(s[i]))
            ++i;
        const View key = s.sliced(keyStart, i - keyStart);
        // i is left on the character that stopped the key, so the next round skips it if it is a
        // space or returns the name if it is a comma.
        if (i >= n || s[i] != '=')
            continue; // a bare word (the duration); a comma is seen next round
        ++i;
        View value;
        if (i < n && (s[i] == '"' || s[i] == '\'')) {
            const char quote = s[i++];
            const qsizetype end = s.indexOf(quote, i);
            if (end < 0) {
                // The rest of the line becomes the value, and the empty name returned makes read
                // fall back to tvg-name or the address.
                onAttribute(key, s.sliced(i));
                return {};
            }
            value = s.sliced(i, end - i);
            i = end + 1;
        } else {
            const qsizetype start = i;
            // An unquoted value stops at a comma or a space, so in "x=y,One" the comma ends both
            // the value and the attribute list.
            while (i < n && s[i] != ',' && !isSpace(s[i]))
                ++i;
            value = s.sliced(start, i - start);
        }
        onAttribute(key, value);
    }
    // With no comma outside quotes, the name is empty.
    return {};
}

QByteArray canonicalHeader(View name)
{
    // Spellings of the two known headers are reduced to their standard names; any other name must
    // be letters, digits and dashes, or it comes back empty and addHeader refuses it.
    if (name.compare("user-agent", Qt::CaseInsensitive) == 0 || name.compare("http-user-agent", Qt::CaseInsensitive) == 0)
        return "User-Agent";
    if (name.compare("referer", Qt::CaseInsensitive) == 0 || name.compare("referrer", Qt::CaseInsensitive) == 0 ||
        name.compare("http-referrer", Qt::CaseInsensitive) == 0 || name.compare("http-referer", Qt::CaseInsensitive) == 0)
        return "Referer";
    for (char c : name) {
        const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!token)
            return {};
    }
    return name.toByteArray();
}

void addHeader(std::vector<Header> &headers, View name, const QByteArray &value)
{
    const QByteArray canonical = canonicalHeader(trimmed(name));
    // Names over 64 bytes, values over 2048 bytes and empty parts are all dropped.
    if (canonical.isEmpty() || canonical.size() > 64 || value.isEmpty() || value.size() > 2048)
        return;
    // A name already present (in any case) has its value replaced, so the last one read wins: a
    // suffix User-Agent, parsed after #EXTINF and #EXTVLCOPT, overrides theirs.
    for (Header &h : headers) {
        if (h.name.compare(canonical, Qt::CaseInsensitive) == 0) {
            h.value = value;
            return;
        }
    }
    // Once MaxHeadersPerEntry distinct names are held, further new names are dropped without
    // notice.
    if (int(headers.size()) < MaxHeadersPerEntry)
        headers.push_back({canonical, value});
}

// "address|User-Agent=x&Referer=y" or with "|" between the pairs, values
// percent-encoded or quoted.
void parseSuffix(View suffix, std::vector<Header> &headers)
{
    qsizetype i = 0;
    const qsizetype n = suffix.size();
    while (i < n) {
        const qsizetype keyStart = i;
        while (i < n && suffix[i] != '=' && suffix[i] != '&' && suffix[i] != '|')
            ++i;
        const View key = suffix.sliced(keyStart, i - keyStart);
        // A piece without '=' is skipped; ++i steps over its separator, or past the end, which
        // ends the loop.
        if (i >= n || suffix[i] != '=') {
            ++i;
            continue;
        }
        ++i;
        QByteArray value;
        if (i < n && suffix[i] == '"') {
            // A quoted value is not percent-decoded, and an unterminated quote runs to the end of
            // the suffix.
            const qsizetype end = suffix.indexOf('"', i + 1);
            const qsizetype stop = end < 0 ? n : end;
            value = cleanText(suffix.sliced(i + 1, stop - i - 1));
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype start = i;
            while (i < n && suffix[i] != '&' && suffix[i] != '|')
                ++i;
            // Decoding comes before cleaning, so "%0A" becomes a control byte and then a space,
            // never a line break.
            value = cleanText(QByteArray::fromPercentEncoding(suffix.sliced(start, i - start).toByteArray()));
        }
        addHeader(headers, key, value.trimmed());
        // Runs of separators such as "&&" or "|&" are passed over together.
        while (i < n && (suffix[i] == '&' || suffix[i] == '|'))
            ++i;
    }
}

bool hasScheme(View address)
{
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    qsizetype i = 0;
    while (i < address.size()) {
        const char c = address[i];
        if (c == ':')
            return i > 0;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
        ++i;
    }
    return false;
}

// Absolute as written, or resolved against the playlist's address. Local
// files are never channels: a relative address in a local playlist, or one
// that climbs out to file:, is dropped.
QByteArray absoluteAddress(View address, const QUrl &base)
{
    if (address.isEmpty())
        return {};
    QByteArray out;
    if (hasScheme(address)) {
        out = address.toByteArray();
    } else {
        if (!base.isValid() || base.isLocalFile() || base.scheme().isEmpty())
            return {};
        out = base.resolved(QUrl::fromEncoded(address.toByteArray())).toEncoded();
    }
    // Checked on the result, so an absolute file:, data: or javascript: address written in the
    // list is dropped too.
    if (startsWithNoCase(out, "file:") || startsWithNoCase(out, "data:") || startsWithNoCase(out, "javascript:"))
        return {};
    // Spaces are common in hand-made lists; the player needs them encoded.
    if (out.contains(' '))
        out.replace(" ", "%20");
    return out;
}

// An entry still being built from the # lines before its address; haveInfo records that an #EXTINF
// was seen, and extGroup is used only when group-title gave no group.
struct Pending
{
    Entry entry;
    bool haveInfo = false;
    QByteArray extGroup;
};

// Keys as real files write them (lower case) are matched at once; others
// case-insensitively.
bool keyIs(View key, View name)
{
    // Comparing sizes first means most keys are rejected without a string comparison.
    return key.size() == name.size() && (key == name || key.compare(name, Qt::CaseInsensitive) == 0);
}

// True when key is one of the archive's attributes (and it was taken).
bool applyCatchup(Catchup &c, View key, View rawValue)
{
    if (keyIs(key, "catchup") || keyIs(key, "catchup-type")) {
        // The kind is lowered here, so the "shift" set below and comparisons made later see lower
        // case.
        c.kind = cleanText(rawValue).trimmed().toLower();
    } else if (keyIs(key, "catchup-source")) {
        c.source = cleanText(rawValue).trimmed();
    } else if (keyIs(key, "catchup-days")) {
        bool ok = false;
        const int n = trimmed(rawValue).toInt(&ok);
        // A negative or non-numeric value keeps the earlier days; large values are capped, so
        // "99999" gives 3650.
        c.days = ok && n >= 0 ? std::min(n, 3650) : c.days;
    } else if (keyIs(key, "catchup-correction")) {
        c.correction = cleanText(rawValue).trimmed();
    } else if (keyIs(key, "timeshift") || keyIs(key, "tvg-rec")) {
        bool ok = false;
        const int n = trimmed(rawValue).toInt(&ok);
        // timeshift and tvg-rec fill only what is still unset: timeshift="7" after
        // catchup-days="3" leaves 3 days, and a later catchup="default" replaces the kind "shift".
        if (ok && n > 0) {
            if (c.kind.isEmpty())
                c.kind = "shift";
            if (c.days < 0)
                c.days = std::min(n, 3650);
        }
    } else {
        return false;
    }
    return true;
}

void applyAttribute(Entry &e, View key, View rawValue)
{
    // No key handled below is shorter than four bytes, so short keys end here; archive keys are
    // tried before the others.
    if (key.size() < 4 || applyCatchup(e.catchup, key, rawValue))
        return;
    if (keyIs(key, "tvg-id")) {
        e.tvgId = cleanText(rawValue);
    } else if (keyIs(key, "tvg-name")) {
        e.tvgName = cleanText(rawValue);
    } else if (keyIs(key, "tvg-logo") || keyIs(key, "logo")) {
        e.tvgLogo = cleanText(rawValue);
    } else if (keyIs(key, "group-title")) {
        // Only the first of the ";"-separated groups is kept: "News;UK" gives News.
        const qsizetype semi = rawValue.indexOf(';');
        e.group = cleanText(semi < 0 ? rawValue : rawValue.first(semi));
    } else if (keyIs(key, "tvg-country")) {
        e.tvgCountry = cleanText(rawValue);
    } else if (keyIs(key, "tvg-language")) {
        e.tvgLanguage = cleanText(rawValue);
    } else if (keyIs(key, "tvg-chno") || keyIs(key, "channel-number")) {
        bool ok = false;
        const int n = trimmed(rawValue).toInt(&ok);
        // Zero, negative or non-numeric values give 0, meaning no number.
        e.channelNumber = ok && n > 0 ? n : 0;
    } else if (keyIs(key, "tvg-shift")) {
        e.tvgShift = cleanText(rawValue);
    } else if (keyIs(key, "radio")) {
        // Only "true", in any case, sets radio; "1" or "yes" do not.
        e.radio = trimmed(rawValue).compare(View("true"), Qt::CaseInsensitive) == 0;
    } else if (keyIs(key, "http-user-agent") || keyIs(key, "user-agent") || keyIs(key, "http-referrer") ||
               keyIs(key, "http-referer")) {
        // The key is passed as written; canonicalHeader turns it into User-Agent or Referer.
        addHeader(e.headers, key, cleanText(rawValue));
    }
}

void readHeaderLine(View line, Playlist &p)
{
    // sliced(7) skips "#EXTM3U"; both callers check that prefix first.
    parseAttributes(line.sliced(7), [&](View key, View value) {
        if (key.compare("x-tvg-url", Qt::CaseInsensitive) == 0 || key.compare("url-tvg", Qt::CaseInsensitive) == 0) {
            // A value may list several guides separated by commas; each is kept once across the
            // whole file, including repeated headers.
            for (const QByteArray &a : cleanText(value).split(',')) {
                const QByteArray t = a.trimmed();
                if (!t.isEmpty() && std::find(p.guideAddresses.begin(), p.guideAddresses.end(), t) == p.guideAddresses.end())
                    p.guideAddresses.push_back(t);
            }
        } else if (key.compare("tvg-shift", Qt::CaseInsensitive) == 0) {
            p.tvgShift = cleanText(value).trimmed();
        } else {
            // Other header keys may be archive defaults; unknown ones are ignored.
            applyCatchup(p.catchup, key, value);
        }
    });
}

} // namespace

bool isPlaylist(const QByteArray &bytes)
{
    View v(bytes);
    // A UTF-8 byte-order mark is skipped, then blank space and empty lines.
    if (v.startsWith("\xEF\xBB\xBF"))
        v = v.sliced(3);
    qsizetype i = 0;
    while (i < v.size() && (isSpace(v[i]) || v[i] == '\r' || v[i] == '\n'))
        ++i;
    return startsWithNoCase(v.sliced(i), "#EXTM3U");
}

Playlist read(const QByteArray &input, const QUrl &base)
{
    Playlist p;
    // Entries average ~120 bytes in real lists; a good guess saves regrowth.
    p.entries.reserve(size_t(std::min<qsizetype>(input.size() / 160, 4'000'000)));
    // Entries already hold the header's archive defaults when they reach the sink, so only the
    // header fields listed below are copied.
    const Playlist header = read(input, base, [&p](Entry &&e) { p.entries.push_back(std::move(e)); });
    p.hasHeader = header.hasHeader;
    p.guideAddresses = header.guideAddresses;
    p.tvgShift = header.tvgShift;
    p.skipped = header.skipped;
    p.error = header.error;
    return p;
}

Playlist read(const QByteArray &input, const QUrl &base, const EntrySink &sink)
{
    Playlist p;
    qsizetype delivered = 0;
    // The size is checked before anything is decoded or parsed.
    if (input.size() > MaxPlaylistBytes) {
        p.error = QStringLiteral("the playlist is larger than %1 MB").arg(MaxPlaylistBytes / (1024 * 1024));
        return p;
    }
    // One pass decides the encoding for the whole file.
    QByteArray converted;
    View text(input);
    // converted owns the decoded bytes, so the text view stays valid for the whole parse.
    if (!text.isValidUtf8()) {
        converted = cataloguefile::decode(input).toUtf8();
        text = View(converted);
    }
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    Pending pending;
    bool firstLine = true;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        // A line ends at LF or CR; the step below takes CR LF as a single break, and a lone CR
        // also ends a line.
        while (end < size && text[end] != '\n' && text[end] != '\r')
            ++end;
        View line = trimmed(text.sliced(pos, end - pos));
        pos = end + 1;
        if (end < size && text[end] == '\r' && pos < size && text[pos] == '\n')
            ++pos;

        if (line.isEmpty())
            continue;
        // An overlong address line, or any overlong line after an #EXTINF, drops the entry and
        // counts it; an overlong comment with no #EXTINF pending is simply ignored.
        if (line.size() > MaxLineBytes) {
            // An overlong address or #EXTINF spoils the entry it belongs to.
            if (pending.haveInfo || line.front() != '#') {
                ++p.skipped;
                pending = {};
            }
            continue;
        }
        // Only the first non-empty line can be the header; the flag is cleared even when that line
        // is something else.
        if (firstLine) {
            firstLine = false;
            if (startsWithNoCase(line, "#EXTM3U")) {
                p.hasHeader = true;
                readHeaderLine(line, p);
                continue;
            }
        }
        if (line.front() == '#') {
            if (startsWithNoCase(line, "#EXTINF:")) {
                // Resetting pending also drops any #EXTVLCOPT headers and #EXTGRP read before this
                // #EXTINF.
                if (pending.haveInfo)
                    ++p.skipped; // an #EXTINF without an address
                pending = {};
                pending.haveInfo = true;
                const View name = parseAttributes(line.sliced(8), [&](View key, View value) {
                    applyAttribute(pending.entry, key, value);
                });
                pending.entry.name = cleanText(trimmed(name));
            } else if (startsWithNoCase(line, "#EXTVLCOPT:")) {
                // sliced(11) skips "#EXTVLCOPT:"; of its options only the user agent and the
                // referrer are kept.
                const View opt = line.sliced(11);
                const qsizetype eq = opt.indexOf('=');
                if (eq > 0) {
                    const View key = trimmed(opt.first(eq));
                    if (key.compare("http-user-agent", Qt::CaseInsensitive) == 0 ||
                        key.compare("http-referrer", Qt::CaseInsensitive) == 0 ||
                        key.compare("http-referer", Qt::CaseInsensitive) == 0)
                        addHeader(pending.entry.headers, key, unquote(opt.sliced(eq + 1)).trimmed());
                }
            } else if (startsWithNoCase(line, "#EXTGRP:")) {
                // The whole value is stored; only its first ";" group is used, at the address.
                pending.extGroup = cleanText(trimmed(line.sliced(8)));
            } else if (startsWithNoCase(line, "#EXTM3U")) {
                // Merged into the playlist, but its archive defaults reach only the entries read
                // after it, since defaults are applied when each address is read.
                readHeaderLine(line, p); // a second header, as concatenated lists have
            }
            continue; // #KODIPROP, #EXT-X-..., comments
        }

        // An address line: it ends the entry.
        Entry e = std::move(pending.entry);
        const QByteArray extGroup = std::move(pending.extGroup);
        pending = {};
        View address = line;
        // The first '|' starts the header suffix; its headers are added after those from #EXTINF
        // and #EXTVLCOPT and replace ones with the same name.
        const qsizetype bar = address.indexOf('|');
        if (bar >= 0) {
            parseSuffix(address.sliced(bar + 1), e.headers);
            address = trimmed(address.first(bar));
        }
        // Control bytes never belong in an address (binary input); without
        // a header, only absolute addresses make a list.
        const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
        // In a file with no header only addresses with a scheme count; absoluteAddress may still
        // reject the address and leave it empty.
        if (clean && (p.hasHeader || hasScheme(address)))
            e.address = absoluteAddress(address, base);
        if (e.address.isEmpty()) {
            ++p.skipped;
            continue;
        }
        if (e.group.isEmpty())
            e.group = extGroup.split(';').value(0).trimmed();
        if (!e.tvgLogo.isEmpty())
            e.tvgLogo = absoluteAddress(e.tvgLogo, base);
        if (e.name.isEmpty())
            e.name = !e.tvgName.isEmpty() ? e.tvgName : e.address;
        // The header's archive for what the entry leaves out.
        if (e.catchup.kind.isEmpty())
            e.catchup.kind = p.catchup.kind;
        if (e.catchup.source.isEmpty())
            e.catchup.source = p.catchup.source;
        if (e.catchup.days < 0)
            e.catchup.days = p.catchup.days;
        if (e.catchup.correction.isEmpty())
            e.catchup.correction = p.catchup.correction;
        sink(std::move(e));
        ++delivered;
    }
    // An #EXTINF at the end of the file with no address after it is counted as skipped.
    if (pending.haveInfo)
        ++p.skipped;
    // Skipped entries alone never set an error; it is set only when no entry was delivered.
    if (delivered == 0 && p.error.isEmpty())
        p.error = p.hasHeader ? QStringLiteral("the playlist lists no channel")
                              : QStringLiteral("not a playlist (no #EXTM3U and no channel address)");
    return p;
}

} // namespace m3u
