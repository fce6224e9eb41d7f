// The main window with the real services around it: the catalogue server,
// the sound server, the pointer's wheel and the player.
#include "catalogueserver.h"
#include "mainwindowfixture.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "localstreams.h"
#include "pixelprobe.h"
#include "video/videosurface.h"
#include "xwindowfinder.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using testsupport::CatalogueServer;
using testsupport::pump;
using testsupport::waitUntil;

namespace {

QByteArray channels(int n, const QString &address = QStringLiteral("http://127.0.0.1:9/none"))
{
    static const char *countries[] = {"Norway", "Chile", "Japan"};
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        if (i)
            out += '}';
        out += "Channel " + QByteArray::number(i) + ';' + countries[i % 3] + '`' + address.toUtf8() + "``";
    }
    return out;
}

QString writeCatalogue(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("served.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}


AppSettings servers(const QString &base, const QString &key = {})
{
    AppSettings s;
    s.primary = s.fallback = base;
    s.key = key;
    return s;
}

void xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
}

// Every named control's rectangle, the video surface and the panel bar
// included, as text so that a failure names the control.
QMap<QString, QString> controlGeometries(const MainWindow &f)
{
    QMap<QString, QString> out;
    for (QWidget *w : f.findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->isWindow())
            continue;
        const QRect r = w->geometry();
        out[w->objectName()] = QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

QString differences(const QMap<QString, QString> &want, const QMap<QString, QString> &got)
{
    QStringList out;
    for (auto it = want.begin(); it != want.end(); ++it) {
        if (got.value(it.key()) != it.value())
            out << it.key() + QLatin1Char(' ') + got.value(it.key()) + QStringLiteral(" (saved ") + it.value() + QLatin1Char(')');
    }
    return out.join(QStringLiteral("; "));
}

// Round trips of Full Screen and Escape, the Escape typed by another X
// client to whatever has the focus (no --window: a synthetic event would
// not reach the system-wide observer). The timing of the key against the
// window manager's answers varies from trip to trip: at once, a little
// later, once the full screen has settled; press and release together or
// apart. before(i) runs ahead of each trip. Returns the trips that did not
// end with every control at its saved geometry.
QStringList fullScreenRoundTrips(StartedWindow &w, int trips, const std::function<void(int)> &before = {})
{
    // The panel bar is centred by every layout pass, not at its design place.
    w->placeControls(0, 0);
    const QRect outer = w->frameGeometry();
    const QRect screen = w->screen()->geometry();
    const auto saved = controlGeometries(*w);
    QStringList failures;
    for (int i = 0; i < trips; ++i) {
        if (before)
            before(i);
        emit w->modeButtons()[0]->Click();
        switch (i % 4) {
        case 0: break;
        case 1: pump(20); break;
        case 2: pump(60); break;
        default: waitUntil([&] { return w->geometry() == screen; }, 3000); break;
        }
        if (i % 2 == 0) {
            xdotool({"key", "Escape"});
        } else {
            xdotool({"keydown", "Escape"});
            pump(i % 3 * 15);
            xdotool({"keyup", "Escape"});
        }
        const bool back = waitUntil([&] { return !w->fullScreenOn() && w->frameGeometry() == outer; }, 3000);
        // Late reports of the window manager have had their chance.
        pump(150);
        const auto now = controlGeometries(*w);
        if (!back || w->frameGeometry() != outer || now != saved)
            failures << QStringLiteral("trip %1: %2 %3").arg(i).arg(back ? "" : "not back;").arg(differences(saved, now))
                     + QStringLiteral(" outer %1,%2 %3x%4").arg(w->frameGeometry().x()).arg(w->frameGeometry().y()).arg(w->frameGeometry().width()).arg(w->frameGeometry().height());
    }
    return failures;
}



} // namespace

TEST(MainWindowUpdate, FirstUpdateShowsTheFirstPageAndTheCountries)
{
    QTemporaryDir served;
    const QByteArray text = channels(20);
    CatalogueServer server({QStringLiteral("--catalogue"), writeCatalogue(served, text)});
    ASSERT_TRUE(server.running());
    StartedWindow w(servers(server.base(), QStringLiteral("k")));

    ASSERT_TRUE(waitUntil([&] { return w->channelButtons()[0]->isEnabled(); }, 6000));
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(w->channelButtons()[k]->Caption(), QStringLiteral("Channel %1;%2").arg(k).arg(
                                                      QStringList{"Norway", "Chile", "Japan"}[k % 3]));
    EXPECT_EQ(w->numberLabels()[6]->text(), QStringLiteral("7"));
    QStringList items;
    for (int i = 0; i < w->countrySelector()->count(); ++i)
        items << w->countrySelector()->itemText(i);
    EXPECT_EQ(items, (QStringList{" All", "Norway", "Chile", "Japan"}));
    EXPECT_EQ(w.dir.read(QStringLiteral("uninit.dll")), text + "\r\n");
    EXPECT_FALSE(server.contacted(QStringLiteral("/Vistrel/")));
    // The update window hides itself two seconds after it is done.
    ASSERT_NE(w->updateWindow(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !w->updateWindow()->isVisible(); }, 3500));

    // Apply a country, then " All" again.
    w->countrySelector()->setCurrentIndex(w->countrySelector()->findText(QStringLiteral("Chile")));
    emit w->applyCountryButton()->Click();
    EXPECT_EQ(w->channels().viewCount, 7);
    EXPECT_EQ(w->channelButtons()[0]->Caption(), QStringLiteral("Channel 1;Chile"));
    w->countrySelector()->setCurrentIndex(0);
    emit w->applyCountryButton()->Click();
    EXPECT_EQ(w->channels().viewCount, 20);
    EXPECT_EQ(w->numberLabels()[0]->text(), QStringLiteral("1"));
}

TEST(MainWindowUpdate, ServersDownKeepTheSavedCatalogue)
{
    CatalogueServer server({QStringLiteral("--primary-mode"), QStringLiteral("error"),
                            QStringLiteral("--fallback-mode"), QStringLiteral("empty")});
    ASSERT_TRUE(server.running());
    testsupport::WorkDir dir;
    testsupport::MessageCatcher messages;
    const QByteArray saved = channels(3) + "\r\n";
    dir.write(QStringLiteral("uninit.dll"), saved);
    auto form = std::make_unique<MainWindow>(servers(server.base()));
    form->load();
    form->show();
    ASSERT_TRUE(waitUntil([&] { return form->channelButtons()[0]->isEnabled(); }, 6000));
    EXPECT_EQ(form->channels().viewCount, 3);
    EXPECT_FALSE(form->channelButtons()[3]->isEnabled());
    EXPECT_EQ(form->updateWindow()->statusText(), UpdateWindow::failedText());
    EXPECT_EQ(dir.read(QStringLiteral("uninit.dll")), saved);
}

TEST(MainWindowVolume, DisplayFollowsTheSystemAndButtonsStepByFive)
{
    StartedWindow w;
    testsupport::pactlSetPercent(37);
    EXPECT_TRUE(waitUntil([&] { return w->volumeLabel()->text() == QStringLiteral("37"); }, 2500));
    testsupport::pactlSetPercent(50);
    EXPECT_TRUE(waitUntil([&] { return w->volumeLabel()->text() == QStringLiteral("50"); }, 2500));

    const struct { int start, button, expected; } cases[] = {
        {50, 0, 45}, {45, 1, 50}, {3, 0, 3}, {3, 1, 8}, {100, 1, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start * 10 + c.button);
        testsupport::pactlSetPercent(c.start);
        ASSERT_TRUE(waitUntil([&] { return w->volumeLabel()->text() == QString::number(c.start); }, 2500));
        emit w->volumeButtons()[c.button]->Click();
        EXPECT_TRUE(waitUntil([&] { return testsupport::pactlPercent() == c.expected; }, 2000)) << testsupport::pactlPercent();
        EXPECT_TRUE(waitUntil([&] { return w->volumeLabel()->text() == QString::number(c.expected); }, 2500));
    }
}

TEST(MainWindowWheel, RealWheelPagesBySeven)
{
    QTemporaryDir served;
    CatalogueServer server({QStringLiteral("--catalogue"), writeCatalogue(served, channels(20))});
    StartedWindow w(servers(server.base()));
    ASSERT_TRUE(waitUntil([&] { return w->channels().viewCount == 20; }, 6000));
    w->activateWindow();
    const QPoint over = w->channelButtons()[3]->mapToGlobal(QPoint(20, 10));
    const QPoint overBar = w->pageScroll()->mapToGlobal(QPoint(5, 60));
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(over.x()), QString::number(over.y())});
    pump(100);
    QList<int> seen;
    for (const char *button : {"5", "5", "5", "4", "4"}) {
        QProcess::execute(QStringLiteral("xdotool"), {"click", button});
        pump(150);
        seen << w->pageScroll()->value();
    }
    EXPECT_EQ(seen, (QList<int>{7, 13, 13, 6, 0}));
    // Over the scroll bar a notch still pages by seven, not by the bar's step.
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(overBar.x()), QString::number(overBar.y())});
    pump(100);
    QProcess::execute(QStringLiteral("xdotool"), {"click", "5"});
    pump(150);
    EXPECT_EQ(w->pageScroll()->value(), 7);

    // Over the country selector the wheel pages too, and picks no country.
    ASSERT_EQ(w->countrySelector()->currentIndex(), 0);
    const QPoint overCombo = w->countrySelector()->mapToGlobal(w->countrySelector()->rect().center());
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(overCombo.x()), QString::number(overCombo.y())});
    pump(100);
    seen.clear();
    for (const char *button : {"5", "4", "4"}) {
        QProcess::execute(QStringLiteral("xdotool"), {"click", button});
        pump(150);
        seen << w->pageScroll()->value() << w->countrySelector()->currentIndex();
    }
    EXPECT_EQ(seen, (QList<int>{13, 0, 6, 0, 0, 0}));
    EXPECT_EQ(w->countrySelector()->currentText(), QStringLiteral(" All"));
}

TEST(MainWindowPlayback, ClickingAChannelPlaysItOnOnePlayer)
{
    LocalStreams streams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 10);
    ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
    QTemporaryDir served;
    const QByteArray text = "Pattern;Test`" + streams.url("a.mp4").toUtf8() + "``}Bars;Test`" +
                            streams.url("b/index.m3u8").toUtf8() + "``}Radio;Test`" + streams.url("b.mp4").toUtf8() +
                            "`r`}Dead;Test`" + LocalStreams::deadUrl().toUtf8() + "``}Local;Test`file:///etc/passwd``";
    CatalogueServer server({QStringLiteral("--catalogue"), writeCatalogue(served, text)});
    StartedWindow w(servers(server.base()));
    ASSERT_TRUE(waitUntil([&] { return w->channels().viewCount == 5; }, 6000));
    VideoSurface *video = w->videoSurface();
    QSignalSpy firstFrames(video, &VideoSurface::firstFrameShown);

    emit w->channelButtons()[0]->Click();
    ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo(); }, 10000));
    EXPECT_EQ(firstFrames.size(), 1);
    pump(300);
    // The test pattern's colour bars fill a good part of the surface.
    const QImage shown = grabScreenArea(video);
    int lit = 0;
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
            lit += qGray(shown.pixel(x, y)) > 60;
    EXPECT_GT(lit, (shown.width() / 4) * (shown.height() / 4) / 3)
        << (shown.save(QDir::temp().filePath("mainwindow-playback.png")), "see mainwindow-playback.png");
    MpvPlayer *player = video->player();

    emit w->channelButtons()[1]->Click();
    ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && video->currentAddress().endsWith("b/index.m3u8"); }, 10000));
    EXPECT_EQ(video->player(), player);

    // An "r" row starts nothing: the last channel goes on.
    emit w->channelButtons()[2]->Click();
    EXPECT_TRUE(video->currentAddress().endsWith("b/index.m3u8"));
    EXPECT_EQ(w->markedRow(), QStringLiteral("2"));

    emit w->channelButtons()[3]->Click();
    EXPECT_TRUE(waitUntil([&] { return video->statusText() == VideoSurface::unavailableText(); }, 10000));
    emit w->channelButtons()[4]->Click();
    EXPECT_TRUE(waitUntil([&] { return video->statusText() == VideoSurface::unavailableText(); }, 2000));
    EXPECT_FALSE(video->isShowingVideo());
}

TEST(MainWindowModes, FullScreenRoundTripsRestoreEveryControl)
{
    StartedWindow w;
    const QStringList failures = fullScreenRoundTrips(w, 50);
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(QLatin1Char('\n')));
}

TEST(MainWindowModes, FullScreenRoundTripsWhileAStreamPlays)
{
    LocalStreams streams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 10);
    ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
    QTemporaryDir served;
    const QByteArray text = "Pattern;Test`" + streams.url("a.mp4").toUtf8() + "``}Bars;Test`" +
                            streams.url("b/index.m3u8").toUtf8() + "``}Short;Test`" + streams.url("short.mp4").toUtf8() + "``";
    CatalogueServer server({QStringLiteral("--catalogue"), writeCatalogue(served, text)});
    StartedWindow w(servers(server.base()));
    ASSERT_TRUE(waitUntil([&] { return w->channels().viewCount == 3; }, 6000));
    VideoSurface *video = w->videoSurface();
    emit w->channelButtons()[0]->Click();
    ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo(); }, 10000));
    QSignalSpy shown(video, &VideoSurface::firstFrameShown);
    QSignalSpy ended(video, &VideoSurface::playbackEnded);

    // Every other trip starts a channel just before it, so the player's
    // reports (first picture, end of the short channel) land in the middle
    // of the switches.
    const QStringList failures = fullScreenRoundTrips(w, 50, [&](int i) {
        if (i % 2)
            emit w->channelButtons()[i / 2 % 3]->Click();
    });
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(QLatin1Char('\n')));
    EXPECT_GT(shown.count() + ended.count(), 10);
}

// Closing the window while the update waits on a silent server ends the
// program at once and leaves the saved catalogue whole.
TEST(MainWindowShutdown, CloseWhileTheUpdateWaits)
{
    CatalogueServer server({QStringLiteral("--primary-mode"), QStringLiteral("hang"),
                            QStringLiteral("--fallback-mode"), QStringLiteral("hang")});
    testsupport::WorkDir dir;
    const QByteArray saved = channels(4) + "\r\n";
    dir.write(QStringLiteral("uninit.dll"), saved);
    // Seeded as the launcher does.
    QFile::copy(testsupport::sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));

    QProcess app;
    app.setWorkingDirectory(dir.path());
    app.start(testsupport::binaryDir() + QStringLiteral("/vistrel"), {"--primary", server.base(), "--fallback", server.base()});
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return server.contacted(QStringLiteral("/list.php")); }, 8000));

    XWindowFinder x;
    const auto windows = x.find(app.processId(), QStringLiteral("Vistrel"));
    ASSERT_FALSE(windows.empty());
    QElapsedTimer t;
    t.start();
    // What the title bar's close button makes the window manager send.
    x.requestClose(windows.front());
    ASSERT_TRUE(app.waitForFinished(3000));
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dir.read(QStringLiteral("uninit.dll")), saved);
}
