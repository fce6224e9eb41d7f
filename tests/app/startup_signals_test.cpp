// Logout, Ctrl+C and a closed terminal end the real program through
// SIGTERM, SIGINT and SIGHUP: it saves the catalogue as the unload does,
// shows nothing, and exits with status 0, also once the X server is gone.

#include "startupprocess.h"
#include "testsupport.h"
#include "xwindowfinder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <memory>

using testsupport::waitUntil;

namespace {

// A catalogue in a form the program never writes (trailing separator, no
// line end); any save rewrites it in the normal form.
const QByteArray Odd = "Harbour News;Norway`http://127.0.0.1:9/news.mp4``1}Andes Uno;Chile`http://127.0.0.1:9/uno.mp4``}";
const QByteArray Normal =
    "Harbour News;Norway`http://127.0.0.1:9/news.mp4``1}Andes Uno;Chile`http://127.0.0.1:9/uno.mp4``\r\n";

std::unique_ptr<XWindowFinder> finderOn(const QString &display)
{
    const QByteArray old = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLocal8Bit());
    auto finder = std::make_unique<XWindowFinder>();
    qputenv("DISPLAY", old);
    return finder;
}

struct Session
{
    explicit Session(const QString &display)
    {
        QProcessEnvironment env = startup::bareEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Its start-up marks on stderr say when the channels are shown.
        env.insert(QStringLiteral("VISTREL_TRACE_STARTUP"), QStringLiteral("1"));
        program = std::make_unique<startup::Program>(env);
        startup::prepareFolder(work.path(), Odd);
    }
    QByteArray catalogue() const { return startup::readFile(work.filePath(QStringLiteral("uninit.dll"))); }
    // The catalogue was read and its first page shown.
    bool waitForFirstPage()
    {
        return waitUntil([this] {
            stderrSoFar += program->errors();
            return stderrSoFar.contains("first-page");
        }, 15000);
    }
    QByteArray stderrSoFar;

    QTemporaryDir work;
    QTemporaryDir runtime;
    std::unique_ptr<startup::Program> program;
};

TEST(StartupSignals, EachTerminationSignalSavesAndExitsZero)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    auto x = finderOn(display);
    ASSERT_TRUE(x->isOpen()) << "needs DISPLAY";
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        Session s(display);
        ASSERT_TRUE(s.program->start(s.work.path()));
        ASSERT_TRUE(waitUntil([&] { return !x->find(s.program->pid(), QStringLiteral("Vistrel")).empty(); }, 15000))
            << s.program->errors().constData();
        ASSERT_TRUE(s.waitForFirstPage()) << s.stderrSoFar.constData();
        ASSERT_EQ(s.catalogue(), Odd);

        ASSERT_EQ(::kill(pid_t(s.program->pid()), sig), 0);
        ASSERT_TRUE(s.program->finish(10000));
        EXPECT_EQ(s.program->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(s.program->process().exitCode(), 0);
        EXPECT_EQ(s.catalogue(), Normal);
        const QByteArray err = s.program->errors();
        EXPECT_FALSE(err.contains("vistrel:")) << err.constData();
    }
}

// Every record survives a start and a close of the real program, however
// many there are (the tables once held 2001 rows and the close saved those).
TEST(StartupSignals, LargeCatalogueSurvivesAStartAndAClose)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    auto x = finderOn(display);
    ASSERT_TRUE(x->isOpen()) << "needs DISPLAY";
    QByteArray large;
    for (int i = 0; i < 2500; ++i) {
        if (i > 0)
            large += '}';
        large += "Channel " + QByteArray::number(i) + ";Peru`http://127.0.0.1:9/" + QByteArray::number(i) + ".mp4``" +
                 (i % 7 ? "" : "1");
    }
    large += "\r\n";
    Session s(display);
    startup::writeFile(s.work.filePath(QStringLiteral("uninit.dll")), large);
    ASSERT_TRUE(s.program->start(s.work.path()));
    std::vector<unsigned long> windows;
    ASSERT_TRUE(waitUntil([&] { return !(windows = x->find(s.program->pid(), QStringLiteral("Vistrel"))).empty(); },
                          15000));
    ASSERT_TRUE(s.waitForFirstPage()) << s.stderrSoFar.constData();
    x->requestClose(windows.front());
    ASSERT_TRUE(s.program->finish(15000));
    EXPECT_EQ(s.program->process().exitCode(), 0);
    EXPECT_EQ(s.catalogue(), large);
}

// A failed save would have been a message box: with nobody to answer it the
// program would hang; it reports on stderr instead and still ends.
TEST(StartupSignals, FailedSaveIsReportedOnStderrNotInABox)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    auto x = finderOn(display);
    ASSERT_TRUE(x->isOpen()) << "needs DISPLAY";
    Session s(display);
    ASSERT_TRUE(s.program->start(s.work.path()));
    ASSERT_TRUE(waitUntil([&] { return !x->find(s.program->pid(), QStringLiteral("Vistrel")).empty(); }, 15000));
    ASSERT_TRUE(s.waitForFirstPage()) << s.stderrSoFar.constData();
    // The file goes away under the running program.
    ASSERT_TRUE(QFile::remove(s.work.filePath(QStringLiteral("uninit.dll"))));

    ASSERT_EQ(::kill(pid_t(s.program->pid()), SIGTERM), 0);
    ASSERT_TRUE(s.program->finish(10000));
    EXPECT_EQ(s.program->process().exitCode(), 0);
    const QByteArray err = s.program->errors();
    EXPECT_TRUE(err.contains("vistrel: Unable to update your favorites. User file not found.\n")) << err.constData();
}

// At logout the X server may already be unable to answer. The save must
// not wait for it: with the server frozen, any round trip would hang.
TEST(StartupSignals, SigtermSavesWithoutTheXServerAnswering)
{
    startup::PrivateX server;
    ASSERT_TRUE(server.isReady()) << "cannot start Xvfb";
    auto x = finderOn(server.display());
    ASSERT_TRUE(x->isOpen());
    Session s(server.display());
    ASSERT_TRUE(s.program->start(s.work.path()));
    ASSERT_TRUE(waitUntil([&] { return !x->find(s.program->pid(), QStringLiteral("Vistrel")).empty(); }, 15000))
        << s.program->errors().constData();
    ASSERT_TRUE(s.waitForFirstPage()) << s.stderrSoFar.constData();
    // Settled in its event loop: frozen in the middle of one of start-up's
    // own round trips, nothing could run at all.
    testsupport::pump(3000);
    x.reset();

    ASSERT_EQ(::kill(pid_t(server.pid()), SIGSTOP), 0);
    ASSERT_EQ(::kill(pid_t(s.program->pid()), SIGTERM), 0);
    const bool ended = s.program->finish(10000);
    ::kill(pid_t(server.pid()), SIGCONT);
    ASSERT_TRUE(ended);
    EXPECT_EQ(s.program->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(s.program->process().exitCode(), 0) << s.program->errors().constData();
    EXPECT_EQ(s.catalogue(), Normal);
}

} // namespace
