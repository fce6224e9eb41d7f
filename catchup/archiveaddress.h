#pragma once

#include <QString>
#include <QTimeZone>

// The address of a programme in a provider's archive (catch-up), built from
// the channel's declaration (M3U `catchup`, `catchup-source`, or an
// account's archive) and the programme's times. Pure: no network, no clock.
//
//   kind        address
//   default     the source, expanded (no source: the stream itself)
//   append      stream + source, expanded
//   shift       stream + ?|& + utc={utc}&lutc={lutc}
//   flussonic   .../CH/mpegts       -> .../CH/timeshift_abs-{utc}.ts
//               .../CH/index.m3u8   -> .../CH/timeshift_rel-{offset:1}.m3u8
//               .../CH/mono.m3u8    -> .../CH/mono-timeshift_rel-{offset:1}.m3u8
//   xc          http://host/[live/]U/P/ID[.ext]
//                 -> http://host/timeshift/U/P/{duration:60}/{Y}-{m}-{d}:{H}-{M}/ID.ext
//   vod         the source, with {catchup-id}
//
// Request options after "|" stay after the built address.
namespace archiveaddress {

enum class Kind { None, Default, Append, Shift, Flussonic, Xc, Vod };

// A declaration's name, without regard to case ("flussonic-hls", "fs", ...).
Kind kindOf(const QString &name);

struct Programme
{
    Programme(qint64 start = 0, qint64 stop = 0, const QString &catchupId = {}, const QString &guideAddress = {})
        : start(start)
        , stop(stop)
        , catchupId(catchupId)
        , guideAddress(guideAddress)
    {
    }
    qint64 start; // UTC seconds
    qint64 stop;  // 0 or not after start: unknown
    QString catchupId;
    // The guide that named catchupId; empty when not known.
    QString guideAddress;
};

struct Times
{
    qint64 now = 0;
    // Where {Y} {m} {d} {H} {M} {S} are read: the viewer's zone (moved by
    // catchup-correction) or an account server's.
    QTimeZone zone = QTimeZone::systemTimeZone();
    double correctionHours = 0;
};

// What can be watched of a programme at now: its length capped at now (an
// hour when its end is not known), never below 0.
qint64 durationOf(const Programme &programme, qint64 now);

// Every placeholder of pattern replaced, every occurrence. A placeholder
// with a bad divisor ({offset:0}, {duration:x}) stays as text and is named
// in *problem.
QString expand(const QString &pattern, const Programme &programme, const Times &times, QString *problem = nullptr);

// The archive address, or empty with *problem when the stream address does
// not have the shape the kind rewrites.
//
// The channel's request headers (its options after "|", a secret Referer
// or agent among them) belong to its own hosts: the stream's, and one
// catchup-source writes out. An address whose host a guide's catchup-id
// supplied is built only when that guide came from one of those hosts, and
// then without the options; otherwise refused. *foreign says whether the
// host was the guide's.
QString build(Kind kind, const QString &streamAddress, const QString &source, const Programme &programme,
              const Times &times, QString *problem = nullptr, bool *foreign = nullptr);

// "scheme://host:port" in lower case, the port always written; empty for
// an address without a host.
QString originOf(const QString &address);

// How finely an address of this kind can say where to start, in seconds:
// 1 for epoch times and offsets, 60 for addresses with hours and minutes
// ({duration:60}/{Y}-{m}-{d}:{H}-{M}), 0 when it names no start at all
// (a vod source, a default kind without a source).
int startPrecision(Kind kind, const QString &source);

} // namespace archiveaddress
