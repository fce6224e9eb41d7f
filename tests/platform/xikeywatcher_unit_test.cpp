#include "platform/xikeywatcher.h"

#include "ownxserver.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// Offscreen there is nothing to watch, even when a DISPLAY is around;
// the failure is clean and the watcher stays usable.
TEST(XiKeyWatcherOffscreen, StartFailsCleanly)
{
    if (OwnXServer::isChild())
        GTEST_SKIP() << "offscreen only";
    XiKeyWatcher watcher;
    EXPECT_FALSE(watcher.start());
    EXPECT_FALSE(watcher.isActive());
    watcher.stop();
    EXPECT_FALSE(watcher.start());
}

// With real X windows but no X server for the watcher's own connection,
// start fails cleanly, and the watcher starts once there is one again.
TEST(XiKeyWatcherWithoutAnXServer, StartFailsCleanly)
{
    if (!OwnXServer::isChild()) {
        OwnXServer x;
        ASSERT_TRUE(x.isReady()) << qPrintable(x.error());
        const OwnXServer::Run run = x.runTest(QStringLiteral("XiKeyWatcherWithoutAnXServer.StartFailsCleanly"));
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(run.output);
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QByteArray display = qgetenv("DISPLAY");
    OwnXServer::dropDisplay();
    XiKeyWatcher watcher;
    EXPECT_FALSE(watcher.start());
    EXPECT_FALSE(watcher.isActive());
    watcher.stop();
    // The same watcher, given a server again (Xvfb has XInput 2.2).
    qputenv("DISPLAY", display);
    EXPECT_TRUE(watcher.start());
    EXPECT_TRUE(watcher.isActive());
}
