#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

class MprisRootAdaptor;
class MprisPlayerAdaptor;

// The player as desktop media controls see it: org.mpris.MediaPlayer2.vistrel
// on the session bus. The program tells it what plays; calls from the bus
// come back as requests, never as changes of state: the program answers a
// request by calling the matching setter, which publishes the new state.
class MprisService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ServiceName = "org.mpris.MediaPlayer2.vistrel";
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";

    struct Track
    {
        QByteArray address; // identifies the channel; never shown
        QString title;
        QString artFile; // absolute path of the logo file, empty when none
    };
    enum class Status { Playing, Paused, Stopped };
    // PlaybackStatus as the bus spells it.
    static QString statusName(Status status);

    explicit MprisService(QObject *parent = nullptr);
    ~MprisService() override;

    // Publishes the player on the session bus, or on bus. False when there
    // is no bus or another program holds the name; the program goes on
    // without it.
    bool start();
    bool start(const QDBusConnection &bus);
    bool isStarted() const { return m_started; }

    void setTrack(const Track &track);
    void clearTrack();
    void setPlaybackStatus(Status status);
    void setCanGoNext(bool can);
    void setCanGoPrevious(bool can);
    void setFullscreen(bool on);
    // 0..1, the player's own volume.
    void setVolume(double volume);

    // What the bus reads.
    bool hasTrack() const { return !m_metadata.isEmpty(); }
    QVariantMap metadata() const { return m_metadata; }
    Status playbackStatus() const { return m_status; }
    bool canGoNext() const { return m_canGoNext; }
    bool canGoPrevious() const { return m_canGoPrevious; }
    bool fullscreen() const { return m_fullscreen; }
    double volume() const { return m_volume; }

    // The track id published for a channel's address: a valid object path.
    static QString trackIdFor(const QByteArray &address);

signals:
    void raiseRequested();
    void quitRequested();
    void fullscreenRequested(bool on);
    void nextRequested();
    void previousRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    void volumeRequested(double volume);

private:
    friend class MprisRootAdaptor;
    friend class MprisPlayerAdaptor;

    // Bus calls, already decoded by the adaptors; arguments still unchecked.
    void busNext();
    void busPrevious();
    void busPlay();
    void busPause();
    void busPlayPause();
    void busStop();
    void busSetVolume(double volume);
    void busSetFullscreen(bool on);

    void publish(const char *interface, const QVariantMap &changed);

    QDBusConnection m_bus;
    bool m_started = false;
    QVariantMap m_metadata;
    Status m_status = Status::Stopped;
    bool m_canGoNext = false;
    bool m_canGoPrevious = false;
    bool m_fullscreen = false;
    double m_volume = 1.0;
};
