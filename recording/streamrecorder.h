#pragma once

#include "recording/hlsplaylist.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <memory>

#include "platform/fetch.h"

// Copies one live stream into MPEG-TS files as it arrives, without
// decoding it: an MPEG-TS stream byte for byte, an HLS stream segment after
// segment. Every piece is on disk once written, so a recording cut off by a
// crash or a kill is a playable file up to its last piece.
//
//   address --> sniff --> MPEG-TS bytes ------------------> file
//                    \--> HLS playlist (variant) --> segments --> file
//
// A stream that breaks off is asked for again (a few times, a while
// apart); what comes after a gap goes into "<name>-part2.ts" and on.
// Meant to live on a worker thread: it only does network and file work.
class StreamRecorder : public QObject
{
    Q_OBJECT
public:
    enum class End {
        Stopped,  // stop() was called
        Finished, // the stream ended for good (an HLS playlist's end)
        Failed,   // the stream could not be read or written
        DiskFull, // the disk ran out of room
    };
    Q_ENUM(End)

    struct Source
    {
        QString address;
        QList<QPair<QByteArray, QByteArray>> headers; // User-Agent, Referer, ...
    };

    static constexpr qint64 DefaultMinimumFreeBytes = 64 * 1024 * 1024;
    static constexpr qint64 MaxSegmentBytes = 64 * 1024 * 1024;
    static constexpr qint64 MaxPlaylistBytes = 2 * 1024 * 1024;

    explicit StreamRecorder(QObject *parent = nullptr);
    ~StreamRecorder() override;

    // Retries of a stream that broke off, and the pause between them.
    void setRetries(int attempts, int pauseMs);
    // A stream or server silent this long counts as broken off.
    void setTimeout(int ms);
    // Below this much free room on the recording's disk it stops.
    void setMinimumFreeBytes(qint64 bytes) { m_minimumFree = bytes; }

    // Records into path, which must not exist; it is made with the first
    // piece. Parts after a break are named by recordingfile::partPath().
    // A recording taken up again after the program stopped begins at a
    // later part of the same path.
    Q_INVOKABLE void start(const StreamRecorder::Source &source, const QString &path, int firstPart = 1);
    // Ends the recording; what was written stays.
    Q_INVOKABLE void stop();

    bool isRunning() const { return m_running; }
    qint64 bytesWritten() const { return m_total; }
    QStringList files() const { return m_files; }

signals:
    // A file was begun (part 1 is the path given to start()).
    void fileStarted(const QString &path, int part);
    // Once per start(), with a line for the viewer when it did not stop
    // as asked.
    void ended(StreamRecorder::End end, const QString &reason);

private:
    enum class Mode { Sniffing, Bytes, Playlist, Segments };

    Fetch *newFetch();
    void connectStream();
    void stream_received(const QByteArray &data);
    void stream_finished(const Fetch::Result &result);
    void loadPlaylist();
    void takePlaylist(const hlsplaylist::Playlist &playlist);
    void nextSegment();
    // A read failed: try again after a pause, or give up.
    void brokeOff(const QString &error);
    bool write(const QByteArray &data);
    void checkRoom();
    void finish(End end, const QString &reason);
    int segmentTotalMs() const { return 4 * m_timeoutMs; }

    Fetch *m_stream = nullptr;        // the address itself, streamed
    Fetch *m_playlistFetch = nullptr; // an HLS media playlist, again and again
    Fetch *m_segmentFetch = nullptr;  // one segment after another
    QTimer m_retryTimer;
    QTimer m_pollTimer;
    QTimer m_segmentRetryTimer;
    QTimer m_roomTimer;
    Source m_source;
    QString m_path;
    QStringList m_files;
    QFile m_file;
    Mode m_mode = Mode::Sniffing;
    QByteArray m_sniffed;
    QUrl m_playlistUrl;
    QList<hlsplaylist::Segment> m_queue;
    qint64 m_lastSequence = -1;
    bool m_ended = false;    // the playlist said no more segments come
    bool m_lostSome = false; // pieces were missed: the next piece opens a new part
    int m_part = 0;
    int m_failures = 0;
    int m_droppedSegments = 0;
    QString m_lastProblem; // why the last piece left out did not come
    // A minute of a stream away is waited out; live servers restart.
    int m_attempts = 30;
    int m_pauseMs = 2000;
    int m_timeoutMs = 15000;
    qint64 m_minimumFree = DefaultMinimumFreeBytes;
    qint64 m_total = 0;
    bool m_running = false;
};

Q_DECLARE_METATYPE(StreamRecorder::Source)
