#pragma once

// The real program as a separate process, the way a desktop starts it: its
// own working folder, an environment built from scratch for each case.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace startup {

inline QString programPath()
{
    return QStringLiteral(VISTREL_BINARY_DIR) + QStringLiteral("/vistrel");
}

// The test's environment without anything that picks a display, a server
// or a session; each case adds what it means to test.
inline QProcessEnvironment bareEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM",
                             "VISTREL_PRIMARY", "VISTREL_FALLBACK", "VISTREL_KEY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A working folder as the launcher prepares it: catalogue and the update
// window's progress picture (without it the update window shows a message).
inline void prepareFolder(const QString &folder, const QByteArray &catalogue)
{
    writeFile(folder + QStringLiteral("/uninit.dll"), catalogue);
    QFile::copy(QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/assets/progress_bar.gif"),
                folder + QStringLiteral("/progress_bar.gif"));
}

// A display number with no X server behind it (no socket, no lock file).
inline QString unusedDisplay()
{
    for (int n = 431;; ++n) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
}

// The program with a private runtime folder (its single-instance socket),
// killed at the end if a test left it running.
class Program
{
public:
    explicit Program(QProcessEnvironment env) : m_env(std::move(env)) {}
    ~Program()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    bool start(const QString &folder, const QStringList &args = {})
    {
        m_proc.setProcessEnvironment(m_env);
        m_proc.setWorkingDirectory(folder);
        m_proc.start(programPath(), args);
        return m_proc.waitForStarted(5000);
    }
    bool finish(int ms) { return m_proc.state() == QProcess::NotRunning || m_proc.waitForFinished(ms); }
    QProcess &process() { return m_proc; }
    qint64 pid() const { return m_proc.processId(); }
    QByteArray errors() { return m_proc.readAllStandardError(); }

private:
    QProcessEnvironment m_env;
    QProcess m_proc;
};

// A private X server this test may kill.
class PrivateX
{
public:
    PrivateX()
    {
        m_display = unusedDisplay();
        m_proc.setStandardOutputFile(QProcess::nullDevice());
        m_proc.setStandardErrorFile(QProcess::nullDevice());
        m_proc.start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        m_proc.waitForStarted(5000);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1);
        for (int i = 0; i < 100 && m_proc.state() == QProcess::Running && !QFile::exists(socket); ++i)
            m_proc.waitForFinished(50);
        m_ready = QFile::exists(socket);
    }
    ~PrivateX() { stop(); }
    bool isReady() const { return m_ready; }
    QString display() const { return m_display; }
    qint64 pid() const { return m_proc.processId(); }
    void stop()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(5000)) {
                m_proc.kill();
                m_proc.waitForFinished(5000);
            }
        }
    }

private:
    QProcess m_proc;
    QString m_display;
    bool m_ready = false;
};

} // namespace startup
