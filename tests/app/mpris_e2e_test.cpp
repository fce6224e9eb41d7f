// The desktop's player controls drive the real application: a private
// session bus, real streams, playerctl as the desktop's client.
#include "app/application.h"
#include "app/mainwindow.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "localstreams.h"
#include "video/videosurface.h"
#include "testsupport.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// playerctl's answer, with the event loop running meanwhile (the program
// answers the bus on this thread).
QString playerctl(const QStringList &args)
{
    // Runs playerctl against the player registered as vistrel; polling through waitUntil rather
    // than waitForFinished lets the application answer playerctl's bus calls while it waits.
    QProcess p;
    p.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=vistrel")} + args);
    // The marker answer matches no status or title, so every check built on it fails when
    // playerctl cannot start.
    if (!p.waitForStarted(5000))
        return QStringLiteral("<no playerctl>");
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, 10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(MprisEndToEnd, NextPreviousMetadataPlayAndStop)
{
    QProcess bus;
    // --nofork keeps the daemon a child of this test so the kill at the end stops it, and
    // --print-address makes its first output line the bus address.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForStarted(5000)) << "dbus-daemon is not installed";
    ASSERT_TRUE(waitUntil([&] { return bus.canReadLine(); }, 10000));
    // Read before the program's first use of the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());

    LocalStreams streams(sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 10);
    ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
    WorkDir dir;
    MessageCatcher messages;
    QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
    const QString a = streams.url(QStringLiteral("a.mp4"));
    const QString b = streams.url(QStringLiteral("b/index.m3u8"));
    // Three records joined by "}": Alpha plays a, Beta plays the playlist b, and Gamma plays a's
    // address with "?c" added, so its address differs from Alpha's.
    dir.write(QStringLiteral("uninit.dll"), ("Alpha;UK`" + a + "``}Beta;UK`" + b + "``}Gamma;UK`" + a + "?c``").toUtf8());

    // Default settings name no catalogue server, so the three channels come from the file written
    // above.
    auto app = std::make_unique<Application>(AppSettings{}, nullptr);
    app->start();
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 3; }, 15000));

    QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));
    EXPECT_EQ(playerctl({"status"}), QStringLiteral("Playing"));
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), QStringLiteral("Alpha"));

    // Next moves from row 0 to row 1, which is Beta, and the marked row follows the playing
    // channel.
    playerctl({"next"});
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->currentAddress() == b; }, 5000));
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), QStringLiteral("Beta"));
    EXPECT_EQ(f->markedRow(), QStringLiteral("1"));
    playerctl({"previous"});
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->currentAddress() == a; }, 5000));

    playerctl({"stop"});
    // Status is polled rather than read once, which gives the stop up to 5 s to reach the bus.
    EXPECT_TRUE(waitUntil([&] { return playerctl({"status"}) == QStringLiteral("Stopped"); }, 5000));
    EXPECT_EQ(f->videoSurface()->statusText(), VideoSurface::stoppedText());
    playerctl({"play"});
    EXPECT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));
    EXPECT_EQ(playerctl({"status"}), QStringLiteral("Playing"));

    // Play after Stop starts the channel that was stopped, also when the
    // list shown (a search here) no longer holds it at its old row.
    playerctl({"next"});
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->currentAddress() == b; }, 5000));
    // Searching "gam" leaves Gamma alone in the list at row 0, while Beta keeps playing from its
    // old row 1.
    f->openSearch();
    auto *search = f->findChild<QLineEdit *>(QStringLiteral("searchField"));
    ASSERT_NE(search, nullptr);
    search->setText(QStringLiteral("gam"));
    ASSERT_EQ(f->channels().viewCount, 1);
    playerctl({"stop"});
    EXPECT_TRUE(waitUntil([&] { return playerctl({"status"}) == QStringLiteral("Stopped"); }, 5000));
    // Play must restart b, the stopped channel, not whatever the filtered list now holds at Beta's
    // old row.
    playerctl({"play"});
    EXPECT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));
    EXPECT_EQ(f->videoSurface()->currentAddress(), b);

    // The application goes first, while its session bus still runs; only then is the private
    // daemon stopped and reaped.
    app.reset();
    bus.kill();
    bus.waitForFinished(5000);
}
