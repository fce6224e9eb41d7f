// One hidden recording beside a playing channel: a 3 Mbit/s live HLS
// channel from scripts/live_hls_server.py (a process of its own) plays in
// the video surface; the processor time and resident memory of this
// process are measured over equal windows while it only plays (before and
// after) and while the same channel is also recorded, as the program
// records: a Recordings object copying the stream on its worker thread.
//   DISPLAY=:N build/bench/recording/record_bench [window seconds]
//
//   play_cpu_percent=  (the reference: the channel playing alone)
//   record_cpu_percent=  record_rss_mb=  (added by the recording; goals
//   under 5 % of one core and under 60 MB)  record_cpu_ratio=  record_written_mb=
//   record_thread_cpu_percent=  (the recording's own threads alone: the
//   process-wide difference is within the player's own wobble)

#include "benchsupport.h"
#include "recording/recordings.h"
#include "video/videosurface.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <QHash>

namespace {

// Processor seconds of this process so far, every thread counted.
double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of each thread of this process, by thread id.
QHash<QString, double> threadSeconds()
{
    QHash<QString, double> out;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // Fields after the name in parentheses: utime and stime are the 14th and 15th.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            out.insert(tid, (fields[11].toDouble() + fields[12].toDouble()) / tick);
    }
    return out;
}

struct Window
{
    double cpuPercent = 0;
    double rssEndMb = 0;
};

// Runs the event loop for seconds and reports the processor share of it.
Window measure(int seconds)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer t;
    t.start();
    benchsupport::runUntil([&] { return t.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000, nullptr);
    return {100.0 * (cpuSeconds() - cpu0) / (t.nsecsElapsed() / 1e9), benchsupport::rssMb()};
}


} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "record_bench needs an X display (DISPLAY)\n");
        return 2;
    }
    QApplication app(argc, argv);
    const int window = argc > 1 ? std::max(5, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QTemporaryDir dir;
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("/bin/sh"), {QStringLiteral(VISTREL_SOURCE_DIR "/scripts/make_demo_channels.sh"), QStringLiteral("--bench"),
                                           dir.path()});
    if (!make.waitForFinished(180000) || make.exitCode() != 0) {
        std::fprintf(stderr, "making the channels failed: %s\n", make.readAll().constData());
        return 1;
    }
    benchsupport::LiveHlsServer server;
    if (!server.start(QStringLiteral(VISTREL_SOURCE_DIR "/scripts/live_hls_server.py"), dir.path())) {
        std::fprintf(stderr, "the stream server did not start\n");
        return 1;
    }
    QFile catalogue(dir.filePath(QStringLiteral("catalogue.txt")));
    catalogue.open(QIODevice::ReadOnly);
    const QRegularExpression url(QStringLiteral(R"(http://127\.0\.0\.1:\d+/[^\s`]+\.m3u8)"));
    const QString address = url.match(QString::fromUtf8(catalogue.readAll())).captured(0);
    if (address.isEmpty()) {
        std::fprintf(stderr, "no channel in the catalogue\n");
        return 1;
    }

    VideoSurface video;
    video.resize(640, 360);
    video.show();
    video.play(address);
    if (!benchsupport::runUntil([&] { return video.isShowingVideo(); }, 30000, nullptr)) {
        std::fprintf(stderr, "the channel did not play\n");
        return 1;
    }
    measure(5); // settled: caches filled, threads started

    const Window before = measure(window);

    RecordingStore store(dir.filePath(QStringLiteral("recordings.sqlite")));
    Recordings recordings(&store);
    recordings.setFolder(dir.filePath(QStringLiteral("videos")));
    recordings.setTargetLookup([&](const QByteArray &) -> std::optional<Recordings::Target> { return Recordings::Target{address, {}, {}, 0}; });
    QString why;
    const double rssBefore = benchsupport::rssMb();
    const QHash<QString, double> threadsBefore = threadSeconds();
    QElapsedTimer recorded;
    recorded.start();
    if (!recordings.recordNow("bench", QStringLiteral("Bench"), &why)) {
        std::fprintf(stderr, "recording did not start: %s\n", qPrintable(why));
        return 1;
    }
    const Window with = measure(window);
    // The recording's own threads (its worker and the network's) are the
    // ones that began with it: their time is the recording's alone.
    double ownSeconds = 0;
    const QHash<QString, double> threadsWith = threadSeconds();
    for (auto it = threadsWith.cbegin(); it != threadsWith.cend(); ++it) {
        if (!threadsBefore.contains(it.key()))
            ownSeconds += it.value();
    }
    const double ownPercent = 100.0 * ownSeconds / (recorded.nsecsElapsed() / 1e9);
    const double rssWith = benchsupport::rssMb();
    qint64 written = 0;
    for (const QFileInfo &f : QDir(dir.filePath(QStringLiteral("videos"))).entryInfoList(QDir::Files))
        written += f.size();
    recordings.stopChannel("bench");
    benchsupport::runUntil([&] { return recordings.activeCount() == 0; }, 10000, nullptr);
    const Window after = measure(window);

    const double reference = (before.cpuPercent + after.cpuPercent) / 2;
    std::printf("one 3 Mbit/s live HLS channel playing, %d s windows: %.1f %% / %.1f %% / %.1f %% of one core\n", window,
                before.cpuPercent, with.cpuPercent, after.cpuPercent);
    std::printf("play_cpu_percent=%.2f\n", reference);
    std::printf("record_cpu_percent=%.2f\n", with.cpuPercent - reference);
    std::printf("record_thread_cpu_percent=%.2f\n", ownPercent);
    std::printf("record_cpu_ratio=%.3f\n", reference > 0 ? with.cpuPercent / reference : NAN);
    std::printf("record_rss_mb=%.1f\n", rssWith - rssBefore);
    std::printf("record_written_mb=%.1f\n", written / 1e6);
    return written > 0 ? 0 : 1;
}
