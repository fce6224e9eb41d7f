// See CMakeLists.txt. Each measurement runs in a child process of its own,
// so each peak is that case's alone.
#include "app/settingsguard.h"
#include "benchsupport.h"
#include "video/videosurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <mpv/client.h>

#include <clocale>
#include <cstdio>

namespace {

// About 43 bytes a segment line pair, so the playlist file is some 43 MB.
constexpr int Segments = 1000000;
constexpr qint64 SettingsBytes = 92LL * 1024 * 1024;

// The playlist as the player got it before: libmpv alone, as the surface
// handed it every address.
int playBare(const QString &url, int seconds)
{
    // libmpv needs the C numeric locale before its handle is created.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *mpv = mpv_create();
    // Null video and audio outputs, so only loading and holding the playlist cost anything.
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "ao", "null");
    mpv_initialize(mpv);
    const QByteArray u = url.toUtf8();
    const char *cmd[] = {"loadfile", u.constData(), nullptr};
    mpv_command(mpv, cmd);
    QElapsedTimer t;
    t.start();
    // Events are waited for in steps of 0.2 s and dropped, so the loop checks the clock regularly
    // until the time is up.
    while (t.elapsed() < seconds * 1000)
        mpv_wait_event(mpv, 0.2);
    // Each case runs in a process of its own, so this peak is only this case's.
    std::printf("peak_mb=%.0f\n", benchsupport::peakRssMb());
    mpv_terminate_destroy(mpv);
    return 0;
}

int playSurface(int argc, char **argv, const QString &url, int seconds)
{
    QApplication app(argc, argv);
    // Set after QApplication, whose construction sets the locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    QWidget window;
    window.resize(640, 360);
    auto *layout = new QVBoxLayout(&window);
    auto *surface = new VideoSurface(&window);
    layout->addWidget(surface);
    window.show();
    surface->play(url);
    double stall = 0;
    // The predicate never holds, so the event loop runs for the full time; the stall figure is not
    // printed.
    benchsupport::runUntil([] { return false; }, seconds * 1000, &stall);
    std::printf("peak_mb=%.0f\nreason=%s\n", benchsupport::peakRssMb(), qPrintable(surface->failureReason()));
    return 0;
}

// The settings file as start-up read it before: QSettings, whole.
int readSettings(const QString &folder, bool guarded)
{
    QElapsedTimer t;
    t.start();
    // The timer starts before the guard, so whatever protect() costs counts towards the freeze.
    SettingsGuard guard;
    if (guarded)
        guard.protect(folder + QStringLiteral("/vistrel"));
    if (!guarded)
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    // One lookup, so the time includes loading the whole file.
    settings.value(QStringLiteral("player/hwdec"));
    std::printf("freeze_ms=%.0f\npeak_mb=%.0f\n", t.nsecsElapsed() / 1e6, benchsupport::peakRssMb());
    return 0;
}

// Runs this same program with args, waits without a time limit, and keeps each stdout line of the
// form key=value as a number; lines with no '=' or with '=' first are skipped, and text values
// such as reason become 0.
QMap<QString, double> child(const QStringList &args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    QMap<QString, double> out;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), line.mid(eq + 1).toDouble());
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Child modes need their arguments; with too few they fall through to the parent run, where
    // atoi("--bare") gives 0 and the time becomes the minimum of 5 s.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--bare") && argc > 3)
        return playBare(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    if (mode == QLatin1String("--surface") && argc > 3)
        return playSurface(argc, argv, QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    if ((mode == QLatin1String("--settings-read") || mode == QLatin1String("--settings-guarded")) && argc > 2)
        return readSettings(QString::fromLocal8Bit(argv[2]), mode == QLatin1String("--settings-guarded"));

    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 30;
    QTemporaryDir dir;

    // A live playlist of a million segments on a server of its own.
    {
        QFile f(dir.filePath(QStringLiteral("huge.m3u8")));
        f.open(QIODevice::WriteOnly);
        f.write("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n");
        for (int i = 0; i < Segments; ++i)
            f.write("#EXTINF:2.0,\nhttp://127.0.0.1:9/s" + QByteArray::number(i) + ".ts\n");
    }
    // Listening on port 0 lets the system pick a free port, which is then freed for the server to
    // bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                                             QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("--directory"),
                                             dir.path()});
    // A fixed pause is the only wait for the server to start listening.
    QThread::msleep(1500);
    const QString url = QStringLiteral("http://127.0.0.1:%1/huge.m3u8").arg(port);
    // Both children play the same address one after the other, the bare one first.
    const auto before = child({QStringLiteral("--bare"), url, QString::number(seconds)});
    const auto after = child({QStringLiteral("--surface"), url, QString::number(seconds)});
    server.kill();
    server.waitForFinished();
    std::printf("playlist_segments=%d\nplaylist_seconds=%d\n", Segments, seconds);
    std::printf("playlist_peak_mb_bare=%.0f\nplaylist_peak_mb_surface=%.0f\nplaylist_peak_ratio=%.3f\n",
                before.value(QStringLiteral("peak_mb")), after.value(QStringLiteral("peak_mb")),
                after.value(QStringLiteral("peak_mb")) / before.value(QStringLiteral("peak_mb")));

    // A 92 MB settings file.
    QDir().mkpath(dir.filePath(QStringLiteral("config/vistrel")));
    {
        QFile f(dir.filePath(QStringLiteral("config/vistrel/vistrel.conf")));
        f.open(QIODevice::WriteOnly);
        f.write("[player]\nhwdec=no\n[junk]\n");
        // Each line is about 90 bytes, so roughly a million keys fill the file to 92 MiB.
        for (qint64 i = 0; f.size() < SettingsBytes; ++i)
            f.write("key" + QByteArray::number(i) + "=" + QByteArray(80, 'x') + "\n");
    }
    const auto read = child({QStringLiteral("--settings-read"), dir.filePath(QStringLiteral("config"))});
    // Both modes read the same folder, so they are compared over the same file.
    const auto guarded = child({QStringLiteral("--settings-guarded"), dir.filePath(QStringLiteral("config"))});
    std::printf("settings_mb=%lld\n", SettingsBytes / (1024 * 1024));
    std::printf("settings_freeze_ms_read=%.0f\nsettings_freeze_ms_guarded=%.0f\n", read.value(QStringLiteral("freeze_ms")),
                guarded.value(QStringLiteral("freeze_ms")));
    // The freeze ratio's denominator is floored at 1 ms.
    std::printf("settings_peak_mb_read=%.0f\nsettings_peak_mb_guarded=%.0f\nsettings_freeze_ratio=%.4f\n",
                read.value(QStringLiteral("peak_mb")), guarded.value(QStringLiteral("peak_mb")),
                guarded.value(QStringLiteral("freeze_ms")) / std::max(1.0, read.value(QStringLiteral("freeze_ms"))));
    return 0;
}
