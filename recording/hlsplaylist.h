#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// HLS playlists as a recording reads them: a master playlist's variants, or
// a media playlist's segments in order. Playlists come from the network, so
// every count and number is bounded and addresses are resolved, not trusted.
namespace hlsplaylist {

constexpr int MaxSegments = 20000;
constexpr int MaxVariants = 64;

struct Variant
{
    QUrl url;
    qint64 bandwidth = 0;
};

struct Segment
{
    QUrl url;
    qint64 sequence = 0;
    double seconds = 0;
    bool discontinuity = false; // a new stream begins here
};

struct Playlist
{
    bool valid = false;    // began with #EXTM3U
    QList<Variant> variants; // a master playlist has these and no segments
    QList<Segment> segments;
    double targetSeconds = 0;
    bool ended = false;    // #EXT-X-ENDLIST: nothing more will come
    // Why the segments cannot simply be copied one after another into
    // MPEG-TS (encryption, fragmented MP4, byte ranges); empty when they can.
    QString unsupported;

    bool isMaster() const { return !variants.isEmpty(); }
};

Playlist parse(const QByteArray &text, const QUrl &base);

// The variant to record: the highest bandwidth (what a viewer would
// watch on a good line); the first one when none says.
const Variant *best(const Playlist &playlist);

} // namespace hlsplaylist
