// Channels opened before they are asked for, seen from outside: the real
// program under Xvfb with real local streams, real keys and a real sound
// server. Timings live in the zap benchmark; this checks behaviour.

#include "app/application.h"
#include "app/mainwindow.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "localhttpserver.h"
#include "localstreams.h"
#include "platform/mpvplayer.h"
#include "pixelprobe.h"
#include "video/videosurface.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

void xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
    pump(50);
}

// Streams playing into the sound server right now.
int soundStreams()
{
    QProcess p;
    p.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs") });
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return -1;
    int n = 0;
    for (const QByteArray &line : p.readAll().split('\n'))
        n += line.trimmed().isEmpty() ? 0 : 1;
    return n;
}

class PreparedChannels : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        streams = new LocalStreams(sourceDir() + QStringLiteral("/scripts/make_colour_channels.sh"), 60);
    }
    static void TearDownTestSuite()
    {
        delete streams;
        streams = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(streams->isReady()) << qPrintable(streams->error());
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
    }

    void writeCatalogue(const QList<QPair<QByteArray, QString>> &channels)
    {
        QByteArray text;
        for (const auto &c : channels) {
            if (!text.isEmpty())
                text += '}';
            text += c.first + ";UK`" + c.second.toUtf8() + "``";
        }
        dir.write(QStringLiteral("uninit.dll"), text);
    }

    MainWindow *start(int prepared)
    {
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        settings.setValue(QStringLiteral("player/preparedChannels"), prepared);
        // Each case starts from nothing playing.
        settings.setValue(QStringLiteral("player/resumeLastChannel"), false);
        app = std::make_unique<Application>(AppSettings {}, nullptr);
        app->start();
        MainWindow *f = app->mainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        EXPECT_TRUE(waitUntil([&] { return f->channels().viewCount > 0; }, 15000));
        f->activateWindow();
        f->setFocus();
        waitUntil([&] { return QApplication::activeWindow() == f; }, 3000);
        return f;
    }

    static QString colourOnScreen(MainWindow *f) { return dominantColour(grabScreenArea(f->videoSurface())); }

    static bool readyFor(MainWindow *f, const QStringList &addresses)
    {
        QStringList ready = f->videoSurface()->preparedAddresses();
        QStringList want = addresses;
        ready.sort();
        want.sort();
        return ready == want;
    }

    static LocalStreams *streams;
    WorkDir dir;
    MessageCatcher messages;
    std::unique_ptr<Application> app;
};

LocalStreams *PreparedChannels::streams = nullptr;

} // namespace

// Down to a prepared neighbour: its moving picture and its sound, and no
// other player heard; the prepared ones follow the list through a search.
TEST_F(PreparedChannels, NeighbourShowsWithSoundAndFollowsTheList)
{
    const QString red = streams->url(QStringLiteral("red.mp4"));
    const QString green = streams->url(QStringLiteral("green.mp4"));
    const QString blue = streams->url(QStringLiteral("blue.mp4"));
    writeCatalogue({ { "Red", red }, { "Green", green }, { "Blue", blue } });
    const int handlesBefore = MpvPlayer::handlesCreated();
    MainWindow *f = start(2);

    xdotool({ "key", "Down" });
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 10000));
    EXPECT_EQ(f->videoSurface()->currentAddress(), red);
    // Next and previous (the ends wrap): green and blue, paused and silent.
    ASSERT_TRUE(waitUntil([&] { return readyFor(f, { green, blue }); }, 10000))
        << qPrintable(f->videoSurface()->preparedAddresses().join(' '));
    EXPECT_TRUE(waitUntil([&] { return soundStreams() == 1; }, 5000)) << soundStreams();
    EXPECT_EQ(colourOnScreen(f), QStringLiteral("red"));

    QSignalSpy shown(f->videoSurface(), &VideoSurface::firstFrameShown);
    xdotool({ "key", "Down" });
    EXPECT_EQ(f->videoSurface()->currentAddress(), green);
    ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == QLatin1String("green"); }, 3000)) << qPrintable(colourOnScreen(f));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 2000));
    EXPECT_EQ(shown.first().value(0).toString(), green);
    // Moving, not a still of the first frame.
    const QImage a = grabScreenArea(f->videoSurface());
    pump(400);
    const QImage b = grabScreenArea(f->videoSurface());
    EXPECT_NE(a, b);
    // One sound stream: the shown channel's; the one before went silent.
    EXPECT_TRUE(waitUntil([&] { return soundStreams() == 1; }, 5000)) << soundStreams();
    EXPECT_NE(f->videoSurface()->player()->propertyString(QStringLiteral("current-ao")), QStringLiteral("null"));
    EXPECT_EQ(f->videoSurface()->player()->propertyString(QStringLiteral("pause")), QStringLiteral("no"));
    // The pointer over that picture still reaches the window: a movement
    // starts the mode buttons' hiding, the next one brings them back.
    const QPoint centre = f->videoSurface()->mapToGlobal(f->videoSurface()->rect().center());
    auto movePointer = [&](int dx) {
        xdotool({ "mousemove", QString::number(centre.x() + dx), QString::number(centre.y()) });
        xdotool({ "mousemove", QString::number(centre.x() + dx + 3), QString::number(centre.y()) });
    };
    movePointer(0);
    ASSERT_TRUE(waitUntil([&] { return !f->modeButtons()[0]->isVisible(); }, 5000));
    movePointer(10);
    EXPECT_TRUE(waitUntil([&] { return f->modeButtons()[0]->isVisible(); }, 2000));

    // Around green now: blue next, red before.
    ASSERT_TRUE(waitUntil([&] { return readyFor(f, { blue, red }); }, 10000))
        << qPrintable(f->videoSurface()->preparedAddresses().join(' '));
    // The shown one plus two prepared: no handle per change.
    EXPECT_LE(MpvPlayer::handlesCreated() - handlesBefore, 3);

    // Full screen keeps them: the change there is as quick, the way back too.
    const int handlesWindowed = MpvPlayer::handlesCreated();
    f->toggleFullScreen();
    ASSERT_TRUE(waitUntil([&] { return f->fullScreenOn(); }, 3000));
    pump(500);
    EXPECT_TRUE(readyFor(f, { blue, red })) << qPrintable(f->videoSurface()->preparedAddresses().join(' '));
    f->zapBy(1);
    ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == QLatin1String("blue"); }, 3000)) << qPrintable(colourOnScreen(f));
    f->zapBy(-1);
    ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == QLatin1String("green"); }, 3000)) << qPrintable(colourOnScreen(f));
    f->toggleFullScreen();
    ASSERT_TRUE(waitUntil([&] { return !f->fullScreenOn(); }, 3000));
    EXPECT_EQ(MpvPlayer::handlesCreated(), handlesWindowed);
    ASSERT_TRUE(waitUntil([&] { return readyFor(f, { blue, red }); }, 10000))
        << qPrintable(f->videoSurface()->preparedAddresses().join(' '));

    // A search leaves one channel listed: only it is kept ready.
    xdotool({ "key", "ctrl+f" });
    ASSERT_TRUE(waitUntil([&] { return f->isSearching(); }, 2000));
    xdotool({ "type", "blu" });
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 1; }, 2000));
    ASSERT_TRUE(waitUntil([&] { return readyFor(f, { blue }); }, 10000))
        << qPrintable(f->videoSurface()->preparedAddresses().join(' '));
    xdotool({ "key", "Escape" });
    ASSERT_TRUE(waitUntil([&] { return readyFor(f, { blue, red }); }, 10000))
        << qPrintable(f->videoSurface()->preparedAddresses().join(' '));

    // Back up to red, which was the shown one before: prepared again.
    xdotool({ "key", "Up" });
    ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == QLatin1String("red"); }, 3000)) << qPrintable(colourOnScreen(f));
    EXPECT_TRUE(waitUntil([&] { return soundStreams() == 1; }, 5000)) << soundStreams();
}

// A server that refuses more connections: its channels are not prepared
// again this run, and the shown channel still plays.
TEST_F(PreparedChannels, RefusedStreamStopsPreparingItsHost)
{
    LocalHttpServer strict;
    strict.serve("/one.ts", "too many connections", 429);
    strict.serve("/two.ts", "too many connections", 429);
    const QString host = QStringLiteral("http://localhost:%1").arg(QUrl(strict.base()).port());
    const QString red = streams->url(QStringLiteral("red.mp4"));
    writeCatalogue({ { "One", host + QStringLiteral("/one.ts") }, { "Red", red }, { "Two", host + QStringLiteral("/two.ts") } });
    MainWindow *f = start(2);
    QSignalSpy stopped(f->videoSurface(), &VideoSurface::preparingStopped);

    f->zapToRow(1);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return !stopped.isEmpty(); }, 10000));
    EXPECT_TRUE(stopped.first().value(0).toString().contains(QStringLiteral("localhost"))) << qPrintable(stopped.first().value(0).toString());
    EXPECT_TRUE(stopped.first().value(0).toString().contains(QStringLiteral("429")));
    // Nothing of that host is asked for any more while red plays on.
    pump(500);
    const qsizetype requests = strict.requests.size();
    pump(2500);
    EXPECT_EQ(strict.requests.size(), requests);
    EXPECT_TRUE(f->videoSurface()->preparedAddresses().isEmpty());
    EXPECT_TRUE(f->videoSurface()->isShowingVideo());
    EXPECT_EQ(stopped.size(), 1);
}

// A dead channel (its server's port closed) beside channels of the same
// machine: it fails on its own, is asked for once, and preparation stays on.
TEST_F(PreparedChannels, DeadChannelLeavesPreparationOn)
{
    const QString red = streams->url(QStringLiteral("red.mp4"));
    const QString green = streams->url(QStringLiteral("green.mp4"));
    const QString dead = LocalStreams::deadUrl();
    writeCatalogue({ { "Red", red }, { "Dead", dead }, { "Green", green } });
    MainWindow *f = start(2);
    QSignalSpy stopped(f->videoSurface(), &VideoSurface::preparingStopped);
    f->zapToRow(0);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return readyFor(f, { green }); }, 10000))
        << qPrintable(f->videoSurface()->preparedAddresses().join(' '));

    f->zapToRow(1);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->statusText() == VideoSurface::unavailableText(); }, 10000));
    EXPECT_TRUE(stopped.isEmpty()) << qPrintable(stopped.value(0).value(0).toString());
    // Back on red, its neighbours are prepared again.
    f->zapToRow(0);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return readyFor(f, { green }); }, 10000))
        << qPrintable(f->videoSurface()->preparedAddresses().join(' '));
    EXPECT_TRUE(stopped.isEmpty());
}

// Preparation off: one player, as before.
TEST_F(PreparedChannels, SettingZeroCreatesNoExtraPlayer)
{
    writeCatalogue({ { "Red", streams->url(QStringLiteral("red.mp4")) },
                     { "Green", streams->url(QStringLiteral("green.mp4")) },
                     { "Blue", streams->url(QStringLiteral("blue.mp4")) } });
    const int handlesBefore = MpvPlayer::handlesCreated();
    MainWindow *f = start(0);
    f->zapToRow(0);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 10000));
    pump(1500);
    f->zapBy(1);
    ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == QLatin1String("green"); }, 10000));
    EXPECT_EQ(MpvPlayer::handlesCreated() - handlesBefore, 1);
    EXPECT_EQ(f->videoSurface()->preparedPlayerCount(), 0);
}
