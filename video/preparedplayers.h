#pragma once

#include "platform/mpvplayer.h"
#include "video/playlistcheck.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QWidget;

// Channels opened before they are asked for: each in a player of its own,
// drawing into a hidden native child window of the video surface, paused
// on its first picture, its audio track off (so nothing of it reaches the
// sound mixer) and its read-ahead small. The surface takes one when the
// viewer changes to it and hands back the player it showed.
//
//   surface window (the shown player, or covered)
//   +-- child window A  hidden: next channel, paused on its first frame
//   +-- child window B  hidden: previous channel
//
// A picture waiting longer than StaleMs is loaded again, so a change never
// shows minutes-old television. A host that refuses another connection is
// left alone for the rest of the run: the shown channel needs it more.
class PreparedPlayers : public QObject
{
    Q_OBJECT

public:
    struct Stream
    {
        QString address;
        MpvPlayer::FileOptions options;
        bool operator==(const Stream &) const = default;
    };
    // A started player drawing into the window, configured as the shown
    // one is (the same video output); null when it could not start.
    using Factory = std::function<MpvPlayer *(QWidget *window)>;

    static constexpr int StaleMs = 15000;
    // How long after an HTTP error in the log a failure to open is taken
    // as the one it speaks of.
    static constexpr int RecentStatusMs = 3000;

    PreparedPlayers(QWidget *surface, Factory factory);
    ~PreparedPlayers() override;

    // At most n prepared channels; 0 stops and releases all of them.
    void setLimit(int n);
    int limit() const { return m_limit; }

    // The channels to keep ready, most wanted first; the others' players
    // are aimed at them or stopped.
    void setWanted(const QList<Stream> &wanted);

    // A player whose first picture of the stream is ready, taken out of the
    // set (window: its hidden child window, or null for the surface itself).
    struct Taken
    {
        MpvPlayer *player = nullptr;
        QWidget *window = nullptr;
        qint64 entryId = -1;
    };
    Taken take(const QString &address, const MpvPlayer::FileOptions &options);
    // The player that was shown, kept as a prepared one of its stream.
    void adopt(MpvPlayer *player, QWidget *window, const Stream &stream, qint64 entryId, bool showing);

    // Stops preparing channels of the host for this run; true when any
    // player of it was open.
    bool refuseHost(const QString &host, const QString &why);
    bool isRefused(const QString &host) const { return m_refusedHosts.contains(host); }
    // At most n prepared channels of the host (an account's connection
    // limit); a negative n removes the bound.
    void setHostLimit(const QString &host, int n);
    bool hasOpen(const QString &host) const;
    static QString hostOf(const QString &address);
    // A hidden native child of the surface for a player to draw into.
    static QWidget *createWindow(QWidget *surface);
    // The HTTP status of a failed request named in a log line, or 0; and
    // whether it means "no more connections for you".
    static int httpStatus(const QString &logText);
    static bool isRefusal(int status);
    // A player's log line, whichever player it came from, and the status
    // it named in the last moments (0: none).
    void noteLogLine(const QString &text);
    int recentHttpStatus() const;

    // The sound and read-ahead of a player by its role.
    void makeShown(MpvPlayer *player) const;
    void makeHidden(MpvPlayer *player);

    // Child windows follow the surface's size.
    void setGeometry(const QRect &rect);
    // Addresses whose first picture is ready, and players held (tests).
    QStringList readyAddresses() const;
    int playerCount() const;
    void releaseAll();

signals:
    void hostRefused(const QString &host, const QString &message);

private:
    enum class State { Idle, Loading, Ready, Failed };
    struct Slot
    {
        MpvPlayer *player = nullptr;
        QPointer<QWidget> window; // null: the surface itself
        Stream stream;
        qint64 entryId = -1;
        bool started = false;
        State state = State::Idle;
        QElapsedTimer since;
        std::unique_ptr<PlaylistCheck> check; // a too large playlist is let go
    };

    void connectSlot(Slot *slot);
    void aim(Slot *slot, const Stream &stream);
    void stopSlot(Slot *slot);
    void releaseSlot(Slot *slot);
    Slot *createSlot();
    void timer_timeout();

    QWidget *m_surface;
    Factory m_factory;
    int m_limit = 0;
    QList<Stream> m_wanted;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QSet<QString> m_refusedHosts;
    QSet<QString> m_refusedAddresses; // playlists too large to keep ready
    QHash<QString, int> m_hostLimits;
    QTimer *m_timer = nullptr;
    // The shown player's read-ahead, given back when a hidden one is shown.
    QString m_shownReadahead;
    QString m_shownMaxBytes;
    QString m_shownAo;
    QString m_shownCacheOnDisk;
    QString m_shownBackBytes;
    QElapsedTimer m_httpStatusAt;
    int m_httpStatus = 0;
};
