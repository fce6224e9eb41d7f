// The whole program driven the way a person drives it: the real pointer,
// wheel and keyboard through the X server, a local catalogue server and
// local test channels, the sound server.
#include "catalogueserver.h"
#include "mainwindowfixture.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "localstreams.h"
#include "video/videosurface.h"
#include "xwindowfinder.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using testsupport::pump;
using testsupport::waitUntil;

namespace {

void xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
}

void pointAt(const QWidget *w, QPoint at = {})
{
    const QPoint p = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    pump(100);
}

void clickOn(const QWidget *w)
{
    pointAt(w);
    xdotool({"click", "1"});
    pump(200);
}


} // namespace

TEST(EndToEnd, WatchPageFilterFullScreenVolumeAndClose)
{
    LocalStreams streams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 10);
    ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
    QByteArray served;
    for (int i = 0; i < 16; ++i) {
        if (i)
            served += '}';
        served += "Channel " + QByteArray::number(i) + (i % 2 ? ";Chile" : ";Norway") + '`' +
                  streams.url(i % 2 ? "b/index.m3u8" : "a.mp4").toUtf8() + "``" + (i == 3 ? "1" : "");
    }
    QTemporaryDir dir;
    QFile f(dir.filePath("served.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(served);
    f.close();
    testsupport::CatalogueServer server({QStringLiteral("--catalogue"), f.fileName()});
    ASSERT_TRUE(server.running());
    AppSettings settings;
    settings.primary = settings.fallback = server.base();

    StartedWindow w(settings);
    MainWindow &form = *w;
    bool ended = false;
    QObject::connect(&form, &MainWindow::unloaded, [&] { ended = true; });

    // The update window comes, the first page follows.
    ASSERT_TRUE(waitUntil([&] { return form.updateWindow() && form.updateWindow()->isVisible(); }, 3000));
    ASSERT_TRUE(waitUntil([&] { return form.channelButtons()[0]->isEnabled(); }, 6000));
    EXPECT_EQ(form.channelButtons()[0]->Caption(), QStringLiteral("Channel 0;Norway"));
    EXPECT_TRUE(waitUntil([&] { return !form.updateWindow()->isVisible(); }, 3500));
    EXPECT_TRUE(w.messages.texts().isEmpty()) << qPrintable(w.messages.texts().join('|'));

    // A click plays the channel.
    clickOn(form.channelButtons()[1]);
    EXPECT_TRUE(waitUntil([&] { return form.videoSurface()->isShowingVideo(); }, 10000));
    EXPECT_EQ(form.markedRow(), QStringLiteral("1"));

    // The wheel pages by seven.
    pointAt(form.channelButtons()[2]);
    xdotool({"click", "5"});
    EXPECT_TRUE(waitUntil([&] { return form.pageScroll()->value() == 7; }, 2000));
    xdotool({"click", "4"});
    EXPECT_TRUE(waitUntil([&] { return form.pageScroll()->value() == 0; }, 2000));

    // Choose a country in the list with the keyboard, then apply it.
    clickOn(form.countrySelector());
    xdotool({"key", "Down"});
    xdotool({"key", "Down"});
    xdotool({"key", "Return"});
    pump(300);
    EXPECT_EQ(form.countrySelector()->currentText(), QStringLiteral("Chile"));
    clickOn(form.applyCountryButton());
    EXPECT_TRUE(waitUntil([&] { return form.channels().viewCount == 8; }, 2000));
    EXPECT_EQ(form.channelButtons()[0]->Caption(), QStringLiteral("Channel 1;Chile"));

    // Full screen and back with Escape.
    const QRect outer = form.frameGeometry();
    pointAt(form.videoSurface());
    clickOn(form.modeButtons()[0]);
    EXPECT_TRUE(waitUntil([&] { return form.fullScreenOn() && form.geometry() == form.screen()->geometry(); }, 3000));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !form.fullScreenOn() && form.frameGeometry() == outer; }, 3000));
    EXPECT_TRUE(form.videoSurface()->isShowingVideo());

    // Volume down and up through the buttons.
    testsupport::pactlSetPercent(50);
    ASSERT_TRUE(waitUntil([&] { return form.volumeLabel()->text() == QStringLiteral("50"); }, 2500));
    clickOn(form.volumeButtons()[0]);
    EXPECT_TRUE(waitUntil([&] { return testsupport::pactlPercent() == 45 && form.volumeLabel()->text() == QStringLiteral("45"); }, 2500));
    clickOn(form.volumeButtons()[1]);
    EXPECT_TRUE(waitUntil([&] { return testsupport::pactlPercent() == 50; }, 2500));

    // Closed through the window manager: the whole catalogue is saved.
    XWindowFinder x;
    x.requestClose(form.winId());
    EXPECT_TRUE(waitUntil([&] { return ended; }, 3000));
    EXPECT_EQ(w.dir.read(QStringLiteral("uninit.dll")), served + "\r\n");
}
