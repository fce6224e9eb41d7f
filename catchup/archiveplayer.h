#pragma once

#include "catalogue/sourcechannels.h"
#include "catchup/archiveaddress.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// What the archive player drives: the video surface, or a fake in tests.
class ArchiveSurface
{
public:
    // What the picture says while a programme plays from the archive.
    struct State
    {
        QString title;
        qint64 start = 0;    // the programme, UTC seconds
        qint64 stop = 0;
        qint64 position = 0; // seconds into the programme
        qint64 length = 0;   // seconds that can be watched (capped at now)
        bool bar = false;    // the position bar, shown for a while after a seek
    };

    virtual ~ArchiveSurface() = default;
    // Shows the archive's stream in place of the live picture, with the
    // channel's request headers or none.
    virtual void playArchive(const QString &address, bool channelHeaders) = 0;
    // The current channel live again.
    virtual void playLive() = 0;
    // Seconds into the stream playing; negative when not known yet.
    virtual double streamPosition() const = 0;
    // Whether the stream itself can seek (a file, a finished playlist), not
    // only inside what the player has buffered.
    virtual bool canSeekStream() const = 0;
    virtual void seekStream(double seconds) = 0;
    virtual void showArchiveState(const State &state) = 0;
    virtual void clearArchiveState() = 0;
    // One line for the viewer.
    virtual void showMessage(const QString &line) = 0;
};

// A programme watched from the provider's archive (catch-up): the address
// for a place inside it, where the viewer is, and seeks. A seek inside a
// stream that can seek is the player's; otherwise the server is asked again
// from the new place, as precisely as the address can say it:
//
//   programme  |-------------------------|------ now
//   request     ^ offset (rounded down)   live edge: a seek here goes live
//   position  = offset + seconds into the stream
//
// Any failure of the archive (an HTTP error, silence) returns to the live
// channel with one line; nothing is kept.
class ArchivePlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 LiveMarginSeconds = 10; // this near now is live
    static constexpr int BarSeconds = 4;

    explicit ArchivePlayer(ArchiveSurface *surface, QObject *parent = nullptr);

    // A clock for the tests; the system's by default.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // The viewer's zone (tests); the system's by default.
    void setViewerZone(const QTimeZone &zone) { m_viewerZone = zone; }

    // Plays a programme of a channel (liveAddress) from its start. False,
    // with *why one line for the viewer, when the channel declares no
    // usable archive or the programme is out of its reach.
    bool watch(const QString &liveAddress, const CatchupDeclaration &declaration,
               const archiveaddress::Programme &programme, const QString &title, QString *why = nullptr);
    bool isActive() const { return m_active; }

    // Moves by seconds inside the programme (clamped to it); at now, live.
    void seekBy(qint64 seconds);
    void seekTo(qint64 position);
    // Back to the live channel.
    void goLive();
    // Another channel was started: the archive is over, nothing more played.
    void channelChanged();
    // The archive's stream failed (HTTP error, silence) or ended.
    void streamEnded(bool failed);

    qint64 position() const;
    qint64 length() const;
    QString currentAddress() const { return m_address; }
    qint64 requestOffset() const { return m_offset; }
    // How finely a new request can say where to start: 1, 60 ... seconds;
    // 0 when the address does not say at all.
    int precision() const { return m_precision; }
    static QString unavailableText();

signals:
    void activeChanged(bool active);

private:
    qint64 now() const;
    bool request(qint64 offset, QString *why);
    void finish();
    void showState();

    ArchiveSurface *m_surface;
    std::function<qint64()> m_clock;
    QTimeZone m_viewerZone = QTimeZone::systemTimeZone();
    QTimer m_tick;

    bool m_active = false;
    QString m_live;
    archiveaddress::Kind m_kind = archiveaddress::Kind::None;
    QString m_source;
    archiveaddress::Times m_times;
    archiveaddress::Programme m_programme;
    QString m_title;
    int m_precision = 1;
    QString m_address;
    qint64 m_offset = 0;       // where the request playing begins, in the programme
    qint64 m_barUntil = 0;
    QString m_loggedProblem;
};
