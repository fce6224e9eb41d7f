#include "video/videosurface.h"

#include "platform/logging.h"
#include "platform/openfiles.h"
#include "video/playlistcheck.h"
#include "video/streamaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Fixed for every run: a player fed addresses from a downloaded catalogue
// must not read user config, run scripts or hooks, follow local entries of
// remote playlists, or react to keys and clicks on its window.
const MovieSettings::Option kFixedOptions[] = {
    { QStringLiteral("config"), QStringLiteral("no") },
    { QStringLiteral("load-scripts"), QStringLiteral("no") },
    { QStringLiteral("ytdl"), QStringLiteral("no") },
    { QStringLiteral("load-unsafe-playlists"), QStringLiteral("no") },
    { QStringLiteral("resume-playback"), QStringLiteral("no") },
    { QStringLiteral("sub-auto"), QStringLiteral("no") },
    // Subtitles over the picture: the black borders beside it are where the
    // channel banner, the status lines and the window's own controls go,
    // and a subtitle placed there is hidden by them.
    { QStringLiteral("sub-use-margins"), QStringLiteral("no") },
    { QStringLiteral("sub-ass-force-margins"), QStringLiteral("no") },
    { QStringLiteral("audio-file-auto"), QStringLiteral("no") },
    { QStringLiteral("input-default-bindings"), QStringLiteral("no") },
    { QStringLiteral("input-vo-keyboard"), QStringLiteral("no") },
    { QStringLiteral("input-cursor"), QStringLiteral("no") },
    { QStringLiteral("cursor-autohide"), QStringLiteral("no") },
    { QStringLiteral("osc"), QStringLiteral("no") },
    // Built-in scripts are loaded apart from load-scripts: a thread each
    // per player, none of them used.
    { QStringLiteral("load-stats-overlay"), QStringLiteral("no") },
    { QStringLiteral("load-osd-console"), QStringLiteral("no") },
    { QStringLiteral("load-auto-profiles"), QStringLiteral("no") },
    // Without a window of its own mpv draws no OSD, so the status lines
    // would be invisible, and after a failed load it would even close it.
    // "yes" opens it only once a file has loaded: too late for
    // "Connecting..." on the first channel.
    { QStringLiteral("force-window"), QStringLiteral("immediate") },
    { QStringLiteral("idle"), QStringLiteral("yes") },
    { QStringLiteral("keep-open"), QStringLiteral("no") },
    { QStringLiteral("keepaspect"), QStringLiteral("yes") },
    // We always embed into an X window; left alone, gpu probes Wayland first
    // and would open a window of its own under an XWayland session.
    { QStringLiteral("gpu-context"), QStringLiteral("x11egl") },
    { QStringLiteral("audio-client-name"), QStringLiteral("Vistrel") },
    // No screen saver or display blanking while a picture plays; mpv lets
    // them come back when nothing does.
    { QStringLiteral("stop-screensaver"), QStringLiteral("yes") },
};

// Overlays besides the status line (id 1).
constexpr int BannerOverlay = 2;
constexpr int NoteOverlay = 3;
// The mute mark, top left, for as long as the sound is off.
constexpr int MuteOverlay = 4;
// Where a programme from the archive is, top centre; its bar at the bottom.
constexpr int PositionOverlay = 5;
// Stream information, at the left.
constexpr int InfoOverlay = 6;
// The recording mark, top left under the mute mark.
constexpr int RecordOverlay = 7;
const char RecordMarkText[] = QT_TRANSLATE_NOOP("VideoSurface", "REC");
const char MuteMarkText[] = QT_TRANSLATE_NOOP("VideoSurface", "Muted");

// How long after a failure the log may still explain it.
constexpr int LateReasonMs = 2000;
// A prepared channel shown is brought to live within this, read up or not.
constexpr int CatchUpMs = 8000;
// How long a channel's distance from its newest data is watched for its lag.
constexpr int LagWindowMs = 12000;

const QStringList kLogLevels { QStringLiteral("fatal"), QStringLiteral("error"), QStringLiteral("warn"),
                               QStringLiteral("info"), QStringLiteral("v"), QStringLiteral("debug") };

// gpu refuses software OpenGL; letting mpv probe it and fall back to x11
// (vo=gpu,x11) left the X connection of the process broken under Xvfb once
// a second player started. So choose before starting: a render node means
// real hardware.
bool hasRenderNode()
{
    return !QDir(QStringLiteral("/dev/dri")).entryList({ QStringLiteral("renderD*") }, QDir::System).isEmpty();
}

QString resolveVideoOutput(const QString &vo)
{
    if (vo != QLatin1String("auto"))
        return vo;
    return hasRenderNode() ? QStringLiteral("gpu") : QStringLiteral("x11");
}

// Without a GPU there is nothing to decode on, and probing for it only
// prints the decoder libraries' complaints ("Failed to open VDPAU backend")
// at every channel. A method named outright is still tried.
QString resolveHardwareDecoding(const QString &hwdec)
{
    if (hwdec == QLatin1String("auto-safe") && !hasRenderNode())
        return QStringLiteral("no");
    return hwdec;
}

} // namespace

QString VideoSurface::connectingText()
{
    return tr("Connecting...");
}

QString VideoSurface::unavailableText()
{
    return tr("Channel unavailable");
}

QString VideoSurface::stoppedText()
{
    return tr("Stopped");
}

VideoSurface::VideoSurface(QWidget *parent)
    : QWidget(parent)
{
    // mpv draws into this X window; its ancestors stay alien so the main
    // window's other widgets keep their normal painting.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    connect(qApp, &QGuiApplication::aboutToQuit, this, &VideoSurface::application_aboutToQuit);
    m_bannerTimer = new QTimer(this);
    m_bannerTimer->setSingleShot(true);
    connect(m_bannerTimer, &QTimer::timeout, this, [this] {
        if (m_player)
            m_player->removeOverlay(BannerOverlay);
    });
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    connect(m_noteTimer, &QTimer::timeout, this, &VideoSurface::clearNote);
    m_bufferFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistrel/timeshift");
    m_bufferTimer = new QTimer(this);
    m_bufferTimer->setInterval(1000);
    connect(m_bufferTimer, &QTimer::timeout, this, &VideoSurface::bufferTimer_timeout);
    m_bufferTimer->start();
    m_logSink = new QObject(this);
    m_playlistCheck = new PlaylistCheck(this);
    connect(m_playlistCheck, &PlaylistCheck::tooLarge, this, &VideoSurface::playlistCheck_tooLarge);
}

void VideoSurface::playlistCheck_tooLarge(const QString &address)
{
    if (address != m_address || !m_player)
        return;
    m_player->stop();
    m_loggedReason = QStringLiteral("its playlist is larger than %1 MB").arg(PlaylistCheck::MaxPlaylistBytes / (1024 * 1024));
    qCWarning(lcPlayer).noquote() << "stopped:" << m_loggedReason;
    fail();
}

QString VideoSurface::reasonOf(const QString &logText)
{
    if (const int status = PreparedPlayers::httpStatus(logText))
        return QStringLiteral("HTTP %1").arg(status);
    static const struct { const char *says; const char *reason; } known[] = {
        {"Connection refused", "connection refused"},
        {"Connection reset", "connection reset"},
        {"Failed to resolve hostname", "server not found"},
        {"Name or service not known", "server not found"},
        {"No route to host", "no route to the server"},
        {"Network is unreachable", "network unreachable"},
        {"certificate", "certificate not accepted"},
    };
    for (const auto &k : known) {
        if (logText.contains(QLatin1String(k.says), Qt::CaseInsensitive))
            return QString::fromLatin1(k.reason);
    }
    return {};
}

void VideoSurface::showBanner(const QString &text, int ms)
{
    if (!m_player)
        return;
    // Bottom centre, on a translucent box so it reads over any picture.
    m_player->setOverlay(BannerOverlay, QByteArray("{\\an2\\fs36\\bord0\\shad0\\3c&H000000&\\4a&H60&\\1c&HFFFFFF&\\be1}") +
                                            MpvPlayer::assText(text));
    m_bannerTimer->start(ms);
}

void VideoSurface::showNote(const QString &text, int ms)
{
    if (!m_player)
        return;
    m_player->setOverlay(NoteOverlay, QByteArray("{\\an9\\fs44\\bord2\\1c&H80FF80&\\3c&H000000&}") + MpvPlayer::assText(text));
    if (ms > 0)
        m_noteTimer->start(ms);
    else
        m_noteTimer->stop();
}

void VideoSurface::clearNote()
{
    m_noteTimer->stop();
    if (m_player)
        m_player->removeOverlay(NoteOverlay);
}

double VideoSurface::streamPosition() const
{
    if (!m_player || !m_showing)
        return -1;
    bool ok = false;
    const double at = m_player->propertyString(QStringLiteral("time-pos")).toDouble(&ok);
    return ok ? at : -1;
}

bool VideoSurface::canSeekStream() const
{
    // Seekable only thanks to the cache is no seek into what was never read.
    return m_player && m_showing && m_player->propertyString(QStringLiteral("seekable")) == u"yes"
        && m_player->propertyString(QStringLiteral("partially-seekable")) != u"yes";
}

void VideoSurface::seekStream(double seconds)
{
    if (m_player)
        m_player->seek(seconds);
}

void VideoSurface::showPosition(const QString &text, double fraction, const QString &barText)
{
    m_positionOwned = true;
    m_positionText = text;
    if (!m_player)
        return;
    QByteArray events = QByteArray("{\\an8\\fs30\\bord2\\shad0\\1c&HFFFFFF&\\3c&H000000&}") + MpvPlayer::assText(text);
    if (fraction >= 0 && height() > 0) {
        // The overlay is 720 high and as wide as the picture's shape.
        //   12:34 / 1:00:00
        //   [##########-------------------]   10 % in from each side
        const int resX = 720 * width() / height();
        const int x0 = resX / 10, w = resX * 8 / 10, y = 670, h = 12;
        const int done = int(w * std::clamp(fraction, 0.0, 1.0));
        auto box = [&](int x, int width, const char *colour) {
            return QStringLiteral("\n{\\an7\\pos(%1,%2)\\p1\\bord0\\shad0\\1c&H%3&}m 0 0 l %4 0 %4 %5 0 %5{\\p0}")
                .arg(x).arg(y).arg(QLatin1String(colour)).arg(width).arg(h).toLatin1();
        };
        events += box(x0, w, "505050");
        if (done > 0)
            events += box(x0, done, "40C0FF");
        events += QStringLiteral("\n{\\an1\\pos(%1,%2)\\fs26\\bord2\\shad0\\1c&HFFFFFF&\\3c&H000000&}")
                      .arg(x0).arg(y - 6).toLatin1()
                  + MpvPlayer::assText(barText);
    }
    m_player->setOverlay(PositionOverlay, events);
}

void VideoSurface::clearPosition()
{
    m_positionOwned = false;
    m_positionText.clear();
    if (m_player)
        m_player->removeOverlay(PositionOverlay);
}

void VideoSurface::showInfo(const QString &text)
{
    m_infoText = text;
    if (!m_player)
        return;
    QByteArray events;
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString &line : lines) {
        if (!events.isEmpty())
            events += "\\N";
        events += MpvPlayer::assText(line);
        longest = std::max(longest, line.size());
    }
    // A dark box behind the lines, so they read over any picture: drawn
    // first, sized from the lines (22-pixel type in a 720-line overlay).
    const int width = int(longest) * 10 + 24;
    const int height = int(lines.size()) * 27 + 16;
    const QByteArray box = QStringLiteral("{\\an7\\pos(16,%1)\\bord0\\shad0\\1c&H101010&\\1a&H40&\\p1}m 0 0 l %2 0 %2 %3 0 %3{\\p0}")
                               .arg(360 - height / 2)
                               .arg(width)
                               .arg(height)
                               .toLatin1();
    m_player->setOverlay(InfoOverlay, box + "\n{\\an4\\pos(28,360)\\fs22\\bord1\\shad0\\1c&HFFFFFF&\\3c&H000000&}" + events);
}

void VideoSurface::clearInfo()
{
    m_infoText.clear();
    if (m_player)
        m_player->removeOverlay(InfoOverlay);
}

QList<tracklist::Track> VideoSurface::tracks() const
{
    if (!m_player)
        return {};
    return tracklist::parse(m_player->propertyString(QStringLiteral("track-list")).toUtf8());
}

void VideoSurface::selectTrack(const QString &type, int id)
{
    if (!m_player || (type != u"audio" && type != u"sub"))
        return;
    m_player->setProperty(type == u"audio" ? QStringLiteral("aid") : QStringLiteral("sid"),
                          id > 0 ? QString::number(id) : QStringLiteral("no"));
}

void VideoSurface::setPlayerProperty(const QString &name, const QString &value)
{
    if (m_player)
        m_player->setProperty(name, value);
}

QString VideoSurface::playerProperty(const QString &name) const
{
    return m_player ? m_player->propertyString(name) : QString();
}

void VideoSurface::setBackBuffer(int minutes, const QString &folder)
{
    m_buffer.setMinutes(minutes);
    m_bufferFolder = folder;
    if (m_buffer.enabled())
        QDir().mkpath(folder);
    // The shown player takes it from its next channel on.
    if (m_player) {
        for (const auto &o : m_buffer.playerOptions(folder))
            m_player->setProperty(o.first, o.second);
    }
}

bool VideoSurface::readCache()
{
    m_cache = {};
    if (!m_player || !m_showing)
        return false;
    bool ok = false;
    m_cache.position = m_player->propertyString(QStringLiteral("time-pos")).toDouble(&ok);
    if (!ok || !LiveBuffer::readCacheState(m_player->propertyString(QStringLiteral("demuxer-cache-state")).toUtf8(), &m_cache)) {
        m_cache = {};
        return false;
    }
    if (m_buffer.enabled() && !m_bufferFolder.isEmpty())
        m_cache.freeDisk = QStorageInfo(m_bufferFolder).bytesAvailable();
    if (!m_cache.valid())
        return false;
    // The first seconds of a channel loaded here, played untouched, are
    // where it plays live.
    if (m_liveLag < 0 && !m_catchUp.isValid())
        m_lagMeasured.start();
    if (m_lagMeasured.isValid()) {
        if (m_paused || m_lagMeasured.elapsed() > LagWindowMs) {
            m_lagMeasured.invalidate();
        } else {
            m_liveLag = std::max(m_liveLag, LiveBuffer::lagOf(m_cache));
            m_tunedLag = m_liveLag;
        }
    }
    m_cache.lag = std::max(0.0, m_liveLag);
    return true;
}

// The next channel's buffer on disk while the disk has room for it beyond
// the reserve, else in memory (and smaller).
void VideoSurface::placeBuffer()
{
    if (!m_buffer.enabled())
        return;
    const qint64 free = QStorageInfo(m_bufferFolder).bytesAvailable();
    const bool disk = free < 0 || free >= LiveBuffer::ReserveBytes + m_buffer.byteBound(0) / 8;
    m_buffer.setInMemory(!disk);
    m_player->setProperty(QStringLiteral("cache-on-disk"), disk ? QStringLiteral("yes") : QStringLiteral("no"));
    const QString bytes = QString::number(m_buffer.byteBound(0));
    m_player->setProperty(QStringLiteral("demuxer-max-bytes"), bytes);
    m_player->setProperty(QStringLiteral("demuxer-max-back-bytes"), bytes);
}

// The player's cache file keeps all it read, whatever it still holds: it
// is let go (the channel loaded again) when the disk nears full, and at
// live when it has grown past its bound many times over.
bool VideoSurface::checkBufferFile()
{
    if (!m_buffer.enabled() || m_buffer.inMemory() || !m_player || !m_showing)
        return false;
    const qint64 free = QStorageInfo(m_bufferFolder).bytesAvailable();
    if (free >= 0 && free < LiveBuffer::ReserveBytes) {
        const QString line = tr("The disk is full: the pause buffer is kept in memory");
        qCWarning(lcPlayer).noquote() << line;
        m_nextOptions = m_options;
        play(m_address);
        emit message(line);
        return true;
    }
    const qint64 bound = m_buffer.bound() > 0 ? m_buffer.bound() : m_buffer.byteBound(0);
    if (!m_paused && m_cache.valid() && LiveBuffer::isLive(m_cache)
        && openfiles::bytesUnder(m_bufferFolder) > LiveBuffer::FileGrowth * bound) {
        qCInfo(lcPlayer) << "pause buffer file begun anew";
        m_nextOptions = m_options;
        play(m_address);
        return true;
    }
    return false;
}

// Every second while a channel shows: the byte bound follows the channel's
// rate, and the picture says how far behind live it is.
void VideoSurface::bufferTimer_timeout()
{
    if (!m_buffer.enabled())
        return;
    const bool read = readCache();
    if (checkBufferFile() || !read)
        return;
    catchUpToLive();
    const LiveBuffer::Step step = m_buffer.update(m_cache);
    if (step.bound > 0) {
        m_player->setProperty(QStringLiteral("demuxer-max-back-bytes"), QString::number(step.bound));
        m_player->setProperty(QStringLiteral("demuxer-max-bytes"), QString::number(step.bound));
    }
    if (step.diskFull) {
        const QString line = tr("The disk is full: the pause buffer stops growing");
        qCWarning(lcPlayer).noquote() << line;
        emit message(line);
    }
    showLivePosition();
}

// A prepared channel waited paused and shows from where it stopped: once
// its player has read up to the newest data (the end did not move since
// the last reading), it goes to its live, as a channel tuned afresh plays.
void VideoSurface::catchUpToLive()
{
    if (!m_catchUp.isValid())
        return;
    const bool settled = m_lastEnd >= 0 && m_cache.end <= m_lastEnd;
    m_lastEnd = m_cache.end;
    if (!settled && m_catchUp.elapsed() < CatchUpMs)
        return;
    m_catchUp.invalidate();
    m_liveLag = m_tunedLag >= 0 ? m_tunedLag : 0.0;
    m_cache.lag = m_liveLag;
    if (!m_paused && LiveBuffer::behind(m_cache) >= LiveBuffer::LiveMarginSeconds) {
        const double target = LiveBuffer::liveTarget(m_cache);
        m_player->seek(target);
        m_cache.position = target;
    }
}

void VideoSurface::showLivePosition()
{
    if (m_positionOwned || !m_player)
        return;
    const bool bar = m_barShown.isValid() && m_barShown.elapsed() < 4000;
    if (!m_cache.valid() || (!m_paused && !bar && LiveBuffer::isLive(m_cache))) {
        if (!m_positionText.isEmpty()) {
            m_positionText.clear();
            m_player->removeOverlay(PositionOverlay);
        }
        return;
    }
    const double behind = LiveBuffer::behind(m_cache);
    const QString text = LiveBuffer::isLive(m_cache) ? tr("Live") : LiveBuffer::behindText(behind);
    const double span = m_cache.end - m_cache.start;
    const double fraction = bar && span > 0 ? (m_cache.position - m_cache.start) / span : -1;
    showPosition(text, fraction, tr("%1 kept").arg(LiveBuffer::clockText(span)));
    m_positionOwned = false; // the buffer's own line: an archive may take the place
}

void VideoSurface::seekLive(double seconds)
{
    if (!readCache())
        return;
    const double target = LiveBuffer::seekTarget(m_cache, seconds);
    if (target < 0)
        return;
    m_lagMeasured.invalidate();
    m_player->seek(target);
    m_cache.position = target;
    m_barShown.start();
    showLivePosition();
}

void VideoSurface::returnToLive()
{
    if (m_paused)
        setPaused(false);
    if (!readCache())
        return;
    m_catchUp.invalidate();
    m_lagMeasured.invalidate();
    const double target = LiveBuffer::liveTarget(m_cache);
    m_player->seek(target);
    m_cache.position = target;
    m_barShown.invalidate();
    showLivePosition();
}

void VideoSurface::setMuted(bool muted)
{
    m_muted = muted;
    m_soundSet = true;
    applySoundAndMarks();
    update();
}

void VideoSurface::setVolume(double volume)
{
    if (!(volume >= 0.0))
        volume = 0.0;
    m_volume = std::min(volume, 1.0);
    m_volumeSet = true;
    applySoundAndMarks();
}

double VideoSurface::volume() const
{
    if (m_volumeSet)
        return m_volume;
    // The settings file's volume until the viewer changes it.
    bool ok = false;
    const double v = m_settings.value(QStringLiteral("volume")).toDouble(&ok);
    return ok ? std::clamp(v / 100.0, 0.0, 1.0) : 1.0;
}

void VideoSurface::applySoundAndMarks()
{
    // Until the viewer changes them, the settings file's values stand.
    if (!m_player || !m_player->isRunning())
        return;
    if (m_muted)
        m_player->setOverlay(MuteOverlay, QByteArray("{\\an7\\fs30\\bord2\\1c&HFFFFFF&\\3c&H000000&}") +
                                              MpvPlayer::assText(tr(MuteMarkText)));
    else
        m_player->removeOverlay(MuteOverlay);
    if (m_recordingMark) {
        //   Muted        <- the mute mark, when on
        //   ● REC        red
        const int y = m_muted ? 46 : 8;
        m_player->setOverlay(RecordOverlay, QStringLiteral("{\\an7\\pos(14,%1)\\fs30\\bord2\\1c&H2020FF&\\3c&H000000&}").arg(y).toLatin1()
                                                + MpvPlayer::assText(QStringLiteral("\u25CF ") + tr(RecordMarkText)));
    } else {
        m_player->removeOverlay(RecordOverlay);
    }
    if (m_soundSet)
        m_player->setProperty(QStringLiteral("mute"), m_muted ? QStringLiteral("yes") : QStringLiteral("no"));
    if (m_volumeSet)
        m_player->setProperty(QStringLiteral("volume"), QString::number(qRound(m_volume * 100)));
}

void VideoSurface::setPaused(bool paused)
{
    if (!m_player || !m_player->isRunning() || m_address.isEmpty())
        return;
    m_paused = paused;
    m_player->setProperty(QStringLiteral("pause"), paused ? QStringLiteral("yes") : QStringLiteral("no"));
}

void VideoSurface::stopStream()
{
    if (!m_player)
        return;
    // Nothing plays: nothing is kept ready either.
    if (m_prepared)
        m_prepared->setWanted({});
    // Its end is not a failure: the entry is forgotten before it ends.
    m_entryId = -1;
    m_started = false;
    m_showing = false;
    m_paused = false;
    m_player->setProperty(QStringLiteral("pause"), QStringLiteral("no"));
    m_player->stop();
    m_playlistCheck->cancel();
    hidePicture();
    setStatus(stoppedText());
}

VideoSurface::~VideoSurface()
{
    // Before QWidget destroys the native windows mpv's windows hang from.
    releasePlayers();
}

void VideoSurface::releasePlayers()
{
    if (m_prepared)
        m_prepared->releaseAll();
    if (m_player)
        m_player->release();
}

void VideoSurface::hidePicture()
{
    if (m_window && m_window->isVisible()) {
        m_window->hide();
        update();
    }
}

// Over the surface's black while the player's window is hidden: the status
// and its reason, as the player's own text would look.
void VideoSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_window && m_window->isVisible())
        return;
    if (m_muted) {
        QFont mark = p.font();
        mark.setPixelSize(std::max(6, height() * 30 / 720));
        p.setFont(mark);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, tr(MuteMarkText));
    }
    if (m_status.isEmpty())
        return;
    QFont font = p.font();
    font.setPixelSize(std::max(8, height() * 48 / 720));
    QPainterPath path;
    const QFontMetrics big(font);
    QFont small = font;
    small.setPixelSize(std::max(6, height() * 28 / 720));
    const QFontMetrics smallMetrics(small);
    const int total = big.height() + (m_reason.isEmpty() ? 0 : smallMetrics.height());
    int y = (height() - total) / 2;
    path.addText((width() - big.horizontalAdvance(m_status)) / 2, y + big.ascent(), font, m_status);
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(path, QPen(Qt::black, 3));
    p.fillPath(path, Qt::white);
    if (!m_reason.isEmpty()) {
        y += big.height();
        p.setFont(small);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawText(QRect(0, y, width(), smallMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, m_reason);
    }
}

void VideoSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_window)
        m_window->setGeometry(rect());
    if (m_prepared)
        m_prepared->setGeometry(rect());
}

void VideoSurface::setPreparedLimit(int limit)
{
    limit = std::max(limit, 0);
    if (!m_prepared) {
        if (limit == 0)
            return;
        m_prepared = new PreparedPlayers(this, [this](QWidget *window) { return createPlayer(window); });
        connect(m_prepared, &PreparedPlayers::hostRefused, this,
                [this](const QString &, const QString &message) { emit preparingStopped(message); });
        for (auto it = m_hostLimits.cbegin(); it != m_hostLimits.cend(); ++it)
            m_prepared->setHostLimit(it.key(), it.value());
    }
    m_prepared->setLimit(limit);
}

void VideoSurface::setHostLimit(const QString &address, int n)
{
    const QString host = PreparedPlayers::hostOf(address);
    if (n < 0)
        m_hostLimits.remove(host);
    else
        m_hostLimits.insert(host, n);
    if (m_prepared)
        m_prepared->setHostLimit(host, n);
}

void VideoSurface::prepareChannels(const QList<PreparedPlayers::Stream> &wanted)
{
    // Only beside a shown picture: until then the shown channel has the
    // connection to itself.
    if (!m_prepared || !m_player || !m_player->isRunning())
        return;
    QList<PreparedPlayers::Stream> others;
    for (const auto &w : wanted) {
        if (w.address != m_address && StreamAddress::isPlayable(w.address))
            others.append(w);
    }
    m_prepared->setWanted(others);
}

QStringList VideoSurface::preparedAddresses() const
{
    return m_prepared ? m_prepared->readyAddresses() : QStringList();
}

// Reads the player settings now; the player itself starts with the first
// channel, so a program that has not played anything yet holds neither
// libmpv nor a video window (start-up time and idle memory).
void VideoSurface::loadSettings(const QString &path)
{
    m_settings = MovieSettings::load(path);
}

void VideoSurface::applyUserSettings(const QList<MovieSettings::Option> &options)
{
    for (const auto &[key, value] : options) {
        if (key == QLatin1String("vo") || !m_settings.set(key, value))
            continue;
        if (m_player)
            m_player->setProperty(key, key == QLatin1String("hwdec") ? resolveHardwareDecoding(value) : value);
    }
}

bool VideoSurface::playFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isAbsolute() || !file.isFile())
        return false;
    m_ownFile = file.absoluteFilePath();
    play(m_ownFile);
    return true;
}

void VideoSurface::setRecordingMark(bool on)
{
    if (m_recordingMark == on)
        return;
    m_recordingMark = on;
    applySoundAndMarks();
}

void VideoSurface::play(const QString &given)
{
    const QString value = StreamAddress::normalised(given);
    const PreparedPlayers::Stream before { m_address, m_options };
    const qint64 entryBefore = m_entryId;
    const bool showingBefore = m_showing;
    m_address = value;
    const MpvPlayer::FileOptions options = std::exchange(m_nextOptions, {});
    m_options = options;
    m_entryId = -1;
    m_started = false;
    m_showing = false;
    m_retried = false;
    m_loggedReason.clear();
    m_loadStarted.start();
    // A new channel: its own buffer, from nothing.
    m_buffer.reset();
    m_buffer.setInMemory(false);
    m_cache = {};
    m_liveLag = -1;
    m_lagMeasured.invalidate();
    m_catchUp.invalidate();
    m_lastEnd = -1;
    m_barShown.invalidate();
    if (!m_positionOwned && !m_positionText.isEmpty())
        clearPosition();
    if (m_prepared && m_player && m_player->isRunning() && value != before.address) {
        const PreparedPlayers::Taken taken = m_prepared->take(value, options);
        if (taken.player) {
            // Kept ready in memory: its buffer stays there.
            m_buffer.setInMemory(true);
            m_playlistCheck->check(value, options);
            showPrepared(taken, before, entryBefore, showingBefore);
            return;
        }
    }
    m_playlistCheck->cancel();
    const bool ownFile = !m_ownFile.isEmpty() && value == m_ownFile;
    if (!ensurePlayer() || !(StreamAddress::isPlayable(value) || ownFile)) {
        if (m_player)
            m_player->stop();
        fail();
        return;
    }
    // The old picture goes at once: a channel that takes long to answer
    // (or never does) must not sit under "Connecting..." as a frozen frame.
    // The player's window comes back with the new channel's first frame.
    hidePicture();
    setStatus(connectingText());
    if (m_paused) {
        m_paused = false;
        m_player->setProperty(QStringLiteral("pause"), QStringLiteral("no"));
    }
    placeBuffer();
    const qint64 id = m_player->load(value, options);
    if (id < 0) {
        // A refused load must not leave the previous channel playing on
        // under "Channel unavailable".
        m_player->stop();
        fail();
        return;
    }
    // mpv 0.33 and later return the entry id; 0 means take the next start.
    m_entryId = id;
    m_playlistCheck->check(value, options);
}

bool VideoSurface::ensurePlayer()
{
    if (m_player)
        return m_player->isRunning();
    // mpv can only draw into an X window; elsewhere (offscreen, Wayland
    // without XWayland) winId() is nothing it could use.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    m_player = new MpvPlayer(this);
    connectPlayer(m_player);
    // Its own window, hidden while a channel connects: the surface's black
    // and the status show instead of the last picture.
    m_window = PreparedPlayers::createWindow(this);
    // A player that failed to start is kept: one handle per surface, and
    // every later channel simply reports itself unavailable.
    const bool started = createPlayer(m_window, m_player) != nullptr;
    applySoundAndMarks();
    return started;
}

MpvPlayer *VideoSurface::createPlayer(QWidget *window, MpvPlayer *own)
{
    // The surface's own player is made by ensurePlayer; prepared ones here.
    MpvPlayer *player = own ? own : new MpvPlayer(this);
    player->setWindow(static_cast<qint64>(window->winId()));
    // The stream layer logs through whichever handle came first, so every
    // player's lines may speak of the shown channel.
    connect(player, &MpvPlayer::logMessage, m_logSink, [this](const QString &, const QString &, const QString &text) {
        const QString reason = reasonOf(text);
        if (reason.isEmpty())
            return;
        m_loggedReason = reason;
        // The stream layer's line may come just after the failure it explains.
        if (m_status == unavailableText() && m_reason.isEmpty() && m_failedAt.isValid() &&
            m_failedAt.elapsed() < LateReasonMs)
            setStatus(m_status, reason);
    });
    for (const auto &o : kFixedOptions)
        player->setOption(o.first, o.second);
    for (const auto &o : m_settings.options()) {
        if (o.first == QLatin1String("hwdec"))
            player->setOption(o.first, resolveHardwareDecoding(o.second));
        else if (o.first != QLatin1String("vo"))
            player->setOption(o.first, o.second);
    }
    if (m_vo.isEmpty()) {
        // The video output can be chosen per machine without editing the file.
        QString vo = qEnvironmentVariable("VISTREL_MPV_VO");
        if (!MovieSettings::isValid(QStringLiteral("vo"), vo))
            vo = m_settings.value(QStringLiteral("vo"));
        m_vo = resolveVideoOutput(vo);
    }
    player->setOption(QStringLiteral("vo"), m_vo);
    if (m_buffer.enabled())
        QDir().mkpath(m_bufferFolder);
    for (const auto &o : m_buffer.playerOptions(m_bufferFolder))
        player->setOption(o.first, o.second);
    const QString log = qEnvironmentVariable("VISTREL_MPV_LOG");
    if (kLogLevels.contains(log))
        player->setLogEcho(log.toLatin1());
    if (player->start())
        return player;
    if (!own)
        delete player;
    return nullptr;
}

void VideoSurface::connectPlayer(MpvPlayer *player)
{
    connect(player, &MpvPlayer::tracksChanged, this, &VideoSurface::tracksChanged);
    connect(player, &MpvPlayer::fileStarted, this, &VideoSurface::player_fileStarted);
    connect(player, &MpvPlayer::playbackRestarted, this, &VideoSurface::player_playbackRestarted);
    connect(player, &MpvPlayer::fileEnded, this, &VideoSurface::player_fileEnded);
    connect(player, &MpvPlayer::logMessage, this, &VideoSurface::player_logMessage);
}

// The prepared player becomes the shown one, the shown one a prepared one:
// its window goes up, its sound on, and its first frame is already there.
void VideoSurface::showPrepared(const PreparedPlayers::Taken &taken, const PreparedPlayers::Stream &before,
                                  qint64 entryBefore, bool showingBefore)
{
    MpvPlayer *old = m_player;
    QWidget *oldWindow = m_window;
    disconnect(old, nullptr, this, nullptr);
    m_bannerTimer->stop();
    m_noteTimer->stop();
    old->removeOverlay(BannerOverlay);
    old->removeOverlay(NoteOverlay);
    old->removeOverlay(MuteOverlay);
    old->removeOverlay(PositionOverlay);
    old->removeOverlay(InfoOverlay);
    old->removeOverlay(RecordOverlay);
    m_positionText.clear();
    old->clearOsdText();

    m_player = taken.player;
    m_window = taken.window;
    connectPlayer(m_player);
    if (m_window) {
        m_window->setGeometry(rect());
        m_window->show();
        m_window->raise();
    }
    m_prepared->adopt(old, oldWindow, before, entryBefore, showingBefore);
    m_prepared->makeShown(m_player);
    m_lagMeasured.invalidate();
    m_catchUp.start();
    m_paused = false;
    m_player->setProperty(QStringLiteral("pause"), QStringLiteral("no"));
    applySoundAndMarks();
    m_entryId = taken.entryId;
    m_started = true;
    m_showing = true;
    m_player->clearOsdText();
    m_reason.clear();
    if (!m_status.isEmpty()) {
        m_status.clear();
        emit statusChanged({});
    }
    // Raised after the caller has taken the change in, as a loaded
    // channel's would be.
    QMetaObject::invokeMethod(
        this,
        [this, id = m_entryId, player = m_player] {
            if (m_entryId != id || m_player != player || !m_showing)
                return;
            emit firstFrameShown(m_address);
        },
        Qt::QueuedConnection);
}

// The shown stream was refused while channels of its host were prepared:
// those are closed for the run and the stream is asked for once more alone.
bool VideoSurface::retryAlone()
{
    if (!m_prepared || m_retried || !m_player || !m_player->isRunning())
        return false;
    const QString host = PreparedPlayers::hostOf(m_address);
    // Only a server's own word for "too many connections" means room must
    // be made: a dead channel (refused connection, "not found", silence)
    // failed on its own and is not asked for twice.
    const int status = m_prepared->recentHttpStatus();
    if (!m_prepared->hasOpen(host) || !PreparedPlayers::isRefusal(status))
        return false;
    m_prepared->refuseHost(host, QStringLiteral("the server refused the shown channel while others were open"));
    m_retried = true;
    m_started = false;
    const qint64 id = m_player->load(m_address, m_options);
    if (id < 0)
        return false;
    m_entryId = id;
    return true;
}

void VideoSurface::player_logMessage(const QString &, const QString &, const QString &text)
{
    if (m_prepared)
        m_prepared->noteLogLine(text);
}

void VideoSurface::fail()
{
    hidePicture();
    m_entryId = -1;
    m_started = false;
    m_showing = false;
    QString reason = m_loggedReason;
    if (reason.isEmpty() && !StreamAddress::isPlayable(m_address))
        reason = QStringLiteral("not a network address");
    const int timeoutSeconds = m_settings.value(QStringLiteral("network-timeout")).toInt();
    if (reason.isEmpty() && timeoutSeconds > 0 && m_loadStarted.isValid() &&
        m_loadStarted.elapsed() >= timeoutSeconds * 1000 - 500)
        reason = QStringLiteral("no answer in %1 s").arg(timeoutSeconds);
    m_failedAt.start();
    setStatus(unavailableText(), reason);
    emit playbackEnded(m_address, true);
}

void VideoSurface::setStatus(const QString &text, const QString &detail)
{
    if (m_status == text && m_reason == detail)
        return;
    const bool changed = m_status != text;
    m_status = text;
    m_reason = detail;
    if (m_player) {
        if (text.isEmpty())
            m_player->clearOsdText();
        else
            m_player->showOsdText(text, detail);
    }
    update();
    if (changed)
        emit statusChanged(text);
}

void VideoSurface::player_fileStarted(qint64 entryId)
{
    if (m_entryId == 0 && !m_started)
        m_entryId = entryId;
    if (entryId == m_entryId && m_entryId > 0)
        m_started = true;
}

void VideoSurface::player_playbackRestarted()
{
    // Later restarts (seeks, stream discontinuities) are not a new picture.
    if (!m_started || m_showing)
        return;
    m_showing = true;
    if (m_window) {
        m_window->show();
        m_window->raise();
    }
    setStatus({});
    emit firstFrameShown(m_address);
}

void VideoSurface::player_fileEnded(qint64 entryId, MpvPlayer::EndReason reason, int, qint64 insertedId)
{
    if (entryId != m_entryId || m_entryId <= 0)
        return;
    switch (reason) {
    case MpvPlayer::EndReason::Redirect:
        // A playlist was opened; its first entry plays next.
        m_entryId = insertedId > 0 ? insertedId : -1;
        m_started = false;
        if (m_entryId < 0)
            fail();
        return;
    case MpvPlayer::EndReason::Stop:
    case MpvPlayer::EndReason::Quit:
        // Replaced by the next channel, or shutting down.
        return;
    case MpvPlayer::EndReason::Eof:
        if (m_showing) {
            // A live channel that stops is gone as far as the viewer sees.
            hidePicture();
            m_entryId = -1;
            m_started = false;
            m_showing = false;
            setStatus(unavailableText());
            emit playbackEnded(m_address, false);
            return;
        }
        fail();
        return;
    case MpvPlayer::EndReason::Error:
    case MpvPlayer::EndReason::Unknown:
        if (!m_showing && retryAlone())
            return;
        fail();
        return;
    }
}

void VideoSurface::application_aboutToQuit()
{
    // The main window may outlive the event loop; the players must not
    // outlive the X connection.
    releasePlayers();
}
