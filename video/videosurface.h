#pragma once

#include "video/livebuffer.h"
#include "video/moviesettings.h"
#include "video/tracklist.h"
#include "platform/mpvplayer.h"
#include "video/preparedplayers.h"

#include <QHash>
#include <QString>
#include <QElapsedTimer>
#include <QWidget>

class PlaylistCheck;

class QTimer;

// The video surface of the main window: plays one channel at a time with
// one embedded player for its whole life, keeps the likely next channels
// ready in hidden players, and shows status, banner and notes over the
// picture.
class VideoSurface : public QWidget
{
    Q_OBJECT

public:
    // Status lines shown over the black area.
    static QString connectingText();
    static QString unavailableText();

    explicit VideoSurface(QWidget *parent = nullptr);
    ~VideoSurface() override;

    // Reads the player settings file (v.swf). Settings apply when the player starts: once the window has
    // been drawn on screen, so that starting it does not hold the window
    // up (at once if that is already past), or at the first channel if
    // that comes sooner.
    void loadSettings(const QString &path);
    // The viewer's own values over the file's (hwdec, network-timeout,
    // alang, slang): invalid ones are ignored; the shown player takes them
    // at once, players made later from the start.
    void applyUserSettings(const QList<MovieSettings::Option> &options);
    // Plays a stream address in place of the current channel.
    void play(const QString &address);
    // A file of this machine the program wrote itself (a recording): the
    // one local file the surface plays. False when it is not a file.
    bool playFile(const QString &path);
    // The red recording mark over the picture, for as long as anything records.
    void setRecordingMark(bool on);
    bool recordingMark() const { return m_recordingMark; }
    // Request headers the next play() is played with (a playlist's user agent,
    // referrer and header lines), for that channel only.
    void setNextStreamOptions(const MpvPlayer::FileOptions &options) { m_nextOptions = options; }

    // Text over the bottom of the picture for a while (a channel's name,
    // the guide's now and next); lines split at '\n'.
    void showBanner(const QString &text, int ms = 4000);
    // A short note in the top right corner (a typed number, "Muted"); 0 ms
    // keeps it until replaced or cleared.
    void showNote(const QString &text, int ms);
    void clearNote();

    // The stream playing: seconds from its start (negative before its
    // picture), whether it can seek beyond what was read, and a seek.
    double streamPosition() const;
    bool canSeekStream() const;
    void seekStream(double seconds);
    // A line at the top of the picture until cleared (a programme from the
    // archive) and, when fraction is 0..1, a position bar with barText
    // over it at the bottom.
    void showPosition(const QString &text, double fraction = -1, const QString &barText = {});
    void clearPosition();
    QString positionText() const { return m_positionText; }

    // The shown stream's audio and subtitle tracks, and a choice among them
    // (type "audio" or "sub"; id 0: none).
    QList<tracklist::Track> tracks() const;
    void selectTrack(const QString &type, int id);
    // A property of the shown player as text (the picture's shape and the
    // like); empty when nothing plays.
    void setPlayerProperty(const QString &name, const QString &value);
    QString playerProperty(const QString &name) const;

    // Lines of stream information at the left of the picture until cleared.
    void showInfo(const QString &text);
    void clearInfo();
    QString infoText() const { return m_infoText; }

    // Pause and rewind live television: the shown channel's back buffer,
    // minutes long (0: off), in folder; players made later take it too.
    void setBackBuffer(int minutes, const QString &folder);
    int backBufferMinutes() const { return m_buffer.minutes(); }
    // Moves by seconds within the buffer (back: negative); at the end, live.
    void seekLive(double seconds);
    // The live edge again, playing.
    void returnToLive();
    // Seconds behind live, and what the buffer holds (seconds).
    double behindLive() const { return LiveBuffer::behind(m_cache); }
    double bufferedSeconds() const { return m_cache.valid() ? m_cache.end - m_cache.start : 0; }
    // The cache as last read (tests, the information overlay).
    const LiveBuffer::Cache &liveCache() const { return m_cache; }

    // Sound of the player itself (the system volume is elsewhere); both
    // hold across channel changes.
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    void setVolume(double volume); // 0..1
    double volume() const;
    // The picture frozen and resumed; nothing changes when nothing plays.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // No stream at all: a black picture and a short status line. The next
    // play() plays again.
    void stopStream();
    static QString stoppedText();

    // Channels the next change most likely goes to, opened beforehand in
    // hidden players (at most limit of them; 0, the default, none). A
    // change to one shows it at once; any other loads as before.
    void setPreparedLimit(int limit);
    // At most n prepared channels from the server of address (an account's
    // connection limit less the one shown); negative: no bound of its own.
    void setHostLimit(const QString &address, int n);
    int preparedLimit() const { return m_prepared ? m_prepared->limit() : 0; }
    void prepareChannels(const QList<PreparedPlayers::Stream> &wanted);
    // Addresses prepared and ready to show, and extra players held (tests).
    QStringList preparedAddresses() const;
    int preparedPlayerCount() const { return m_prepared ? m_prepared->playerCount() : 0; }

    QString currentAddress() const { return m_address; }
    QString statusText() const { return m_status; }
    // Why the last channel failed, as the smaller line under the status
    // says it ("HTTP 404", "connection refused", "no answer in 7 s"), or empty.
    QString failureReason() const { return m_reason; }
    // The reason a player's log line gives for a failing stream, or empty.
    static QString reasonOf(const QString &logText);
    bool isShowingVideo() const { return m_showing; }
    const MovieSettings &movieSettings() const { return m_settings; }
    // The shown channel's player, created on first need; null before that.
    MpvPlayer *player() const { return m_player; }

signals:
    // The first frame of the stream at address is shown.
    void firstFrameShown(const QString &address);
    // The stream at address ended (a live channel that stopped) or failed
    // (refused, unreachable, not a video).
    void playbackEnded(const QString &address, bool failed);
    void statusChanged(const QString &text);
    // One line for the log's reader: preparing stopped for a host.
    void preparingStopped(const QString &message);
    // One line for the viewer (the disk under the pause buffer is full).
    void message(const QString &line);
    // The shown stream's tracks changed (also when one is chosen).
    void tracksChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void player_fileStarted(qint64 entryId);
    void player_playbackRestarted();
    void player_fileEnded(qint64 entryId, MpvPlayer::EndReason reason, int error, qint64 insertedId);
    void player_logMessage(const QString &level, const QString &prefix, const QString &text);
    void application_aboutToQuit();

private:
    void catchUpToLive();
    MpvPlayer::FileOptions m_nextOptions;
    MpvPlayer::FileOptions m_options;
    bool ensurePlayer();
    // A started player drawing into the window, with the options every
    // player of this surface gets; null when libmpv is missing.
    MpvPlayer *createPlayer(QWidget *window, MpvPlayer *own = nullptr);
    void hidePicture();
    void connectPlayer(MpvPlayer *player);
    void showPrepared(const PreparedPlayers::Taken &taken, const PreparedPlayers::Stream &before, qint64 entryBefore,
                      bool showingBefore);
    bool retryAlone();
    void releasePlayers();
    void fail();
    void setStatus(const QString &text, const QString &detail = {});

    void applySoundAndMarks();
    void bufferTimer_timeout();
    void playlistCheck_tooLarge(const QString &address);
    void placeBuffer();
    bool checkBufferFile();
    bool readCache();
    void showLivePosition();

    MovieSettings m_settings;
    MpvPlayer *m_player = nullptr;
    // The shown player's hidden-until-shown child window; null when it
    // draws into this widget itself.
    QWidget *m_window = nullptr;
    PreparedPlayers *m_prepared = nullptr;
    PlaylistCheck *m_playlistCheck = nullptr;
    QHash<QString, int> m_hostLimits;
    // Chosen once for the first player and given to every later one: a
    // probing list in a second handle once broke the X connection.
    QString m_vo;
    // The shown stream failed while prepared ones of its host were open;
    // it is tried once more alone.
    bool m_retried = false;
    QTimer *m_bannerTimer = nullptr;
    QTimer *m_noteTimer = nullptr;
    bool m_muted = false;
    bool m_recordingMark = false;
    QString m_ownFile; // the recording playFile() allowed
    bool m_paused = false;
    double m_volume = 1.0;
    bool m_volumeSet = false;
    bool m_soundSet = false;
    QString m_address;
    QString m_positionText;
    QString m_infoText;
    // The archive's place is shown by its owner; the buffer's only when not.
    bool m_positionOwned = false;
    LiveBuffer m_buffer;
    QString m_bufferFolder;
    LiveBuffer::Cache m_cache;
    // The shown channel's distance from its newest data when live (-1:
    // to be measured at its first reading); see LiveBuffer.
    double m_liveLag = -1;
    // The lag is the largest seen in the first seconds: HLS data comes a
    // segment at a time, so the distance to the end saws up and down.
    QElapsedTimer m_lagMeasured;
    // The last one measured on a channel loaded here: what a prepared
    // one, shown later and further behind, is brought back to.
    double m_tunedLag = -1;
    // A prepared channel just shown: brought to its live once its player
    // has read up to the newest data (the end stops moving).
    QElapsedTimer m_catchUp;
    double m_lastEnd = -1;
    QTimer *m_bufferTimer = nullptr;
    QElapsedTimer m_barShown;
    QString m_status;
    QString m_reason;
    // What the players' logs said of the stream being opened, and since when
    // it is being opened (a silent server only shows as time passing).
    QString m_loggedReason;
    QElapsedTimer m_loadStarted;
    QElapsedTimer m_failedAt;
    // Receives every player's log lines, also of players handed back and
    // forth between shown and prepared.
    QObject *m_logSink = nullptr;
    // Events of earlier channels can still be queued after a switch; only
    // those carrying the current playlist entry count.
    qint64 m_entryId = -1;
    bool m_started = false;
    bool m_showing = false;
};
