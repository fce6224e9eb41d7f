// Channel change to picture on screen, through the real main window, on
// eight live channels from a local server slowed down to what a distant
// IPTV server gives (100 ms a request, 10 Mbit/s a connection). The time
// runs from the change call to the new channel's colour read back from the
// X screen, so whatever the program does in between counts, and nothing it
// merely reports.
//
// Two kinds of change: cold (a channel two or more rows away) and
// neighbour (next or previous after the channel played 3 s, when a prepared
// neighbour would be ready), taking turns. Each pass runs in a process of
// its own, so that what one leaves in the heap does not count in the other:
// the program as it ships, then with "player/preparedChannels" = 0 and the
// same cold changes only (the neighbour ones would not fit in three
// minutes).
//
//   DISPLAY=:N build/bench/zap/zap_screen_bench [changes]

#include "benchsupport.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "update/updatewindow.h"
#include "platform/messagebox.h"
#include "video/videosurface.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>
#include <sys/resource.h>

namespace {

using benchsupport::median;
using benchsupport::rssMb;

constexpr int kDelayMs = 100;
constexpr int kRateKbit = 10000;
constexpr int kChangeTimeoutMs = 15000;
// Every change comes after the channel played this long, cold ones too:
// here a channel that played 1 s gave way about 150 ms sooner than one that
// played 3 s, which would have passed for a gain of the neighbours.
constexpr int kPlayBeforeChangeMs = 3000;
constexpr int kCpuWindowMs = 5000;
constexpr int kSampleEveryMs = 5;
// Per colour component; the bench channels differ by 128 or more.
constexpr int kTolerance = 60;
constexpr int kPassTimeoutMs = 170000;

// CPU time of every thread of the process (the players' decoders included).
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The event loop runs (the window and the players' events go on) without
// spinning: a spinning wait would take the CPU the players need.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < timeoutMs)
        runFor(kSampleEveryMs);
    return pred();
}

bool near(QRgb c, QRgb want)
{
    return std::abs(qRed(c) - qRed(want)) <= kTolerance && std::abs(qGreen(c) - qGreen(want)) <= kTolerance
        && std::abs(qBlue(c) - qBlue(want)) <= kTolerance;
}

// Reads a few pixels of the screen every 5 ms on a thread and connection of
// its own (GetImage on the root window: what is really shown, whichever
// window of whichever player shows it), and notes when all of them first
// show the colour it was armed with.
class ScreenSampler
{
public:
    ScreenSampler()
    {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return;
        m_root = it.data->root;
        m_screen = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
    }
    ~ScreenSampler()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_c);
    }
    bool isOpen() const { return m_root != 0; }

    // Points in screen coordinates; starts the thread.
    void start(const std::vector<QPoint> &points)
    {
        for (const QPoint &p : points)
            m_points.push_back(QPoint(std::clamp(p.x(), 1, m_screen.width() - 2), std::clamp(p.y(), 1, m_screen.height() - 2)));
        m_thread = std::thread([this] { run(); });
    }
    void arm(QRgb colour)
    {
        m_seenNs = -1;
        m_colour = colour;
        m_start = now();
        m_armed = true;
    }
    // Milliseconds from arm() to the colour on screen; -1 until then.
    double seenMs() const
    {
        const qint64 ns = m_seenNs;
        return ns < 0 ? -1 : ns / 1e6;
    }
    void disarm() { m_armed = false; }
    // The mean colour of every point now (a failed read gives black).
    std::vector<QRgb> read()
    {
        std::vector<QRgb> out;
        std::vector<xcb_get_image_cookie_t> cookies;
        for (const QPoint &p : m_points)
            cookies.push_back(xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(p.x() - 1), int16_t(p.y() - 1), 3, 3, ~0u));
        for (xcb_get_image_cookie_t cookie : cookies) {
            xcb_get_image_reply_t *r = xcb_get_image_reply(m_c, cookie, nullptr);
            QRgb mean = qRgb(0, 0, 0);
            // A 24-bit screen keeps a pixel in 32 bits, blue in the lowest byte.
            if (r && r->depth == 24 && xcb_get_image_data_length(r) == 3 * 3 * 4) {
                const uint8_t *d = xcb_get_image_data(r);
                int red = 0, green = 0, blue = 0;
                for (int i = 0; i < 9; ++i)
                    blue += d[4 * i], green += d[4 * i + 1], red += d[4 * i + 2];
                mean = qRgb(red / 9, green / 9, blue / 9);
            }
            std::free(r);
            out.push_back(mean);
        }
        return out;
    }

private:
    static qint64 now() { return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1); }
    void run()
    {
        while (!m_stop) {
            if (m_armed) {
                const QRgb want = m_colour;
                const qint64 started = m_start;
                const std::vector<QRgb> seen = read();
                if (std::all_of(seen.begin(), seen.end(), [&](QRgb c) { return near(c, want); })) {
                    m_seenNs = now() - started;
                    m_armed = false;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kSampleEveryMs));
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    QSize m_screen;
    std::vector<QPoint> m_points;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<QRgb> m_colour{0};
    std::atomic<qint64> m_start{0};
    std::atomic<qint64> m_seenNs{-1};
};

QString hex(QRgb c)
{
    return QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// --- one pass, in a process of its own ------------------------------------

class Pass
{
public:
    Pass(MainWindow *form, ScreenSampler &sampler, std::vector<QRgb> colours)
        : m_form(form)
        , m_sampler(sampler)
        , m_colours(std::move(colours))
    {
    }

    // Milliseconds from call() to the row's colour on screen, or -1.
    double change(int row, const std::function<void()> &call)
    {
        m_sampler.arm(m_colours[size_t(row)]);
        call();
        runUntil([&] { return m_sampler.seenMs() >= 0; }, kChangeTimeoutMs);
        const double ms = m_sampler.seenMs();
        if (ms < 0) {
            m_sampler.disarm();
            QString shown;
            for (QRgb c : m_sampler.read())
                shown += QLatin1Char(' ') + hex(c);
            std::fprintf(stderr, "zap_screen_bench: row %d (%s) not on screen after %d ms; the screen shows%s\n", row,
                         qPrintable(hex(m_colours[size_t(row)])), kChangeTimeoutMs, qPrintable(shown));
            ++failures;
        }
        m_current = row;
        return ms;
    }
    double toRow(int row)
    {
        return change(row, [&] { m_form->zapToRow(row); });
    }
    double by(int steps)
    {
        const int n = int(m_colours.size());
        return change(((m_current + steps) % n + n) % n, [&] { m_form->zapBy(steps); });
    }
    int current() const { return m_current; }

    int failures = 0;

private:
    MainWindow *m_form;
    ScreenSampler &m_sampler;
    std::vector<QRgb> m_colours;
    int m_current = -1;
};

QString list(const std::vector<double> &v)
{
    QStringList parts;
    for (double ms : v)
        parts << QString::number(ms, 'f', 0);
    return parts.join(QLatin1Char(','));
}

// Prints cold_ms, neighbour_ms, cpu_percent, rss_mb and the like on stdout.
// Without preparation only the cold changes are made, to the same rows.
int runPass(int argc, char **argv, bool prepared, const QString &root, int changes)
{
    // Settings, data and caches of the pass's own; the sound configuration
    // the sound server's start wrote is carried over.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QString oldConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(v, home.filePath(QLatin1String(v)).toUtf8());
    QDir().mkpath(home.filePath(QStringLiteral("XDG_CONFIG_HOME/alsa")));
    if (!oldConfig.isEmpty())
        QFile::copy(oldConfig + QStringLiteral("/alsa/asoundrc"), home.filePath(QStringLiteral("XDG_CONFIG_HOME/alsa/asoundrc")));

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel"));
    std::setlocale(LC_NUMERIC, "C");
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "zap_screen_bench needs an X display (DISPLAY, QT_QPA_PLATFORM=xcb)\n");
        return 2;
    }
    QTimer::singleShot(kPassTimeoutMs, [] {
        std::fprintf(stderr, "zap_screen_bench: pass took too long\n");
        std::_Exit(1);
    });

    {
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        settings.setValue(QStringLiteral("player/resumeLastChannel"), false);
        // The program's own default stands for "on".
        if (!prepared)
            settings.setValue(QStringLiteral("player/preparedChannels"), 0);
        settings.sync();
    }

    // The channels' colours by id (the first folder of each address).
    std::map<QByteArray, QRgb> colourOf;
    {
        QFile f(root + QStringLiteral("/channels.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return std::fprintf(stderr, "no channels.tsv\n"), 1;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() >= 5)
                colourOf[parts[0]] = 0xFF000000u | parts[4].toUInt(nullptr, 16);
        }
    }
    const QString work = home.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    QDir::setCurrent(work);
    QFile::remove(QStringLiteral("uninit.dll"));
    if (!QFile::copy(root + QStringLiteral("/catalogue.txt"), QStringLiteral("uninit.dll")))
        return std::fprintf(stderr, "no catalogue\n"), 1;
    QFile::copy(QStringLiteral(VISTREL_SOURCE_DIR "/assets/progress_bar.gif"), QStringLiteral("progress_bar.gif"));
    MessageBox::setHandler([](const MessageBox::Message &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });

    Application application(AppSettings{}, nullptr);
    application.start();
    MainWindow *form = application.mainWindow();
    const int expected = int(colourOf.size());
    // No catalogue server: the list comes with the window.
    if (!runUntil([&] { return form->channels().viewCount == expected; }, 20000))
        return std::fprintf(stderr, "the list of %d channels was not shown (%d rows)\n", expected, form->channels().viewCount), 1;
    if (!runUntil([&] { return form->windowHandle() && form->windowHandle()->isExposed(); }, 5000))
        return std::fprintf(stderr, "the main window was not shown\n"), 1;
    form->raise();
    form->activateWindow();
    runFor(500);

    std::vector<QRgb> colours;
    for (int row = 0; row < form->channels().viewCount; ++row) {
        const QByteArray id = QUrl(QString::fromUtf8(form->channels().viewTable[size_t(row)].address)).path().section(QLatin1Char('/'), 1, 1).toUtf8();
        if (!colourOf.count(id))
            return std::fprintf(stderr, "row %d is no bench channel\n", row), 1;
        colours.push_back(colourOf[id]);
    }
    const int n = int(colours.size());
    if (n < 6)
        return std::fprintf(stderr, "cold changes need six channels or more\n"), 1;

    // The middle of the picture at any aspect of the surface: clear of the
    // title at the top, the noise band and the channel's banner at the
    // bottom.
    ScreenSampler sampler;
    if (!sampler.isOpen())
        return std::fprintf(stderr, "no X connection for reading the screen\n"), 1;
    const QWidget *video = form->videoSurface();
    static const std::pair<double, double> fractions[] = {{0.5, 0.45}, {0.35, 0.35}, {0.65, 0.35}, {0.35, 0.58}, {0.65, 0.58}};
    std::vector<QPoint> points;
    for (const auto &[fx, fy] : fractions)
        points.push_back(video->mapToGlobal(QPoint(int(fx * video->width()), int(fy * video->height()))));
    sampler.start(points);

    Pass pass(form, sampler, colours);
    // Warm-up: the first player, decoders and sound start.
    if (pass.toRow(0) < 0)
        return std::fprintf(stderr, "the first channel did not show\n"), 1;
    runFor(kPlayBeforeChangeMs);
    pass.failures = 0;

    std::vector<double> cold, neighbour, next, previous;
    int row = 0;
    for (int i = 0; i < changes; ++i) {
        // Three to five rows on from where the neighbour change took or
        // would have taken the list: two or more rows away either way.
        row = (row + 3 + i % 3) % n;
        const double c = pass.toRow(row);
        if (c >= 0)
            cold.push_back(c);
        runFor(kPlayBeforeChangeMs);
        const int step = i % 2 ? -1 : 1;
        row = (row + step + n) % n;
        if (prepared) {
            const double b = pass.by(step);
            if (b >= 0) {
                neighbour.push_back(b);
                (step > 0 ? next : previous).push_back(b);
            }
            runFor(kPlayBeforeChangeMs);
        }
        if (pass.failures > 2)
            return std::fprintf(stderr, "zap_screen_bench: too many changes did not show\n"), 1;
    }

    // Cost while one channel has played a while (its neighbours would be
    // prepared by now).
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(kCpuWindowMs);
    const double cpu = 100.0 * (cpuSeconds() - cpuBefore) / (wall.nsecsElapsed() / 1e9);
    const double rss = rssMb();

    std::printf("cold_ms=%.1f\n", median(cold));
    std::printf("neighbour_ms=%.1f\n", median(neighbour));
    std::printf("next_ms=%.1f\nprevious_ms=%.1f\n", median(next), median(previous));
    std::printf("cold_n=%zu\nneighbour_n=%zu\nfailures=%d\n", cold.size(), neighbour.size(), pass.failures);
    std::printf("cold_list=%s\nneighbour_list=%s\n", qPrintable(list(cold)), qPrintable(list(neighbour)));
    std::printf("cpu_percent=%.1f\nrss_mb=%.1f\n", cpu, rss);
    std::printf("video_output=%s\n", form->videoSurface()->player()
                                          ? qPrintable(form->videoSurface()->player()->propertyString(QStringLiteral("current-vo")))
                                          : "none");
    std::fflush(stdout);
    return 0;
}

// --- the whole run: channels, server, two passes -----------------------------

using Figures = std::map<QByteArray, QByteArray>;

bool runChild(const QStringList &args, Figures &out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(kPassTimeoutMs + 10000)) {
        child.kill();
        child.waitForFinished(3000);
        return false;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1).trimmed();
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}


double number(const Figures &f, const char *name)
{
    const auto it = f.find(name);
    bool ok = false;
    const double v = it == f.end() ? 0 : it->second.toDouble(&ok);
    return ok ? v : -1;
}

int runAll(int changes)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "zap_screen_bench needs an X display (DISPLAY)\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("/bin/sh"), {QStringLiteral(VISTREL_SOURCE_DIR "/scripts/make_demo_channels.sh"),
                                           QStringLiteral("--bench"), dir.path()});
    if (!make.waitForFinished(180000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
        std::fprintf(stderr, "making the channels failed: %s\n", make.readAll().constData());
        return 1;
    }
    benchsupport::LiveHlsServer server;
    if (!server.start(QStringLiteral(VISTREL_SOURCE_DIR "/scripts/live_hls_server.py"), dir.path(),
                      {QStringLiteral("--delay-ms"), QString::number(kDelayMs), QStringLiteral("--rate-kbit"),
                       QString::number(kRateKbit)})) {
        std::fprintf(stderr, "the stream server did not start, see its log:\n");
        QFile log(dir.filePath(QStringLiteral("server.log")));
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s\n", log.readAll().right(2000).constData());
        return 1;
    }

    Figures on, off;
    const QStringList common = {QStringLiteral("--root"), dir.path(), QStringLiteral("--changes"), QString::number(changes)};
    if (!runChild(QStringList{QStringLiteral("--pass"), QStringLiteral("on")} + common, on))
        return std::fprintf(stderr, "the pass with prepared channels failed\n"), 1;
    if (!runChild(QStringList{QStringLiteral("--pass"), QStringLiteral("off")} + common, off))
        return std::fprintf(stderr, "the pass without prepared channels failed\n"), 1;

    std::printf("8 live channels, %d ms a request, %d kbit/s a connection, 3 Mbit/s each; video output %s\n", kDelayMs,
                kRateKbit, on["video_output"].constData());
    for (Figures *f : {&on, &off}) {
        std::printf("%s: cold [%s] ms; neighbour [%s] ms; %.1f %% CPU, %.1f MB; %s changes not shown\n",
                    f == &on ? "prepared on " : "prepared off", (*f)["cold_list"].constData(),
                    (*f)["neighbour_list"].constData(), number(*f, "cpu_percent"), number(*f, "rss_mb"),
                    (*f)["failures"].constData());
    }
    const double cold = number(on, "cold_ms");
    const double prepared = number(on, "neighbour_ms");
    std::printf("zap_cold_ms=%.1f\n", cold);
    std::printf("zap_prepared_ms=%.1f\n", prepared);
    std::printf("zap_prepared_ratio=%.3f\n", cold > 0 ? prepared / cold : -1.0);
    std::printf("zap_prepared_next_ms=%.1f\n", number(on, "next_ms"));
    std::printf("zap_prepared_previous_ms=%.1f\n", number(on, "previous_ms"));
    std::printf("zap_cold_ms_unprepared_run=%.1f\n", number(off, "cold_ms"));
    std::printf("prepared_rss_mb=%.1f\n", number(on, "rss_mb") - number(off, "rss_mb"));
    std::printf("prepared_cpu_percent=%.1f\n", number(on, "cpu_percent") - number(off, "cpu_percent"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A pass: zap_screen_bench --pass on|off --root DIR --changes N
    if (argc == 7 && qstrcmp(argv[1], "--pass") == 0) {
        const bool prepared = qstrcmp(argv[2], "on") == 0;
        const QString root = QString::fromLocal8Bit(argv[4]);
        const int changes = std::clamp(std::atoi(argv[6]), 1, 100);
        int qtArgc = 1;
        return runPass(qtArgc, argv, prepared, root, changes);
    }
    QCoreApplication app(argc, argv);
    const int changes = std::clamp(argc > 1 ? std::atoi(argv[1]) : 12, 12, 100);
    return runAll(changes);
}
