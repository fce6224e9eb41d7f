/*
 * Parses HLS playlist text, one line at a time, into a Playlist. The first non-empty line must be
 * the #EXTM3U header. After that, tags set state that applies to the next address line: after
 * #EXT-X-STREAM-INF it becomes a variant, and after #EXTINF it becomes a segment. The helpers read
 * attribute values, clamp numbers into fixed ranges, and resolve addresses against base, keeping
 * only http and https. best then picks the variant to record.
 */
#include "recording/hlsplaylist.h"

#include <QCoreApplication>
#include <cmath>

namespace hlsplaylist {

namespace {

// The value of NAME= in an attribute list, quotes taken off.
QByteArray attribute(const QByteArray &list, const QByteArray &name)
{
    // Walks the comma-separated KEY=VALUE pairs. For example, in BANDWIDTH=800000,CODECS="a,b", a
    // lookup of CODECS returns a,b, because a quoted value runs to its closing quote and the comma
    // inside it does not end the pair.
    qsizetype i = 0;
    while (i < list.size()) {
        const qsizetype eq = list.indexOf('=', i);
        if (eq < 0)
            return {};
        const QByteArray key = list.mid(i, eq - i).trimmed();
        qsizetype end;
        QByteArray value;
        if (eq + 1 < list.size() && list[eq + 1] == '"') {
            const qsizetype close = list.indexOf('"', eq + 2);
            // A quote that is never closed takes the rest of the list as the value.
            end = close < 0 ? list.size() : close + 1;
            value = list.mid(eq + 2, (close < 0 ? list.size() : close) - eq - 2);
            const qsizetype comma = list.indexOf(',', end);
            end = comma < 0 ? list.size() : comma;
        } else {
            const qsizetype comma = list.indexOf(',', eq + 1);
            end = comma < 0 ? list.size() : comma;
            value = list.mid(eq + 1, end - eq - 1).trimmed();
        }
        // The first key that matches exactly wins; case counts.
        if (key == name)
            return value;
        i = end + 1;
    }
    return {};
}

qint64 boundedInteger(const QByteArray &text, qint64 max)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // Text that does not parse gives 0, a negative gives 0, and anything above max gives max.
    return ok ? std::clamp<qint64>(v, 0, max) : 0;
}

double boundedSeconds(const QByteArray &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // NaN, infinity and unparsable text give 0; other values are clamped to 0 through 86400
    // seconds.
    return ok && std::isfinite(v) ? std::clamp(v, 0.0, 86400.0) : 0;
}

QUrl resolved(const QUrl &base, const QByteArray &line)
{
    const QUrl url = base.resolved(QUrl(QString::fromUtf8(line.trimmed())));
    const QString scheme = url.scheme().toLower();
    // Anything invalid or with another scheme gives an empty QUrl, and callers drop it by checking
    // isValid.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) ? url : QUrl();
}

} // namespace

Playlist parse(const QByteArray &text, const QUrl &base)
{
    Playlist p;
    qsizetype at = 0;
    bool first = true;
    bool nextIsVariant = false;
    qint64 bandwidth = 0;
    bool inSegment = false;
    double segmentSeconds = 0;
    bool discontinuity = false;
    qint64 sequence = 0;
    while (at < text.size()) {
        qsizetype nl = text.indexOf('\n', at);
        if (nl < 0)
            nl = text.size();
        QByteArray line = text.mid(at, nl - at).trimmed();
        at = nl + 1;
        // A UTF-8 byte order mark and leading blank lines are allowed before the header; any other
        // first line returns p with valid still false.
        if (first) {
            if (line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3);
            if (line.isEmpty())
                continue;
            if (!line.startsWith("#EXTM3U"))
                return p;
            p.valid = true;
            first = false;
            continue;
        }
        if (line.isEmpty())
            continue;
        if (line.startsWith('#')) {
            if (line.startsWith("#EXT-X-STREAM-INF:")) {
                nextIsVariant = true;
                // mid(18) skips the tag itself. A missing BANDWIDTH gives 0.
                bandwidth = boundedInteger(attribute(line.mid(18), "BANDWIDTH"), qint64(1) << 40);
            } else if (line.startsWith("#EXTINF:")) {
                inSegment = true;
                const QByteArray rest = line.mid(8);
                const qsizetype comma = rest.indexOf(',');
                // #EXTINF:9.97,Title gives 9.97; the title is ignored.
                segmentSeconds = boundedSeconds(comma < 0 ? rest : rest.left(comma));
            } else if (line.startsWith("#EXT-X-TARGETDURATION:")) {
                p.targetSeconds = boundedSeconds(line.mid(22));
            } else if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:")) {
                sequence = boundedInteger(line.mid(22), qint64(1) << 52);
            } else if (line.startsWith("#EXT-X-DISCONTINUITY") && !line.startsWith("#EXT-X-DISCONTINUITY-SEQUENCE")) {
                discontinuity = true;
            } else if (line.startsWith("#EXT-X-ENDLIST")) {
                p.ended = true;
            } else if (line.startsWith("#EXT-X-KEY:")) {
                const QByteArray method = attribute(line.mid(11), "METHOD");
                // An absent METHOD reads as empty, which is not "NONE". Only the first reason
                // found is kept.
                if (method != "NONE" && p.unsupported.isEmpty())
                    p.unsupported = QCoreApplication::translate("Recording", "the stream is encrypted");
            } else if (line.startsWith("#EXT-X-MAP:")) {
                if (p.unsupported.isEmpty())
                    p.unsupported = QCoreApplication::translate("Recording", "the stream is not MPEG-TS");
            } else if (line.startsWith("#EXT-X-BYTERANGE:")) {
                if (p.unsupported.isEmpty())
                    p.unsupported = QCoreApplication::translate("Recording", "the stream's parts are byte ranges");
            }
            continue;
        }
        // An address line.
        if (nextIsVariant) {
            nextIsVariant = false;
            const QUrl url = resolved(base, line);
            if (url.isValid() && p.variants.size() < MaxVariants)
                p.variants.append({url, bandwidth});
        } else if (inSegment) {
            inSegment = false;
            const QUrl url = resolved(base, line);
            if (url.isValid()) {
                // A live playlist's newest segments are the ones wanted.
                if (p.segments.size() >= MaxSegments)
                    p.segments.removeFirst();
                p.segments.append({url, sequence, segmentSeconds, discontinuity});
            }
            // Both are reset and advanced even when the address is rejected, so each later segment
            // keeps the sequence number of its place in the playlist.
            discontinuity = false;
            ++sequence;
        }
    }
    return p;
}

const Variant *best(const Playlist &playlist)
{
    const Variant *chosen = nullptr;
    for (const Variant &v : playlist.variants) {
        // The strict > keeps the first of equal bandwidths. No variants gives nullptr.
        if (!chosen || v.bandwidth > chosen->bandwidth)
            chosen = &v;
    }
    return chosen;
}

} // namespace hlsplaylist
