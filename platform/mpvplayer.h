#pragma once

#include <QObject>
#include <QList>
#include <QString>
#include <atomic>

struct mpv_handle;
struct mpv_event;

// The one place that talks to libmpv. Each instance owns one mpv handle
// from construction to release(); options go in before start(), everything
// after that is commands and properties. Events come back as Qt signals on
// the thread that owns the object.
// libmpv is loaded on first use, not linked: its ~190 dependencies would
// otherwise all be mapped before main(). Without it no handle is created
// and start() fails.
class MpvPlayer : public QObject
{
    Q_OBJECT

public:
    enum class EndReason { Eof, Stop, Quit, Error, Redirect, Unknown };
    Q_ENUM(EndReason)

    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    // Before start(): the native window mpv draws into, and plain options.
    bool setWindow(qint64 wid);
    bool setOption(const QString &name, const QString &value);
    // Before start(): the player's own messages down to this level ("warn",
    // "info", "v", ...) are also written through Qt's logging, where every
    // known secret is masked. mpv's own terminal output stays off: it would
    // write addresses with passwords straight to stderr.
    void setLogEcho(const QByteArray &level) { m_logEcho = level; }
    bool start();

    bool isValid() const { return m_handle != nullptr; }
    bool isRunning() const { return m_running; }

    // Handles created in this process so far; lets tests see that a
    // channel switch reuses the player.
    static int handlesCreated();

    // `loadfile <address> replace`; the address is passed as one argument,
    // never parsed as a command line. Returns the playlist entry id of the
    // new file (its start/end events carry it), 0 if mpv gave none, -1 on
    // failure.
    qint64 load(const QString &address);

    // Per-file settings a channel may bring (from a playlist): only these,
    // each set as its own value of mpv's structured per-file options, so no
    // text inside a value can name another option.
    struct FileOptions
    {
        QByteArray userAgent;
        QByteArray referrer;
        QList<QByteArray> headerFields; // "Name: value"
        bool isEmpty() const { return userAgent.isEmpty() && referrer.isEmpty() && headerFields.isEmpty(); }
        bool operator==(const FileOptions &) const = default;
    };
    qint64 load(const QString &address, const FileOptions &options);
    void stop();
    // To seconds from the start of the file playing.
    bool seek(double seconds);

    bool setProperty(const QString &name, const QString &value);
    QString propertyString(const QString &name) const;

    // One line of text in the middle of the video area until cleared.
    // detail: a second, smaller line under it (empty: none).
    bool showOsdText(const QString &text, const QString &detail = {});
    bool clearOsdText();
    // Overlays of their own (ids above 1 are the caller's): ASS events at a
    // height of 720, until replaced or removed.
    bool setOverlay(int id, const QByteArray &assEvents);
    bool removeOverlay(int id);
    // Text as ASS shows it literally (no override tags, no line breaks).
    static QByteArray assText(const QString &text);

    // Teardown in the only safe order; idempotent. Must run while the
    // window given to setWindow() still exists.
    void release();

signals:
    void fileStarted(qint64 entryId);
    void fileLoaded();
    // First frame after a load (or after a seek).
    void playbackRestarted();
    void fileEnded(qint64 entryId, MpvPlayer::EndReason reason, int error, qint64 insertedId);
    void idleChanged(bool idle);
    void videoOutputChanged(bool configured);
    // The stream's tracks changed (read "track-list").
    void tracksChanged();
    void logMessage(const QString &level, const QString &prefix, const QString &text);
    void shutdown();

private:
    // libmpv's entry points, resolved once per process; null if the
    // library is missing or of another major API version.
    struct Api;
    static const Api *api();

    static void wakeup(void *self);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(const mpv_event &event);

    const Api *m_api = nullptr;
    mpv_handle *m_handle = nullptr;
    bool m_running = false;
    QByteArray m_logEcho;
    // Coalesces wakeups so a burst of events posts one drain, not hundreds.
    std::atomic_bool m_drainPosted { false };
};
