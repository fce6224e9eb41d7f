#pragma once

#include "app/channelmemory.h"
#include "video/tracklist.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

class QMenu;
class VideoSurface;

// What the viewer can change of the channel playing beyond the channel
// itself: its audio and subtitle tracks, the picture's shape and
// deinterlacing (each kept per channel), and the stream information shown
// over the picture.
class PlayerControls : public QObject
{
    Q_OBJECT
public:
    // Shapes of the picture, as the menu offers them and as they are kept.
    static const QStringList &aspects();    // "auto", "16:9", "4:3", "fill"
    static const QStringList &deinterlacing(); // "auto", "on", "off"

    PlayerControls(VideoSurface *video, ChannelMemory *memory, QObject *parent = nullptr);

    // A channel started: its kept choices apply as its tracks appear.
    void channelStarted(const QByteArray &address);
    // The picture's menu (and the tracks key's): audio, subtitles, picture,
    // stream information.
    void fillMenu(QMenu &menu);

    void chooseTrack(const QString &type, int id);
    void toggleSubtitles();
    void setAspect(const QString &aspect);
    void setDeinterlacing(const QString &mode);
    QString aspect() const { return m_aspect; }
    QString deinterlacingMode() const { return m_deinterlace; }

    // The information over the picture, on or off; its text.
    void toggleStreamInfo();
    bool streamInfoShown() const { return m_infoShown; }
    QString streamInfo() const;
    // Told the text every second while it wants it (the playlists window
    // while open).
    void setStreamInfoSink(std::function<bool()> wanted, std::function<void(const QString &)> sink)
    {
        m_infoWanted = std::move(wanted);
        m_infoSink = std::move(sink);
    }

signals:
    void message(const QString &line);

private:
    void video_tracksChanged();
    void applyPicture();
    void infoTimer_timeout();

    VideoSurface *m_video;
    ChannelMemory *m_memory;
    QByteArray m_address;
    // Kept choices already applied for this opening of the channel.
    bool m_audioApplied = false;
    bool m_subtitleApplied = false;
    QString m_aspect = QStringLiteral("auto");
    QString m_deinterlace = QStringLiteral("auto");
    bool m_infoShown = false;
    QTimer m_infoTimer;
    std::function<bool()> m_infoWanted;
    std::function<void(const QString &)> m_infoSink;
};
