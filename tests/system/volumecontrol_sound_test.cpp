#include "system/volumecontrol.h"

#include "platform/alsamixer.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <mutex>

using testsupport::waitUntil;

namespace {

// A private sound server with a null sink, reached through ALSA's pulse
// plugin. Its environment must be in place before the mixer first opens.
class PulseServer
{
public:
    PulseServer()
    {
        const QString run = m_dir.filePath(QStringLiteral("run"));
        const QString config = m_dir.filePath(QStringLiteral("config"));
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(config + QStringLiteral("/alsa"));
        QFile rc(config + QStringLiteral("/alsa/asoundrc"));
        if (rc.open(QIODevice::WriteOnly))
            rc.write("pcm.!default { type pulse }\nctl.!default { type pulse }\n");
        rc.close();
        qputenv("XDG_RUNTIME_DIR", run.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qunsetenv("PULSE_SERVER");
    }
    ~PulseServer() { stop(); }

    bool start()
    {
        stop();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("pa.log")), QIODevice::Append);
        // No session bus: with a DISPLAY, D-Bus would start one for the
        // display, where another sound server may hold the server's name.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process->setProcessEnvironment(env);
        m_process->start(QStringLiteral("pulseaudio"),
                         {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disallow-exit"), QStringLiteral("--realtime=no"),
                          QStringLiteral("--high-priority=no"), QStringLiteral("--load=module-null-sink"),
                          QStringLiteral("--load=module-native-protocol-unix"), QStringLiteral("--log-target=stderr")});
        if (!m_process->waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (m_process->state() != QProcess::Running)
                return false;
            if (pactl({QStringLiteral("info")}).first == 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    void stop()
    {
        if (!m_process)
            return;
        resume();
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }

    void freeze() { ::kill(pid_t(m_process->processId()), SIGSTOP); }
    void resume()
    {
        if (m_process)
            ::kill(pid_t(m_process->processId()), SIGCONT);
    }

    static std::pair<int, QString> pactl(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput())};
    }

    static bool setPercent(int percent)
    {
        return pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                      QString::number(percent) + QLatin1Char('%')}).first == 0;
    }

    // The first channel's percentage as the server reports it; -1 if none.
    static int percent()
    {
        const auto [rc, out] = pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
        const auto m = QRegularExpression(QStringLiteral("(\\d+)%")).match(out);
        return rc == 0 && m.hasMatch() ? m.captured(1).toInt() : -1;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
};

class VolumeOnSoundServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new PulseServer;
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server);
        volumeControl::setMixer(nullptr);
    }

    // Sets the level from outside and waits until the program reads it.
    static bool setAndSee(int percent)
    {
        return PulseServer::setPercent(percent)
            && waitUntil([&] { return volumeControl::getVolume() == percent; }, 2000);
    }

    static PulseServer *server;
};

PulseServer *VolumeOnSoundServer::server = nullptr;

// Messages of the mixer's logging category while it lives.
class MixerLog
{
public:
    MixerLog()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&MixerLog::handle);
    }
    ~MixerLog()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    // Warnings of the category containing text.
    bool warned(const QString &text) const
    {
        std::lock_guard<std::mutex> lk(m_lock);
        for (const QString &w : m_warnings) {
            if (w.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_self && type == QtWarningMsg && qstrcmp(context.category, "vistrel.mixer") == 0) {
            std::lock_guard<std::mutex> lk(s_self->m_lock);
            s_self->m_warnings << text;
        }
    }

    static MixerLog *s_self;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    QStringList m_warnings;
};

MixerLog *MixerLog::s_self = nullptr;

// Threads of this process with the given name.
int threadsNamed(const QByteArray &name)
{
    int n = 0;
    QDirIterator it(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile comm(it.next() + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++n;
    }
    return n;
}

// The display as the main window drives it: a one-second timer writes
// getVolume() into a label.
TEST_F(VolumeOnSoundServer, LabelFollowsOutsideChangesWithinASecond)
{
    QLabel label;
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &label,
                     [&] { label.setText(QString::number(volumeControl::getVolume())); });
    tick.start();

    for (int percent : {37, 80, 0, 100}) {
        SCOPED_TRACE(percent);
        ASSERT_TRUE(PulseServer::setPercent(percent));
        // One tick period plus scheduling slack.
        EXPECT_TRUE(waitUntil([&] { return label.text() == QString::number(percent); }, 1300))
            << "label shows " << label.text().toStdString();
    }
}

TEST_F(VolumeOnSoundServer, ButtonsChangeWhatTheServerReports)
{
    struct Case { int start; int index; int expected; };
    const Case cases[] = {
        {50, 0, 45},
        {45, 1, 50},
        {3, 0, 3},
        {3, 1, 8},
        {100, 1, 100},  // 105 % would be accepted by the server: clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.index ? " +" : " -"));
        ASSERT_TRUE(setAndSee(c.start));
        volumeControl::volumeButtonClick(c.index);
        // The display refreshed right after the click shows the new level.
        EXPECT_EQ(volumeControl::getVolume(), c.expected);
        EXPECT_EQ(PulseServer::percent(), c.expected);
    }
}

TEST_F(VolumeOnSoundServer, StoppedServerReadsZeroAndARestartedOneItsLevel)
{
    ASSERT_TRUE(setAndSee(60));
    server->stop();

    QElapsedTimer t;
    t.start();
    const int first = volumeControl::getVolume();
    EXPECT_LT(t.elapsed(), 1000);
    // The server's socket closes as the process ends; the next reading
    // after that notices.
    EXPECT_TRUE(first == 0 || waitUntil([] { return volumeControl::getVolume() == 0; }, 1000));
    // Lowering against no server does nothing.
    volumeControl::volumeButtonClick(0);
    EXPECT_EQ(volumeControl::getVolume(), 0);

    ASSERT_TRUE(server->start());
    ASSERT_TRUE(PulseServer::setPercent(37));
    EXPECT_TRUE(waitUntil([] { return volumeControl::getVolume() == 37; }, 3000));
    volumeControl::volumeButtonClick(1);
    EXPECT_EQ(PulseServer::percent(), 42);
}

TEST_F(VolumeOnSoundServer, FrozenServerNeverHoldsTheCaller)
{
    ASSERT_TRUE(setAndSee(70));
    server->freeze();
    qint64 longest = 0;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        t.start();
        const int v = volumeControl::getVolume();
        volumeControl::volumeButtonClick(i % 2);
        longest = std::max(longest, t.elapsed());
        // Either the last known level or nothing; never a made-up one.
        EXPECT_TRUE(v == 70 || v == 75 || v == 0 || v == 65) << v;
        testsupport::pump(200);
    }
    // libpulse would block for 30 s; every call stays within its bounded wait.
    EXPECT_LT(longest, 1000);

    // Thawed, the server first takes the steps queued while it was frozen;
    // only a change made after those may be expected to stay.
    server->resume();
    EXPECT_TRUE(waitUntil([] { return PulseServer::percent() != 70; }, 5000));
    testsupport::pump(300);
    ASSERT_TRUE(PulseServer::setPercent(20));
    EXPECT_TRUE(waitUntil([] { return volumeControl::getVolume() == 20; }, 5000));
}

// The exit deletes the mixer whatever its worker is doing. A worker blocked
// in a frozen server is left behind after a bounded wait and must not touch
// the deleted mixer when the server finally answers (AddressSanitizer sees
// it if it does); it then ends on its own.
TEST_F(VolumeOnSoundServer, DeletedWhileTheWorkerIsStuckInAFrozenServer)
{
    MixerLog log;
    // The process-wide mixer may have a worker of its own.
    const int others = threadsNamed("mixer");
    auto mixer = std::make_unique<AlsaMixer>();
    volumeControl::setMixer(mixer.get());
    ASSERT_TRUE(setAndSee(40));

    server->freeze();
    // The next reading is handed to the worker, which blocks in the server;
    // the caller gets the last known level.
    testsupport::pump(int(AlsaMixer::FreshFor.count()) + 20);
    EXPECT_EQ(volumeControl::getVolume(), 40);
    volumeControl::volumeButtonClick(1);
    EXPECT_TRUE(log.warned(QStringLiteral("does not answer")));

    volumeControl::setMixer(nullptr);
    QElapsedTimer t;
    t.start();
    mixer.reset();
    // libpulse would hold a joining exit for 30 s.
    EXPECT_LT(t.elapsed(), 2 * AlsaMixer::StopLimit.count());
    EXPECT_TRUE(log.warned(QStringLiteral("leaving the mixer worker behind")));
    EXPECT_EQ(threadsNamed("mixer"), others + 1);

    server->resume();
    EXPECT_TRUE(waitUntil([&] { return threadsNamed("mixer") == others; }, 10000));
    // The queued "+" died with the mixer.
    EXPECT_EQ(PulseServer::percent(), 40);
    EXPECT_TRUE(setAndSee(55));
}

TEST_F(VolumeOnSoundServer, ShutdownOfAnIdleMixerJoinsItsWorker)
{
    MixerLog log;
    const int others = threadsNamed("mixer");
    auto mixer = std::make_unique<AlsaMixer>();
    volumeControl::setMixer(mixer.get());
    ASSERT_TRUE(setAndSee(30));
    volumeControl::setMixer(nullptr);
    mixer->shutdown();
    EXPECT_EQ(threadsNamed("mixer"), others);
    EXPECT_FALSE(log.warned(QStringLiteral("leaving")));
    // A stopped mixer answers nothing and writes nothing.
    MixerLine line;
    EXPECT_FALSE(mixer->lineByComponentType(MixerDevice::ComponentSpeakers, line));
    EXPECT_FALSE(mixer->writeValue(MixerControl{1, MixerDevice::ControlVolume, 0, 65536}, 0));
    EXPECT_EQ(PulseServer::percent(), 30);
}

} // namespace
