/*
 * Drives a real VideoSurface inside a shown window against locally generated test streams and
 * small local servers, and judges the result by the surface's status text, by its firstFrameShown
 * and playbackEnded signals, by pixels grabbed from the screen and by properties read back from
 * the player. The stream set is built once for the whole suite, and each test gets a fresh
 * SurfaceWindow from SetUp, which is destroyed again in TearDown. Every wait goes through
 * waitUntil with a deadline, so a broken behaviour fails after a few seconds rather than hanging.
 * kStatusDeadlineMs is the ten-second bound by which every failing channel must have shown its
 * status.
 */
#include "localstreams.h"
#include "platform/mpvplayer.h"
#include "pixelprobe.h"
#include "video/videosurface.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;

namespace {

// Ten seconds: the longest a failing channel may take to show the unavailable status, also used as
// the general wait for a first frame.
constexpr int kStatusDeadlineMs = 10000;

// A window holding nothing but the surface, sized like the test streams so
// the picture fills it and pixel positions map one to one.
struct SurfaceWindow {
    SurfaceWindow()
    {
        window.resize(640, 360);
        auto *layout = new QVBoxLayout(&window);
        // Without margins the surface covers the whole window, so a screen grab of the surface
        // starts at the picture's own top-left corner.
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new VideoSurface(&window);
        layout->addWidget(surface);
        // Signals are kept as strings in arrival order, so tests can compare the whole sequence at
        // once, such as shown then ended; the surface is the window's child and goes with it, and
        // so do these connections.
        QObject::connect(surface, &VideoSurface::firstFrameShown, [this] { reports << QStringLiteral("shown"); });
        QObject::connect(surface, &VideoSurface::playbackEnded, [this] { reports << QStringLiteral("ended"); });
        window.show();
    }
    QWidget window;
    VideoSurface *surface = nullptr;
    QStringList reports;
};

class VideoSurfaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Built once for all tests in the suite and shared by them; the script path is taken from
        // the source tree.
        streams = new LocalStreams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 30);
    }
    static void TearDownTestSuite()
    {
        delete streams;
        streams = nullptr;
    }

    void SetUp() override
    {
        // A failed assertion here stops the test before any window is made, and the message
        // carries LocalStreams' own error text.
        ASSERT_TRUE(streams->isReady()) << streams->error().toStdString();
        w = std::make_unique<SurfaceWindow>();
        // Grabs taken before the window is exposed would not show real pixels yet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w->window));
    }

    // Destroying the window also destroys the surface and its player, so no state carries over
    // into the next test.
    void TearDown() override { w.reset(); }

    VideoSurface *surface() const { return w->surface; }
    QImage screen() const { return grabScreenArea(w->surface); }
    bool statusShownOnScreen() const
    {
        // The probe is a 320 by 80 area centred in the 640 by 360 window (its centre lies at 160 +
        // 160 = 320 and 140 + 40 = 180); more than 0.2 % white pixels there counts as status text
        // on screen.
        return whiteShare(screen(), QRect(160, 140, 320, 80)) > 0.002;
    }
    bool playUntilFirstFrame(const QString &name)
    {
        // The helper counts the shown reports before it plays and then waits for that count to
        // rise, so it can be called many times on the same surface and only a new first frame ends
        // the wait.
        const int ones = int(w->reports.count(QStringLiteral("shown")));
        surface()->play(streams->url(name));
        return waitUntil([&] { return w->reports.count(QStringLiteral("shown")) > ones; }, kStatusDeadlineMs);
    }

    static LocalStreams *streams;
    std::unique_ptr<SurfaceWindow> w;
};

LocalStreams *VideoSurfaceTest::streams = nullptr;

TEST_F(VideoSurfaceTest, FirstFrameRaisesOneClearsTheStatusAndShowsThePattern)
{
    surface()->play(streams->url(QStringLiteral("a.mp4")));
    // Both checks run straight after play returns: the connecting text and the current address are
    // set at once, before the player has answered.
    EXPECT_EQ(surface()->statusText(), VideoSurface::connectingText());
    EXPECT_EQ(surface()->currentAddress(), streams->url(QStringLiteral("a.mp4")));
    ASSERT_TRUE(waitUntil([&] { return surface()->isShowingVideo(); }, kStatusDeadlineMs));
    // Exactly one report: the first frame is raised once, however many frames follow it.
    EXPECT_EQ(w->reports, QStringList { QStringLiteral("shown") });
    EXPECT_TRUE(surface()->statusText().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return showsTestsrc(screen()); }, 5000));
}

TEST_F(VideoSurfaceTest, NextChannelReplacesTheCurrentOneOnTheSamePlayer)
{
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a/index.m3u8")));
    MpvPlayer *player = surface()->player();
    // The player pointer and the count of mpv handles are noted here and compared at the end, to
    // prove that every change of channel reused the same player.
    const int handles = MpvPlayer::handlesCreated();

    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("b/index.m3u8")));
    // The b streams show colour bars and the a streams show testsrc, so the screen tells which
    // channel is really playing.
    EXPECT_TRUE(waitUntil([&] { return showsBars(screen()); }, 5000));
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));
    EXPECT_TRUE(waitUntil([&] { return showsTestsrc(screen()) && !showsBars(screen()); }, 5000));
    // The same address twice is simply started again.
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));

    EXPECT_EQ(surface()->player(), player);
    EXPECT_EQ(MpvPlayer::handlesCreated(), handles);
    // A replaced channel is not an ended one.
    EXPECT_EQ(w->reports, QStringList(4, QStringLiteral("shown")));
}

TEST_F(VideoSurfaceTest, FailedChannelsShowTheStatusWithinTenSecondsWhileTheLoopRuns)
{
    // A 20 ms ticker measures the longest gap between its own ticks; a gap of 500 ms or more means
    // the event loop was blocked while the failure was handled.
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.restart());
    });
    // Each with the reason the smaller line gives.
    const struct { QString url; QString reason; } cases[] = {
        { LocalStreams::deadUrl(), QStringLiteral("connection refused") },
        { streams->url(QStringLiteral("missing.mp4")), QStringLiteral("HTTP 404") },
        { streams->url(QStringLiteral("junk.mp4")), QString() },
    };
    // Each case first plays a.mp4, so the failure always replaces a channel that is playing, and
    // the reports are then cleared so that only this case's signals are compared.
    for (const auto &[url, reason] : cases) {
        SCOPED_TRACE(url.toStdString());
        ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));
        w->reports.clear();
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        longestGap = 0;
        ticker.start(20);
        surface()->play(url);
        ASSERT_TRUE(waitUntil([&] { return surface()->statusText() == VideoSurface::unavailableText(); },
                              kStatusDeadlineMs));
        EXPECT_LT(t.elapsed(), kStatusDeadlineMs);
        // Only ended is reported and never shown: the failed channel raised no first frame.
        EXPECT_EQ(w->reports, QStringList { QStringLiteral("ended") });
        EXPECT_FALSE(surface()->isShowingVideo());
        // The reason may come later than the status, hence a wait of its own; junk.mp4 expects an
        // empty reason.
        EXPECT_TRUE(waitUntil([&] { return surface()->failureReason() == reason; }, 2000))
            << surface()->failureReason().toStdString();
        // On screen the status text must be visible and the old testsrc picture gone.
        EXPECT_TRUE(waitUntil([&] { return statusShownOnScreen() && !showsTestsrc(screen()); }, 5000));
        ticker.stop();
        EXPECT_LT(longestGap, 500);
    }
}

TEST_F(VideoSurfaceTest, SilentServerShowsConnectingThenUnavailableWithinTenSeconds)
{
    // Accepts connections (the kernel does) and never answers.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which is then read back with serverPort.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QElapsedTimer t;
    t.start();
    surface()->play(QStringLiteral("http://127.0.0.1:%1/live").arg(silent.serverPort()));
    EXPECT_EQ(surface()->statusText(), VideoSurface::connectingText());
    EXPECT_TRUE(waitUntil([&] { return statusShownOnScreen(); }, 3000));
    // The wait allows two seconds beyond the deadline, so a late status still arrives here and
    // then fails the elapsed-time check with its measured time instead of as a plain time-out.
    ASSERT_TRUE(waitUntil([&] { return surface()->statusText() == VideoSurface::unavailableText(); },
                          kStatusDeadlineMs + 2000));
    EXPECT_LT(t.elapsed(), kStatusDeadlineMs);
    EXPECT_EQ(w->reports, QStringList { QStringLiteral("ended") });
}

// A change to a channel that never answers: the old picture goes at once,
// not after the time-out; the failure then says why.
TEST_F(VideoSurfaceTest, ChangeToASilentChannelBlanksThePictureAtOnce)
{
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));
    ASSERT_TRUE(waitUntil([&] { return showsTestsrc(screen()); }, 5000));
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    surface()->play(QStringLiteral("http://127.0.0.1:%1/live").arg(silent.serverPort()));
    // Well inside the server's silence (the time-out is 7 s).
    EXPECT_TRUE(waitUntil([&] { return !showsTestsrc(screen()); }, 2500));
    EXPECT_EQ(surface()->statusText(), VideoSurface::connectingText());
    ASSERT_TRUE(waitUntil([&] { return surface()->statusText() == VideoSurface::unavailableText(); },
                          kStatusDeadlineMs + 2000));
    // The seven seconds match the default network-timeout of the built-in settings.
    EXPECT_EQ(surface()->failureReason(), QStringLiteral("no answer in 7 s"));
}

TEST_F(VideoSurfaceTest, LocalAndPseudoProtocolAddressesAreRefusedAndStopTheChannel)
{
    // Upper-case scheme, pseudo protocols, a bare path and the empty address must all be refused
    // alike.
    const char *cases[] = { "file:///etc/passwd", "FILE:///etc/passwd", "lavfi://testsrc",
                            "edl://%11%/etc/passwd", "av://lavfi:testsrc", "/etc/passwd", "" };
    for (const char *address : cases) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));
        // The handle count is noted before the refused play and compared afterwards: a refusal
        // must not create a new player.
        const int handles = MpvPlayer::handlesCreated();
        w->reports.clear();
        surface()->play(QString::fromUtf8(address));
        // Refused on the spot, before the player sees it.
        EXPECT_EQ(w->reports, QStringList { QStringLiteral("ended") });
        EXPECT_EQ(surface()->statusText(), VideoSurface::unavailableText());
        // An empty path property means the player dropped the channel that was playing before.
        EXPECT_TRUE(waitUntil([&] { return surface()->player()->propertyString(QStringLiteral("path")).isEmpty(); },
                              3000));
        // Pumping events for 300 ms and checking again shows that no late second report follows
        // the refusal.
        testsupport::pump(300);
        EXPECT_EQ(w->reports, QStringList { QStringLiteral("ended") });
        EXPECT_EQ(MpvPlayer::handlesCreated(), handles);
    }
}

TEST_F(VideoSurfaceTest, AChannelThatStopsAfterPlayingRaisesZeroAndSaysSo)
{
    QList<bool> ended;
    // playbackEnded carries a failed flag; a stream that simply runs to its end reports false.
    QObject::connect(surface(), &VideoSurface::playbackEnded, [&](const QString &, bool failed) { ended << failed; });
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("short.mp4")));
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 5000));
    EXPECT_EQ(ended, QList<bool> { false });
    EXPECT_EQ(w->reports, (QStringList { QStringLiteral("shown"), QStringLiteral("ended") }));
    EXPECT_EQ(surface()->statusText(), VideoSurface::unavailableText());
    EXPECT_FALSE(surface()->isShowingVideo());
}

TEST_F(VideoSurfaceTest, RemotePlaylistsAreFollowedButNotIntoLocalFiles)
{
    // Both playlists are written into the streams folder so the stream server hands them out:
    // good.m3u names a remote b.mp4, bad.m3u only local files.
    QFile good(streams->folder() + QStringLiteral("/good.m3u"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(streams->url(QStringLiteral("b.mp4")).toUtf8() + "\n");
    good.close();
    QFile bad(streams->folder() + QStringLiteral("/bad.m3u"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("/etc/passwd\nfile:///etc/passwd\n");
    bad.close();

    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("good.m3u")));
    EXPECT_TRUE(waitUntil([&] { return showsBars(screen()); }, 5000));

    w->reports.clear();
    surface()->play(streams->url(QStringLiteral("bad.m3u")));
    ASSERT_TRUE(waitUntil([&] { return surface()->statusText() == VideoSurface::unavailableText(); },
                          kStatusDeadlineMs));
    EXPECT_EQ(w->reports, QStringList { QStringLiteral("ended") });
    // The player stopped instead of opening any of the local entries.
    EXPECT_TRUE(surface()->player()->propertyString(QStringLiteral("path")).isEmpty());
}

// The demuxer keeps every segment a playlist names and reads it again and
// again: a playlist past the bound stops the channel with the reason.
TEST_F(VideoSurfaceTest, AnHlsPlaylistPastTheBoundStopsTheChannel)
{
    testsupport::LocalHttpServer server;
    QByteArray huge = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    // The playlist grows until it is over 3 MiB, well past the 2 MB bound named in the expected
    // reason.
    for (int i = 0; huge.size() <= 3 * 1024 * 1024; ++i)
        huge += "#EXTINF:2.0,\nhttp://127.0.0.1:9/segment-" + QByteArray::number(i) + ".ts\n";
    server.serve("/huge/index.m3u8", huge);
    // A master playlist whose only variant is the huge one: the bound must also hold for a
    // playlist reached through another.
    server.serve("/master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nhuge/index.m3u8\n");
    for (const char *path : {"/huge/index.m3u8", "/master.m3u8"}) {
        SCOPED_TRACE(path);
        surface()->play(server.base() + QString::fromLatin1(path));
        ASSERT_TRUE(waitUntil([&] { return surface()->failureReason().contains(QLatin1String("larger than 2 MB")); },
                              kStatusDeadlineMs));
        EXPECT_EQ(surface()->statusText(), VideoSurface::unavailableText());
        EXPECT_TRUE(waitUntil([&] { return surface()->player()->propertyString(QStringLiteral("path")).isEmpty(); }, 3000));
        // Playing a good channel after each failure must clear both reason and status, so the next
        // path starts from a clean surface.
        surface()->play(streams->url(QStringLiteral("b.mp4")));
        ASSERT_TRUE(waitUntil([&] { return surface()->failureReason().isEmpty() && surface()->statusText().isEmpty(); },
                              kStatusDeadlineMs));
    }
}

TEST_F(VideoSurfaceTest, MovieSettingsReachThePlayerAndAMissingMovieIsNotReported)
{
    // The catcher collects log messages; at the end it must be empty, so a missing settings file
    // is not reported.
    testsupport::MessageCatcher messages;
    testsupport::WorkDir dir;
    // ytdl is not among the accepted keys, so the player must keep its own value of no.
    dir.write(QStringLiteral("v.swf"), "network-timeout=3\nvolume=40\nytdl=yes\n");
    surface()->loadSettings(dir.file(QStringLiteral("v.swf")));
    // The player starts with the first channel.
    EXPECT_EQ(surface()->player(), nullptr);
    surface()->play(LocalStreams::deadUrl());
    // The first play creates the player, even for an address that cannot connect.
    ASSERT_NE(surface()->player(), nullptr);
    // The player gives numeric properties back with six decimals.
    EXPECT_EQ(surface()->player()->propertyString(QStringLiteral("network-timeout")), QStringLiteral("3.000000"));
    EXPECT_EQ(surface()->player()->propertyString(QStringLiteral("volume")), QStringLiteral("40.000000"));
    EXPECT_EQ(surface()->player()->propertyString(QStringLiteral("ytdl")), QStringLiteral("no"));
    // Scripts stay off whatever the settings file says.
    EXPECT_EQ(surface()->player()->propertyString(QStringLiteral("load-scripts")), QStringLiteral("no"));

    // A second window and surface within the same test; its settings come from a file that does
    // not exist, so the default timeout of 7 applies.
    SurfaceWindow other;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other.window));
    other.surface->loadSettings(dir.file(QStringLiteral("missing/v.swf")));
    other.surface->play(streams->url(QStringLiteral("b.mp4")));
    ASSERT_NE(other.surface->player(), nullptr);
    EXPECT_EQ(other.surface->player()->propertyString(QStringLiteral("network-timeout")), QStringLiteral("7.000000"));
    EXPECT_TRUE(waitUntil([&] { return other.surface->isShowingVideo(); }, kStatusDeadlineMs));
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_F(VideoSurfaceTest, ClosingTheWindowWhilePlayingRaisesNoXErrors)
{
    // Static because qInstallMessageHandler takes a plain function pointer, so the lambda cannot
    // capture anything.
    static QStringList xErrors;
    xErrors.clear();
    // The previous handler comes back only after the pump, so messages raised while the window is
    // torn down are caught too.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (m.contains(QLatin1String("X Error"), Qt::CaseInsensitive) || m.contains(QLatin1String("xcb"), Qt::CaseInsensitive))
            xErrors << m;
    });
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a/index.m3u8")));
    QStringList mpvLog;
    // Connected before the window goes, to collect what mpv logs during teardown.
    QObject::connect(surface()->player(), &MpvPlayer::logMessage,
                     [&](const QString &, const QString &, const QString &text) { mpvLog << text; });
    w.reset();
    testsupport::pump(300);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(xErrors.isEmpty()) << xErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(mpvLog.join(QLatin1Char('\n')).contains(QLatin1String("X11 error"), Qt::CaseInsensitive));
}

} // namespace

// While the sound is off a small mark says so over the picture, whatever
// plays; it goes with the sound back on.
TEST_F(VideoSurfaceTest, MuteMarkStaysWhileMuted)
{
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));
    const QRect corner(0, 0, 76, 30); // testsrc's black bar
    ASSERT_TRUE(waitUntil([&] { return showsTestsrc(screen()); }, 5000));
    // Before muting, the corner is almost free of white.
    EXPECT_LT(whiteShare(screen(), corner), 0.002);
    surface()->setMuted(true);
    // Once muted, more than 2 % of the corner must turn white.
    EXPECT_TRUE(waitUntil([&] { return whiteShare(screen(), corner) > 0.02; }, 3000));
    // Still there after a change of channel.
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));
    ASSERT_TRUE(waitUntil([&] { return showsTestsrc(screen()); }, 5000));
    // Checked straight after the new first frame: the mark does not need to be raised again.
    EXPECT_GT(whiteShare(screen(), corner), 0.02);
    surface()->setMuted(false);
    EXPECT_TRUE(waitUntil([&] { return whiteShare(screen(), corner) < 0.002; }, 3000));
}

// A scheme written in capitals is the same address: it plays.
TEST_F(VideoSurfaceTest, SchemeInCapitalsPlays)
{
    const QString url = streams->url(QStringLiteral("a.mp4"));
    ASSERT_TRUE(url.startsWith(QStringLiteral("http://")));
    surface()->play(QStringLiteral("HTTP://") + url.mid(7));
    EXPECT_TRUE(waitUntil([&] { return surface()->isShowingVideo(); }, kStatusDeadlineMs))
        << surface()->statusText().toStdString();
}

// The player's own scripts (statistics page, console, automatic profiles)
// are never loaded: nothing of them is used, and each is a thread per player.
TEST_F(VideoSurfaceTest, NoBuiltInScriptsRun)
{
    ASSERT_TRUE(playUntilFirstFrame(QStringLiteral("a.mp4")));
    QStringList names;
    // Each thread of the process has a directory under /proc/self/task whose comm file holds its
    // name; this works on Linux only.
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        // A thread that ended between listing and reading is simply skipped.
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLatin1(comm.readAll().trimmed());
    }
    // Script threads are named "mpv/lua script" (two a player before).
    EXPECT_FALSE(names.join(' ').contains(QStringLiteral("lua"))) << names.join(' ').toStdString();
}
