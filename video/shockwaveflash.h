#pragma once

#include "moviesettings.h"
#include "mpvplayer.h"

#include <QString>
#include <QWidget>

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

    MovieSettings m_settings;
    MpvPlayer *m_player = nullptr;
    QString m_address;
    QString m_status;
    // Events of earlier channels can still be queued after a switch; only
    // those carrying the current playlist entry count.
    qint64 m_entryId = -1;
    bool m_started = false;
    bool m_showing = false;
};
