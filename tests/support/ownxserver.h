#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

// An X server of the test's own, on a display number it picks itself, for
// a test of the running binary to be run again in a child process with real
// X windows (this process's platform is fixed once it started). The child
// knows itself by isChild(). Xvfb here refuses to go without XInput, so the
// child takes the observer's other way out: a display that is gone by the
// time the observer starts (Qt itself already holds its connection), as
// under Wayland without XWayland.
class OwnXServer
{
public:
    OwnXServer()
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd: the server takes the first free number and says which.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000)) {
            m_error = QStringLiteral("Xvfb did not start");
            return;
        }
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < 10000 && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(100);
            out += m_server.readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok) {
            m_error = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return;
        }
        m_display = QStringLiteral(":%1").arg(n);
    }
    ~OwnXServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000)) {
                m_server.kill();
                m_server.waitForFinished(3000);
            }
        }
    }

    bool isReady() const { return !m_display.isEmpty(); }
    QString error() const { return m_error; }
    QString display() const { return m_display; }

    struct Run {
        int exitCode = -1;
        QString output;
    };
    // Runs the test named "Suite.Test" of this binary on this server, with
    // real X windows.
    Run runTest(const QString &name) const
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QString::fromLatin1(ChildMark), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
        Run r;
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished(3000);
            r.output = QStringLiteral("timed out\n");
        }
        r.output += QString::fromLocal8Bit(child.readAll());
        if (child.exitStatus() == QProcess::NormalExit)
            r.exitCode = child.exitCode();
        return r;
    }

    static bool isChild() { return qEnvironmentVariableIsSet(ChildMark); }
    // In the child: takes the display away from whatever connects next.
    static void dropDisplay() { qunsetenv("DISPLAY"); }

private:
    static constexpr const char *ChildMark = "VISTREL_OWN_X_CHILD";
    QProcess m_server;
    QString m_display;
    QString m_error;
};
