/*
 * Runs a shell script that writes test stream files into a temporary folder, then serves that
 * folder over HTTP from a python3 http.server child process bound to 127.0.0.1. The constructor
 * chains these steps, and m_ready records whether all of them worked, with m_error holding the
 * reason when one failed. The destructor stops the server child if it is still running.
 */
#include "localstreams.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

LocalStreams::LocalStreams(const QString &scriptPath, int seconds)
{
    // Short-circuit order matters: generation runs only in a valid folder, and serving starts only
    // after generation succeeded.
    m_ready = m_dir.isValid() && generate(scriptPath, seconds) && serve();
}

LocalStreams::~LocalStreams()
{
    if (m_server.state() != QProcess::NotRunning) {
        // Asks politely first and waits 3 s, then kills, so a stuck server cannot hang test
        // teardown.
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
}

QString LocalStreams::url(const QString &name) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name);
}

quint16 LocalStreams::freePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick an unused port, and 0 is returned when listening fails. The
    // probe closes when it goes out of scope, so the port is free again but not reserved.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString LocalStreams::deadUrl()
{
    return QStringLiteral("http://127.0.0.1:%1/a.mp4").arg(freePort());
}

bool LocalStreams::generate(const QString &scriptPath, int seconds)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/bin/sh"), { scriptPath, m_dir.path(), QString::number(seconds) });
    // Output is merged, so the error text includes the script's stderr; a 120 s timeout, a crash
    // or any nonzero exit counts as failure.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("stream generation failed: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool LocalStreams::serve()
{
    // The free port can be taken between probing and binding; try again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("python3"),
                       { QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(m_port),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                         m_dir.path() });
        if (!m_server.waitForStarted(5000)) {
            m_error = QStringLiteral("cannot start python3 -m http.server");
            return false;
        }
        QElapsedTimer t;
        t.start();
        // Polls a connection every ~20 ms for up to 10 s. If the child exits early, for example
        // because the port was taken meanwhile, the loop ends at once and the next attempt begins.
        while (t.elapsed() < 10000 && m_server.state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(200))
                return true;
            QThread::msleep(20);
        }
        m_server.kill();
        m_server.waitForFinished(3000);
    }
    m_error = QStringLiteral("HTTP server did not come up");
    return false;
}
