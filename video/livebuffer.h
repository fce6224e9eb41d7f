#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The shown channel's back buffer: pause and rewind live television. The
// player's own demuxer cache holds it, on disk in a folder of ours whose
// files the player removes as soon as it has opened them (nothing is left
// after a crash). Its length is a time the viewer chooses; the player
// bounds it in bytes, so the bytes follow the channel's measured rate:
//
//   cache   |<----- back ----->|<-- ahead -->|<-lag->|
//           start           position       live      end (last read)
//   behind live = end - lag - position
//
// The lag is how far from the newest data the stream plays when tuned
// (HLS starts a few segments back, as the format asks): that is live.
//
// Pure: no player, no clock; the video surface feeds it what the player
// reports and applies what it answers.
class LiveBuffer
{
public:
    // The choices offered, in minutes; 0 is off.
    static constexpr int Choices[] = {0, 15, 30, 60, 120};
    static constexpr int DefaultMinutes = 30;
    // Before a channel's rate is known the bound assumes this many bytes a
    // second (8 Mbit/s); only what arrives is ever written.
    static constexpr qint64 AssumedBytesPerSecond = 1'000'000;
    // Left free on the disk: the buffer stops growing before it fills it.
    static constexpr qint64 ReserveBytes = qint64(256) * 1024 * 1024;
    // A buffer kept in memory (the disk too full, or a channel that was
    // kept ready) holds at most this much.
    static constexpr qint64 MemoryBytes = qint64(192) * 1024 * 1024;
    // The player's cache file keeps all it read, however little it holds:
    // past this many times the bound it is begun anew (at live).
    static constexpr int FileGrowth = 2;
    // Nearer to the end than this is live.
    static constexpr double LiveMarginSeconds = 3.0;

    // What the player reports of its cache.
    struct Cache
    {
        double position = -1; // time-pos
        double start = -1;    // the first second it can seek back to
        double end = -1;      // the last second read: live
        qint64 bytes = 0;     // held, back and ahead
        qint64 freeDisk = -1; // on the cache's disk; -1 unknown
        double lag = 0;       // the channel's own distance from end when live
        bool valid() const { return position >= 0 && end >= start && start >= 0; }
    };

    explicit LiveBuffer(int minutes = DefaultMinutes) { setMinutes(minutes); }

    // Any other value becomes the nearest choice.
    void setMinutes(int minutes);
    int minutes() const { return m_minutes; }
    bool enabled() const { return m_minutes > 0; }

    // In memory rather than on disk, for the channel playing now.
    void setInMemory(bool on) { m_inMemory = on; }
    bool inMemory() const { return m_inMemory; }
    // The player's options for a buffer of this length in folder.
    QList<QPair<QString, QString>> playerOptions(const QString &folder) const;
    // The byte bound for a channel of bytesPerSecond (0: not known yet).
    qint64 byteBound(double bytesPerSecond) const;

    // A new report: the byte bound to give the player now (-1: keep the
    // one it has), and whether the disk just became too full to grow.
    struct Step
    {
        qint64 bound = -1;
        bool diskFull = false;
    };
    Step update(const Cache &cache);
    // Until the next channel.
    void reset();
    bool diskFull() const { return m_diskFull; }
    // The byte bound given last; -1 before the first.
    qint64 bound() const { return m_bound; }

    // A lag measured when a channel's first picture shows is bounded: a
    // stream that starts minutes back is behind, not live.
    static constexpr double MaxLagSeconds = 30.0;
    static double lagOf(const Cache &cache);
    // Where "live" is: the newest data less the channel's lag, at least a
    // second inside it (at the very end the demuxer would wait).
    static double liveTarget(const Cache &cache);
    static double behind(const Cache &cache);
    // Where a move by seconds lands, within what is buffered; at the end
    // (or past it) the live edge.
    static double seekTarget(const Cache &cache, double seconds);
    static bool isLive(const Cache &cache) { return behind(cache) < LiveMarginSeconds; }
    // "2:35", "1:02:07": a length or a place, whole seconds.
    static QString clockText(double seconds);
    // "−2:35", "−1:02:07"
    static QString behindText(double seconds);
    // Reads mpv's demuxer-cache-state (JSON) into start, end and bytes.
    static bool readCacheState(const QByteArray &json, Cache *cache);

private:
    int m_minutes = DefaultMinutes;
    qint64 m_bound = -1;
    bool m_diskFull = false;
    bool m_inMemory = false;
};
