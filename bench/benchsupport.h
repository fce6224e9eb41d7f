#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// What every benchmark reports its figures with.
namespace benchsupport {

// The middle value (the mean of the two middle ones for an even count);
// NaN for none.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Resident memory of a process in MB (this one by default); NaN when it
// cannot be read. field "VmHWM:" gives the peak since the last resetPeakRss().
inline double rssMb(const QString &pid = QStringLiteral("self"), const QByteArray &field = "VmRSS:")
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return NAN;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return NAN;
}

inline double peakRssMb()
{
    return rssMb(QStringLiteral("self"), "VmHWM:");
}

// The peak starts again from what is resident now.
inline void resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Per-user folders in the temporary home (call before the application
// object exists), the working folder there with an empty catalogue, and
// offscreen windows unless a platform is asked for. False when the
// catalogue cannot be written.
inline bool useTemporaryHome(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(v, (home.path() + QLatin1Char('/') + QLatin1String(v)).toUtf8());
    QDir::setCurrent(home.path());
    QFile f(QStringLiteral("uninit.dll"));
    return f.open(QIODevice::WriteOnly) && f.write("\r\n") >= 0;
}

// Runs the event loop until pred() holds or timeoutMs passes; the longest
// gap between two ticks of a 1 ms timer is the longest the window did not
// respond (kept as the larger of it and *maxStallMs).
inline bool runUntil(const std::function<bool()> &pred, int timeoutMs, double *maxStallMs)
{
    QElapsedTimer total, gap;
    total.start();
    gap.start();
    double worst = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worst = std::max(worst, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    ticker.start(1);
    while (!pred() && total.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worst = std::max(worst, gap.nsecsElapsed() / 1e6);
    if (maxStallMs)
        *maxStallMs = std::max(*maxStallMs, worst);
    return pred();
}

// scripts/live_hls_server.py serving the channels made in root (by
// scripts/make_demo_channels.sh), in a process of its own, stopped with
// the object; its log is root/server.log and its catalogue
// root/catalogue.txt.
class LiveHlsServer
{
public:
    ~LiveHlsServer()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(3000)) {
                m_proc.kill();
                m_proc.waitForFinished(3000);
            }
        }
    }
    // False when it did not say its port within 20 s.
    bool start(const QString &script, const QString &root, const QStringList &options = {})
    {
        m_proc.setStandardErrorFile(root + QStringLiteral("/server.log"));
        m_proc.start(QStringLiteral("python3"), QStringList{script, QStringLiteral("--root"), root, QStringLiteral("--port"),
                                                             QStringLiteral("0"), QStringLiteral("--catalogue-out"),
                                                             root + QStringLiteral("/catalogue.txt")}
                                                     + options);
        QElapsedTimer t;
        t.start();
        QByteArray line;
        while (t.elapsed() < 20000 && m_proc.state() != QProcess::NotRunning && !line.endsWith('\n')) {
            m_proc.waitForReadyRead(100);
            line += m_proc.readLine();
        }
        return line.startsWith("PORT=");
    }

private:
    QProcess m_proc;
};

} // namespace benchsupport
