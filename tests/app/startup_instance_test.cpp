// A second start in the same folder (the menu entry clicked twice) brings
// the running window to the front and ends with status 0, so two copies
// never overwrite each other's catalogue; --new-instance, another folder or
// a copy that died without cleaning up still give a window.

#include "startupprocess.h"
#include "testsupport.h"
#include "xwindowfinder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

using testsupport::waitUntil;

namespace {

unsigned long activeWindow()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    p.waitForFinished(5000);
    return p.readAllStandardOutput().trimmed().toULong();
}

class StartupInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.isOpen()) << "needs DISPLAY";
        env = startup::bareEnvironment();
        env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        startup::prepareFolder(work.path(), "\r\n");
    }

    std::unique_ptr<startup::Program> start(const QString &folder, const QStringList &args = {})
    {
        auto p = std::make_unique<startup::Program>(env);
        EXPECT_TRUE(p->start(folder, args));
        return p;
    }
    std::vector<unsigned long> windowsOf(startup::Program &p) { return x.find(p.pid(), QStringLiteral("Vistrel")); }
    bool showsWindow(startup::Program &p)
    {
        return waitUntil([&] { return windowsOf(p).size() == 1; }, 15000);
    }

    XWindowFinder x;
    QTemporaryDir runtime;
    QTemporaryDir work;
    QProcessEnvironment env;
};

TEST_F(StartupInstance, SecondStartRaisesTheRunningWindowAndExitsZero)
{
    auto first = start(work.path());
    ASSERT_TRUE(showsWindow(*first)) << first->errors().constData();
    const unsigned long main = windowsOf(*first).front();

    // Someone else has the focus when the menu entry is clicked again.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == other.winId(); }, 5000));

    auto second = start(work.path(), {QStringLiteral("--primary"), QStringLiteral("http://127.0.0.1:9")});
    ASSERT_TRUE(second->finish(10000));
    EXPECT_EQ(second->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->process().exitCode(), 0);
    EXPECT_TRUE(second->errors().contains("already running")) ;
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == main; }, 5000)) << activeWindow() << " vs " << main;
    EXPECT_EQ(first->process().state(), QProcess::Running);
    EXPECT_EQ(windowsOf(*first).size(), 1u);

    // Raised again from minimised.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(main)});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() != main; }, 5000));
    auto third = start(work.path());
    ASSERT_TRUE(third->finish(10000));
    EXPECT_EQ(third->process().exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == main; }, 5000));
}

TEST_F(StartupInstance, NewInstanceOptionOtherFolderOrDeadCopyStartAnother)
{
    auto first = start(work.path());
    ASSERT_TRUE(showsWindow(*first)) << first->errors().constData();

    auto asked = start(work.path(), {QStringLiteral("--new-instance")});
    EXPECT_TRUE(showsWindow(*asked)) << asked->errors().constData();

    QTemporaryDir elsewhere;
    startup::prepareFolder(elsewhere.path(), "\r\n");
    auto otherFolder = start(elsewhere.path());
    EXPECT_TRUE(showsWindow(*otherFolder)) << otherFolder->errors().constData();

    // Killed without its unload: the socket it leaves behind is stale.
    first->process().kill();
    ASSERT_TRUE(first->finish(5000));
    auto after = start(work.path());
    EXPECT_TRUE(showsWindow(*after)) << after->errors().constData();
}

} // namespace

namespace {

// A second start naming a playlist hands it to the running copy, which adds
// it (remembered with its absolute name) and comes to the front.
TEST_F(StartupInstance, SecondStartHandsOverItsPlaylist)
{
    auto first = start(work.path());
    ASSERT_TRUE(showsWindow(*first)) << first->errors().constData();
    startup::writeFile(work.filePath(QStringLiteral("mine.m3u")),
                       "#EXTM3U\n#EXTINF:-1,Handed over\nhttp://127.0.0.1:9/handed.ts\n");

    auto second = start(work.path(), {QStringLiteral("--playlist"), QStringLiteral("mine.m3u")});
    ASSERT_TRUE(second->finish(10000));
    EXPECT_EQ(second->process().exitCode(), 0);
    EXPECT_TRUE(second->errors().contains("handed it the playlists")) << second->errors().constData();
    EXPECT_EQ(first->process().state(), QProcess::Running);

    const QString conf = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/vistrel/vistrel.conf");
    EXPECT_TRUE(waitUntil([&] { return startup::readFile(conf).contains(work.filePath(QStringLiteral("mine.m3u")).toUtf8()); },
                          10000))
        << startup::readFile(conf).constData();
}

} // namespace
