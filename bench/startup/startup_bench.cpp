// Start-up time: from starting the process to its main window being mapped
// and viewable, for the program and for a minimal Qt window in the same run
// (the ratio is what counts). Then the time to the first page of channels,
// from the program's own trace, and its resident memory once idle.

#include "benchsupport.h"
#include "xwindowfinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using benchsupport::median;
using benchsupport::rssMb;

constexpr int kWindowTimeoutMs = 15000;
constexpr int kFirstPageTimeoutMs = 15000;
// The update window hides itself two seconds after the first page; idle is
// after that.
constexpr int kIdleAfterFirstPageMs = 3000;
// What the program's own timers make it wait before the first page: one
// second to open the update window, one more before it fetches.
constexpr double kTimerFloorMs = 2000;

double nowMs()
{
    // The same clock the program's trace prints.
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Polls every 2 ms; a tree walk on a quiet X server takes well under that.
unsigned long waitForWindow(XWindowFinder &x, QProcess &p, const QString &title)
{
    if (!p.waitForStarted(kWindowTimeoutMs))
        return 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kWindowTimeoutMs && p.state() == QProcess::Running) {
        const auto found = x.find(p.processId(), title);
        if (!found.empty())
            return found.front();
        QThread::usleep(2000);
    }
    return 0;
}

void stop(XWindowFinder &x, QProcess &p, unsigned long window)
{
    if (window)
        x.requestClose(window);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

double traced(const QByteArray &stderrText, const char *what)
{
    for (const QByteArray &line : stderrText.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2 && parts[0] == what)
            return parts[1].toDouble();
    }
    return NAN;
}

struct ProgramRun
{
    double mappedMs = NAN;
    double firstPageMs = NAN;
    double idleRssMb = NAN;
};

ProgramRun runProgram(XWindowFinder &x, const QString &program, const QString &base)
{
    QTemporaryDir work;
    QFile::copy(QStringLiteral(VISTREL_SOURCE_DIR "/assets/progress_bar.gif"), work.filePath("progress_bar.gif"));
    QProcess p;
    p.setWorkingDirectory(work.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VISTREL_TRACE_STARTUP"), QStringLiteral("1"));
    p.setProcessEnvironment(env);

    ProgramRun r;
    const double t0 = nowMs();
    p.start(program, {QStringLiteral("--primary"), base, QStringLiteral("--fallback"), base, QStringLiteral("--key"),
                      QStringLiteral("BENCH")});
    const unsigned long w = waitForWindow(x, p, QStringLiteral("Vistrel"));
    if (!w) {
        std::fprintf(stderr, "program window never appeared\n");
        stop(x, p, 0);
        return r;
    }
    r.mappedMs = nowMs() - t0;

    QByteArray err;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kFirstPageTimeoutMs && std::isnan(traced(err, "first-page"))) {
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
    }
    const double firstPage = traced(err, "first-page");
    if (!std::isnan(firstPage)) {
        r.firstPageMs = firstPage - t0;
        QThread::msleep(kIdleAfterFirstPageMs);
        r.idleRssMb = rssMb(QString::number(p.processId()));
    } else {
        std::fprintf(stderr, "no \"first-page\" trace line: program built without the start-up trace?\n");
    }
    stop(x, p, w);
    return r;
}

double runReference(XWindowFinder &x)
{
    QProcess p;
    const double t0 = nowMs();
    p.start(QStringLiteral(REFERENCE_WINDOW));
    const unsigned long w = waitForWindow(x, p, QStringLiteral("Reference"));
    const double ms = w ? nowMs() - t0 : NAN;
    stop(x, p, w);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VISTREL_BINARY_DIR "/vistrel");

    XWindowFinder x;
    if (!x.isOpen()) {
        std::fprintf(stderr, "needs an X display (DISPLAY)\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString catalogue = dir.filePath(QStringLiteral("catalogue.txt"));
    {
        // Ten channels: more than one page.
        QFile f(catalogue);
        f.open(QIODevice::WriteOnly);
        QByteArrayList records;
        for (int i = 1; i <= 10; ++i)
            records << QByteArray("Channel ") + QByteArray::number(i) + ";Benchland`http://127.0.0.1:9/" +
                           QByteArray::number(i) + ".mp4``";
        f.write(records.join('}'));
    }
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral(VISTREL_SOURCE_DIR "/scripts/catalogue_server.py"),
                                              QStringLiteral("--port"), QStringLiteral("0"),
                                              QStringLiteral("--catalogue"), catalogue});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "catalogue server did not start\n");
        return 2;
    }
    const QByteArray portLine = server.readLine().trimmed();
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(portLine.mid(5));

    std::vector<double> programMapped, referenceMapped, firstPage, idleRss;
    // Alternate the two so drift in machine load hits both alike.
    for (int i = 0; i < runs; ++i) {
        referenceMapped.push_back(runReference(x));
        const ProgramRun r = runProgram(x, program, base);
        programMapped.push_back(r.mappedMs);
        firstPage.push_back(r.firstPageMs);
        idleRss.push_back(r.idleRssMb);
        std::printf("run %2d: reference %7.1f ms  program mapped %7.1f ms  first page %7.1f ms  idle rss %5.1f MB\n",
                    i + 1, referenceMapped.back(), r.mappedMs, r.firstPageMs, r.idleRssMb);
        std::fflush(stdout);
    }
    server.kill();
    server.waitForFinished(5000);

    auto valid = [](std::vector<double> v) {
        v.erase(std::remove_if(v.begin(), v.end(), [](double d) { return std::isnan(d); }), v.end());
        return v;
    };
    const double ref = median(valid(referenceMapped));
    const double mapped = median(valid(programMapped));
    const double page = median(valid(firstPage));
    const double rss = median(valid(idleRss));
    std::printf("median of %d runs: reference window %.1f ms, program window %.1f ms\n", runs, ref, mapped);
    std::printf("first page %.1f ms: %.1f ms over the %.0f ms the timers allow (includes the local fetch)\n", page,
                page - kTimerFloorMs, kTimerFloorMs);
    std::printf("startup_ratio=%.2f\n", mapped / ref);
    std::printf("first_page_ms=%.1f\n", page);
    std::printf("idle_rss_mb=%.1f\n", rss);
    return 0;
}
