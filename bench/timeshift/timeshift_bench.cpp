// The pause buffer's bound: a 3 Mbit/s live channel paused until the buffer
// holds its 30 minutes, served faster than real time by a process of its own
// (this program started with --serve). Reported: what the buffer's file
// takes on disk against the bytes received (the reference, same run), and
// how much resident memory grew meanwhile.
//   build/bench/timeshift/timeshift_bench    (needs an X display and ffmpeg)
//
//   timeshift_received_mb=  timeshift_disk_mb=  timeshift_disk_ratio=
//   timeshift_buffered_s=   timeshift_rss_growth_mb=  timeshift_fill_s=

#include "benchsupport.h"
#include "video/videosurface.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Minutes = 30;

// Serves the file looped without end (ffmpeg copies it, timestamps running
// on) to every client as fast as it reads; the bytes sent so far are kept
// in countFile.
int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString base = QString::fromLocal8Bit(argv[2]);
    const QString countFile = QString::fromLocal8Bit(argv[3]);
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    qint64 sent = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        auto *ffmpeg = new QProcess(s);
        ffmpeg->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, ffmpeg, base] {
            if (!s->readAll().contains("\r\n\r\n") || ffmpeg->state() != QProcess::NotRunning)
                return;
            s->write("HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\n\r\n");
            ffmpeg->start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-stream_loop"), QStringLiteral("-1"),
                                                     QStringLiteral("-i"), base, QStringLiteral("-c"), QStringLiteral("copy"),
                                                     QStringLiteral("-f"), QStringLiteral("mpegts"), QStringLiteral("pipe:1")});
        });
        // Only as fast as the player takes it: what is not yet sent stays in ffmpeg.
        auto pump = [s, ffmpeg, &sent] {
            while (s->bytesToWrite() < 1024 * 1024 && ffmpeg->bytesAvailable() > 0) {
                const QByteArray chunk = ffmpeg->read(256 * 1024);
                sent += chunk.size();
                s->write(chunk);
            }
        };
        QObject::connect(ffmpeg, &QProcess::readyReadStandardOutput, s, pump);
        QObject::connect(s, &QTcpSocket::bytesWritten, s, pump);
        QObject::connect(s, &QTcpSocket::disconnected, s, [s, ffmpeg] {
            ffmpeg->kill();
            s->deleteLater();
        });
    });
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] {
        QFile f(countFile + QStringLiteral(".part"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(sent));
        f.close();
        QFile::remove(countFile);
        QFile::rename(countFile + QStringLiteral(".part"), countFile);
    });
    counter.start(200);
    std::printf("%d\n", server.serverPort());
    std::fflush(stdout);
    return app.exec();
}

qint64 readCount(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toLongLong() : 0;
}

// What this process's open files under folder take on disk (the buffer's
// file is already unlinked, so only its descriptor finds it).
qint64 diskUsedUnder(const QString &folder)
{
    qint64 bytes = 0;
    const QString fds = QStringLiteral("/proc/self/fd/");
    // Every entry: a removed file's link still reads as a file.
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(fds + fd);
        char target[4096];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n <= 0 || !QFile::decodeName(QByteArray(target, n)).startsWith(folder))
            continue;
        struct stat st {};
        if (::stat(path.constData(), &st) == 0)
            bytes += qint64(st.st_blocks) * 512;
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && qstrcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    QTemporaryDir home;
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "timeshift_bench needs an X display (scripts/services.sh starts one)\n");
        return 1;
    }
    std::setlocale(LC_NUMERIC, "C");

    // One minute at 3 Mbit/s, looped by the server.
    const QString base = home.filePath(QStringLiteral("base.ts"));
    if (QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc=size=640x360:rate=25:duration=60"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"),
                           QStringLiteral("50"), QStringLiteral("-b:v"), QStringLiteral("2900k"), QStringLiteral("-minrate"),
                           QStringLiteral("2900k"), QStringLiteral("-maxrate"), QStringLiteral("2900k"), QStringLiteral("-bufsize"),
                           QStringLiteral("1000k"), QStringLiteral("-x264-params"), QStringLiteral("nal-hrd=cbr"), QStringLiteral("-c:a"),
                           QStringLiteral("aac"), QStringLiteral("-b:a"),
                           QStringLiteral("96k"), QStringLiteral("-f"), QStringLiteral("mpegts"), base})
        != 0) {
        std::fprintf(stderr, "ffmpeg could not make the channel\n");
        return 1;
    }
    const QString countFile = home.filePath(QStringLiteral("sent"));
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), base, countFile});
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000))
        return 1;
    const int port = server.readLine().trimmed().toInt();

    const QString folder = home.filePath(QStringLiteral("timeshift"));
    VideoSurface video;
    video.resize(320, 180);
    video.setBackBuffer(Minutes, folder);
    video.show();
    video.play(QStringLiteral("http://127.0.0.1:%1/live.ts").arg(port));
    if (!benchsupport::runUntil([&] { return video.isShowingVideo(); }, 20000, nullptr)) {
        std::fprintf(stderr, "the channel did not play\n");
        return 1;
    }
    benchsupport::runUntil([] { return false; }, 1000, nullptr);
    const double rssBefore = benchsupport::rssMb();
    video.setPaused(true);

    // Filled: nothing more read for three seconds.
    QElapsedTimer fill, still;
    fill.start();
    still.start();
    qint64 last = -1;
    benchsupport::runUntil([&] {
        const qint64 now = readCount(countFile);
        if (now != last) {
            last = now;
            still.restart();
        }
        return still.elapsed() > 3000;
    }, 600000, nullptr);
    const double fillSeconds = (fill.elapsed() - still.elapsed()) / 1000.0;
    benchsupport::runUntil([] { return false; }, 1500, nullptr); // the buffer's report of the end
    const double received = readCount(countFile) / 1e6;
    const double disk = diskUsedUnder(folder) / 1e6;
    const double rssAfter = benchsupport::rssMb();

    std::printf("timeshift_received_mb=%.1f\n", received);
    std::printf("timeshift_disk_mb=%.1f\n", disk);
    std::printf("timeshift_disk_ratio=%.3f\n", received > 0 ? disk / received : NAN);
    std::printf("timeshift_buffered_s=%.0f\n", video.bufferedSeconds());
    std::printf("timeshift_rss_growth_mb=%.1f\n", rssAfter - rssBefore);
    std::printf("timeshift_fill_s=%.1f\n", fillSeconds);
    server.kill();
    server.waitForFinished(3000);
    return 0;
}
