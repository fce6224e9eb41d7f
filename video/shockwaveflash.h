#pragma once

#include "moviesettings.h"
#include "mpvplayer.h"

#include <QString>
#include <QWidget>

class QTimer;

// The video surface of the main window. It keeps the contract of the movie
// player it stands in for (LoadMovie, SetVariable "l", FSCommand) but plays
// the streams itself with one embedded player for its whole life.
class ShockwaveFlash : public QWidget
{
    Q_OBJECT

public:
    // Status lines shown over the black area.
    static QString connectingText();
    static QString unavailableText();

    explicit ShockwaveFlash(QWidget *parent = nullptr);
    ~ShockwaveFlash() override;

    // Reads the settings file; only layer 0 is the movie, other layers are
    // ignored. Settings apply when the player starts: once the window has
    // been drawn on screen, so that starting it does not hold the window
    // up (at once if that is already past), or at the first channel if
    // that comes sooner.
    void LoadMovie(int layer, const QString &path);
    // "l" = stream address: replaces the current channel. Other names are
    // movie variables this surface does not have.
    void SetVariable(const QString &name, const QString &value);
    // Request headers the next "l" is played with (a playlist's user agent,
    // referrer and header lines), for that channel only.
    void setNextStreamOptions(const MpvPlayer::FileOptions &options) { m_nextOptions = options; }

    // Text over the bottom of the picture for a while (a channel's name,
    // the guide's now and next); lines split at '\n'.
    void showBanner(const QString &text, int ms = 4000);
    // A short note in the top right corner (a typed number, "Muted"); 0 ms
    // keeps it until replaced or cleared.
    void showNote(const QString &text, int ms);
    void clearNote();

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
    // "l" plays again.
    void stopStream();
    static QString stoppedText();

    QString currentAddress() const { return m_address; }
    QString statusText() const { return m_status; }
    bool isShowingVideo() const { return m_showing; }
    const MovieSettings &movieSettings() const { return m_settings; }
    // Created on first need; null before that.
    MpvPlayer *player() const { return m_player; }

signals:
    // "1": the first frame of a stream is shown; "0": the stream ended or
    // failed (refused, unreachable, not a video). args is the address.
    void FSCommand(const QString &command, const QString &args);
    void firstFrameShown();
    void playbackEnded(bool failed);
    void statusChanged(const QString &text);

private slots:
    void player_fileStarted(qint64 entryId);
    void player_playbackRestarted();
    void player_fileEnded(qint64 entryId, MpvPlayer::EndReason reason, int error, qint64 insertedId);
    void application_aboutToQuit();

private:
    MpvPlayer::FileOptions m_nextOptions;
    bool ensurePlayer();
    void fail();
    void setStatus(const QString &text);

    void applySound();

    MovieSettings m_settings;
    MpvPlayer *m_player = nullptr;
    QTimer *m_bannerTimer = nullptr;
    QTimer *m_noteTimer = nullptr;
    bool m_muted = false;
    bool m_paused = false;
    double m_volume = 1.0;
    bool m_volumeSet = false;
    bool m_soundSet = false;
    QString m_address;
    QString m_status;
    // Events of earlier channels can still be queued after a switch; only
    // those carrying the current playlist entry count.
    qint64 m_entryId = -1;
    bool m_started = false;
    bool m_showing = false;
};
