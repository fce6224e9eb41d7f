// Zap time: from handing the surface a new address to the first frame of
// that channel, against the same switch on a bare libmpv handle (the one
// place outside MpvPlayer that calls libmpv, since it is the reference).

#include "benchsupport.h"
#include "localstreams.h"
#include "platform/mpvplayer.h"
#include "video/videosurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::median;
using benchsupport::rssMb;

// Both zappers give up after this long without a first frame and return -1, which makes phase()
// fail.
constexpr int kFirstFrameTimeoutMs = 10000;
// Each channel plays a while before the next switch, as a viewer zapping.
constexpr int kDwellMs = 300;

// Keeps the Qt event loop running for at least ms milliseconds, so windows map and the surface's
// signals are delivered; each processEvents call handles events for at most 5 ms before the
// elapsed time is checked again.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Puts content in a 640x360 top-level window with no margins at horizontal offset x. It then pumps
// 300 ms so the window is shown before playback; the offsets 0 and 650 keep the two windows from
// overlapping.
std::unique_ptr<QWidget> videoWindow(QWidget *content, int x)
{
    auto w = std::make_unique<QWidget>();
    w->resize(640, 360);
    w->move(x, 0);
    auto *layout = new QVBoxLayout(w.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    w->show();
    pump(300);
    return w;
}

// The surface as the main window uses it: play(), the first frame back.
class SurfaceZapper
{
public:
    // The layout reparents m_surface to m_window, so the window owns it; settings are loaded only
    // after the window is shown.
    SurfaceZapper()
    {
        m_surface = new VideoSurface;
        m_window = videoWindow(m_surface, 0);
        m_surface->loadSettings(QStringLiteral(VISTREL_SOURCE_DIR "/assets/v.swf"));
    }
    // Milliseconds to the first frame, or -1.
    double zap(const QString &url)
    {
        QEventLoop loop;
        QElapsedTimer t;
        double ms = -1;
        // ms stays -1 unless firstFrameShown fires; playbackEnded or the timeout quit the loop
        // with -1 instead. The timer starts before play(), so the time includes the play() call
        // itself.
        auto c = QObject::connect(m_surface, &VideoSurface::firstFrameShown, [&] {
            ms = t.nsecsElapsed() / 1e6;
            loop.quit();
        });
        auto e = QObject::connect(m_surface, &VideoSurface::playbackEnded, [&] { loop.quit(); });
        QTimer::singleShot(kFirstFrameTimeoutMs, &loop, &QEventLoop::quit);
        t.start();
        m_surface->play(url);
        loop.exec();
        // Both lambdas capture locals by reference, so they must be disconnected before zap()
        // returns.
        QObject::disconnect(c);
        QObject::disconnect(e);
        return ms;
    }
    void stop() { m_surface->player()->stop(); }
    // The surface's current video output, which main hands to BareZapper so both sides draw with
    // the same output.
    QString videoOutput() const { return m_surface->player()->propertyString(QStringLiteral("current-vo")); }

private:
    VideoSurface *m_surface;
    std::unique_ptr<QWidget> m_window;
};

// The least a program could do: one handle, loadfile, block on its events.
class BareZapper
{
public:
    explicit BareZapper(const QString &vo)
    {
        m_host = new QWidget;
        // A native child window gives winId() a real X window for mpv's "wid" option, without
        // making the ancestors native too.
        m_host->setAttribute(Qt::WA_DontCreateNativeAncestors);
        m_host->setAttribute(Qt::WA_NativeWindow);
        m_window = videoWindow(m_host, 650);
        m_mpv = mpv_create();
        int64_t wid = int64_t(m_host->winId());
        mpv_set_option(m_mpv, "wid", MPV_FORMAT_INT64, &wid);
        const QByteArray voName = vo.toUtf8();
        // All options are set before mpv_initialize; "idle" keeps the handle alive between files.
        const char *options[][2] = { { "config", "no" },      { "load-scripts", "no" },
                                     { "ytdl", "no" },        { "input-default-bindings", "no" },
                                     { "osc", "no" },         { "force-window", "immediate" },
                                     { "idle", "yes" },       { "network-timeout", "7" },
                                     { "vo", voName.constData() } };
        for (const auto &o : options)
            mpv_set_option_string(m_mpv, o[0], o[1]);
        mpv_initialize(m_mpv);
    }
    ~BareZapper()
    {
        mpv_terminate_destroy(m_mpv);
    }
    double zap(const QString &url)
    {
        // Drains queued events with a zero timeout, so events left from the previous file cannot
        // end this zap.
        while (mpv_wait_event(m_mpv, 0)->event_id != MPV_EVENT_NONE) {
        }
        const QByteArray u = url.toUtf8();
        const char *args[] = { "loadfile", u.constData(), "replace", nullptr };
        QElapsedTimer t;
        t.start();
        mpv_command(m_mpv, args);
        // Events before START_FILE are ignored, so the END_FILE of the replaced channel is not
        // taken as a failure; PLAYBACK_RESTART after START_FILE counts as the first frame.
        bool started = false;
        while (t.elapsed() < kFirstFrameTimeoutMs) {
            // Waits at most 1 s per event so the timeout is rechecked; the total wait can
            // therefore overrun by up to a second.
            const mpv_event *e = mpv_wait_event(m_mpv, 1.0);
            if (e->event_id == MPV_EVENT_START_FILE)
                started = true;
            else if (e->event_id == MPV_EVENT_PLAYBACK_RESTART && started)
                return t.nsecsElapsed() / 1e6;
            else if (e->event_id == MPV_EVENT_END_FILE && started)
                return -1;
        }
        return -1;
    }
    void stop()
    {
        const char *args[] = { "stop", nullptr };
        mpv_command(m_mpv, args);
    }

private:
    QWidget *m_host;
    std::unique_ptr<QWidget> m_window;
    mpv_handle *m_mpv = nullptr;
};

// One uncounted start from stopped, then `count` counted switches.
template <typename Zapper>
bool phase(Zapper &z, const QString urls[2], int count, std::vector<double> &out)
{
    // The start from stopped is not counted. Counted zaps then alternate urls[1], urls[0], and so
    // on: with count 2 they play b, then a. A failure returns false at once, without stopping the
    // zapper.
    if (z.zap(urls[0]) < 0)
        return false;
    pump(kDwellMs);
    for (int i = 1; i <= count; ++i) {
        const double ms = z.zap(urls[i % 2]);
        if (ms < 0)
            return false;
        out.push_back(ms);
        pump(kDwellMs);
    }
    // Each phase ends stopped, so the next one also begins with an uncounted start from stopped.
    z.stop();
    pump(100);
    return true;
}

void report(const char *name, const std::vector<double> &v)
{
    // v must not be empty, since min_element and max_element are dereferenced.
    std::printf("%-8s n=%zu median=%.1f ms min=%.1f ms max=%.1f ms\n", name, v.size(), median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // libmpv requires LC_NUMERIC to be "C" for mpv_create, and QApplication may have changed it.
    std::setlocale(LC_NUMERIC, "C");
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "zap_bench needs an X display (DISPLAY, QT_QPA_PLATFORM=xcb)\n");
        return 2;
    }
    // At least 10 switches, 12 by default. perPhase rounds up: 12 gives 6, 13 gives 7, and two
    // rounds give 12 or 14 counted switches per side.
    const int switches = std::max(10, argc > 1 ? std::atoi(argv[1]) : 12);
    const int perPhase = (switches + 1) / 2;

    LocalStreams streams(QStringLiteral(VISTREL_SOURCE_DIR "/scripts/make_test_streams.sh"), 60);
    if (!streams.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(streams.error()));
        return 1;
    }
    const QString urls[2] = { streams.url(QStringLiteral("a/index.m3u8")), streams.url(QStringLiteral("b/index.m3u8")) };

    std::vector<double> surfaceMs, bareMs;
    SurfaceZapper surface;
    // Warm-up: first handle start, codec and font set-up.
    std::vector<double> warm;
    // The warm-up figures go into warm and are never reported.
    if (!phase(surface, urls, 2, warm))
        return std::fprintf(stderr, "surface: no first frame\n"), 1;

    // Memory of the program's player while it plays, before the reference
    // handle exists.
    surface.zap(urls[0]);
    // Plays for a second so the player's memory has grown before RSS is read.
    pump(1000);
    const double rss = rssMb();
    surface.stop();

    // If the surface reports no video output, the bare handle uses x11.
    BareZapper bare(surface.videoOutput().isEmpty() ? QStringLiteral("x11") : surface.videoOutput());
    if (!phase(bare, urls, 2, warm))
        return std::fprintf(stderr, "bare: no first frame\n"), 1;

    // Alternate phases so drift in machine load hits both sides alike.
    for (int round = 0; round < 2; ++round) {
        if (!phase(surface, urls, perPhase, surfaceMs))
            return std::fprintf(stderr, "surface: no first frame\n"), 1;
        if (!phase(bare, urls, perPhase, bareMs))
            return std::fprintf(stderr, "bare: no first frame\n"), 1;
    }

    std::printf("video output: %s; %d switches each between two local HLS channels\n",
                qPrintable(surface.videoOutput()), int(surfaceMs.size()));
    report("surface", surfaceMs);
    report("bare", bareMs);
    // A ratio above 1 means the surface takes longer to zap than the bare handle.
    std::printf("zap_ratio=%.3f\n", median(surfaceMs) / median(bareMs));
    std::printf("rss_mb=%.1f\n", rss);
    return 0;
}
