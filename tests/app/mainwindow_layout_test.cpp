// Layout pass and viewing modes on a real window under a window manager.
#include "mainwindowfixture.h"
#include "localstreams.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "video/videosurface.h"
#include "platform/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

// Found by gtest through the argument's namespace.
void PrintTo(const QMap<QString, QString> &m, std::ostream *os)
{
    // Pairs come out in the map's key order, so a failing comparison lists the controls
    // alphabetically, each as name=x,y wxh.
    for (auto it = m.begin(); it != m.end(); ++it)
        *os << it.key().toStdString() << '=' << it.value().toStdString() << ' ';
}

using testsupport::pump;
using testsupport::waitUntil;

namespace {

// Every named control's rectangle as text, so a failure names the control.
// The panel bar is left out unless asked for: every layout pass re-centres it.
QMap<QString, QString> geometries(const MainWindow &f, bool withPanelBar = false)
{
    QMap<QString, QString> out;
    for (QWidget *w : f.findChildren<QWidget *>()) {
        // Top-level widgets are skipped because their geometry is in screen coordinates, not the
        // window's, and unnamed children have no key to be stored under.
        if (w->objectName().isEmpty() || w->isWindow() || (!withPanelBar && w == f.panelToggle()))
            continue;
        const QRect r = w->geometry();
        // A control at 120,45 sized 300 by 25 is stored as "120,45 300x25", the form that rect()
        // parses back.
        out[w->objectName()] = QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

QRect rect(const QMap<QString, QString> &g, const char *name)
{
    // Splitting "120,45 300x25" on comma, space or x gives 120, 45, 300 and 25. A name absent from
    // the map gives a single empty piece, so the result is a null rectangle.
    const QStringList p = g.value(QString::fromLatin1(name)).split(QRegularExpression(QStringLiteral("[, x]")));
    return p.size() == 4 ? QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()) : QRect();
}


// Runs the X property tool on the window's native id and returns what it printed. Callers look for
// an atom with contains(), and a run not finished within three seconds leaves only what was
// printed so far.
QString xprop(const QWidget &w, const char *property)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w.winId()), QString::fromLatin1(property)});
    p.waitForFinished(3000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void xdotool(const QStringList &args)
{
    // Blocks until xdotool exits, but the events it causes reach Qt only when the event loop runs,
    // which is why callers pump or wait afterwards.
    QProcess::execute(QStringLiteral("xdotool"), args);
}

// Waits until the real window has caught up with the size the program asked for.
bool settled(const MainWindow &f)
{
    // The outer size is kept in twips and the frame in pixels, so the frame is converted before
    // comparing. Returns false after three seconds without a match.
    return waitUntil([&] { return f.outerWidth() == twips::fromPx(f.frameGeometry().width()) &&
                                  f.outerHeight() == twips::fromPx(f.frameGeometry().height()); }, 3000);
}

} // namespace

// The window grows by 1000 twips across and 500 down. The video surface takes all of the growth,
// the right-hand groups shift by the width change, the bottom-right ones by both changes, and the
// bottom row only by the height change.
TEST(MainWindowLayout, WiderAndTallerMovesEachGroup)
{
    StartedWindow w;
    const auto before = geometries(*w, true);
    w->setOuterWidth(w->outerWidth() + 1000);
    w->setOuterHeight(w->outerHeight() + 500);
    ASSERT_TRUE(settled(*w));
    // Lets the layout pass triggered by the resize run before the new rectangles are read.
    pump(100);
    const auto after = geometries(*w, true);
    // The expected shifts are the twip growth in whole pixels, computed once so that every group
    // is checked against the same offset.
    const int dx = twips::toPx(1000), dy = twips::toPx(500);

    EXPECT_EQ(rect(after, "videoSurface"), rect(before, "videoSurface").adjusted(0, 0, dx, dy));
    for (const char *name : {"gxButtons_H1_0", "gxButtons_H1_6", "Label1_3", "VScroll1", "Label2", "Combo1",
                             "gxButtons_H8", "ver", "Label8", "Frame1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rect(after, name), rect(before, name).translated(dx, 0));
    }
    for (const char *name : {"gxButtons_H2_0", "gxButtons_H2_1", "Label3", "Label4", "Line1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rect(after, name), rect(before, name).translated(dx, dy));
    }
    for (const char *name : {"gxButtons_H7_0", "gxButtons_H7_1", "gxButtons_H7_2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rect(after, name), rect(before, name).translated(0, dy));
    }
    // The panel bar stays centred on the outer height.
    EXPECT_EQ(rect(after, "Command1").x(), rect(before, "Command1").x() + dx);
    // Centred means half the outer height minus half of 1095 twips, converted to pixels, rather
    // than the old y moved by dy.
    EXPECT_EQ(rect(after, "Command1").y(), twips::toPx(w->outerHeight() / 2.0 - 1095 / 2.0));
}

TEST(MainWindowLayout, ShrinkingBelowTheLoadSizeSnapsBack)
{
    // Sizes below the design size are pulled back to it. Since the layout then sees no change,
    // every control keeps its rectangle.
    StartedWindow w;
    const auto before = geometries(*w);
    const int loadW = w->designWidth(), loadH = w->designHeight();
    w->setOuterWidth(loadW - 3000);
    w->setOuterHeight(loadH - 1500);
    ASSERT_TRUE(settled(*w));
    EXPECT_EQ(w->outerWidth(), loadW);
    EXPECT_EQ(w->outerHeight(), loadH);
    EXPECT_EQ(geometries(*w), before);

    // A drag through the window manager ends at the load size too.
    xdotool({"windowsize", QString::number(w->winId()), "300", "200"});
    // Gives the window manager time to apply the dragged size, and the window time to answer it,
    // before waiting for the frame to settle.
    pump(500);
    ASSERT_TRUE(settled(*w));
    EXPECT_EQ(w->outerWidth(), loadW);
    EXPECT_EQ(w->outerHeight(), loadH);
    EXPECT_EQ(rect(geometries(*w), "gxButtons_H2_1"), rect(before, "gxButtons_H2_1"));
}

TEST(MainWindowLayout, HiddenPanelAllowsASmallWindow)
{
    // With the panel hidden, the floor drops well below the load size: a 1500 by 1500 request ends
    // near 2000 by 2000, within 15 twips to allow for pixel rounding.
    StartedWindow w;
    w->panelToggle()->click();
    ASSERT_TRUE(w->panelHidden());
    w->setOuterWidth(1500);
    w->setOuterHeight(1500);
    ASSERT_TRUE(settled(*w));
    EXPECT_NEAR(w->outerWidth(), 2000, 15);
    EXPECT_NEAR(w->outerHeight(), 2000, 15);
}

TEST(MainWindowLayout, LayoutAtZeroOnlyAppliesTheMinimumAndCentresThePanelBar)
{
    StartedWindow w;
    // The bar is first pushed to y 3 so that the re-centring below can be seen to happen.
    w->panelToggle()->move(w->panelToggle()->x(), 3);
    const auto before = geometries(*w);
    // A zero size is below any minimum, so the pass only enforces the minimum and centres the bar,
    // and no other control may move.
    w->placeControls(0, 0);
    EXPECT_EQ(w->panelToggle()->y(), twips::toPx(w->outerHeight() / 2.0 - 1095 / 2.0));
    EXPECT_EQ(geometries(*w), before);
}

TEST(MainWindowLayout, MaximisedDisablesStripExtras)
{
    StartedWindow w;
    EXPECT_TRUE(w->modeButtons()[2]->isEnabled());
    // The window manager reports the maximised state back later, so the strip button's state is
    // waited for in both directions.
    w->showMaximized();
    EXPECT_TRUE(waitUntil([&] { return !w->modeButtons()[2]->isEnabled(); }));
    w->showNormal();
    EXPECT_TRUE(waitUntil([&] { return w->modeButtons()[2]->isEnabled(); }));
}

TEST(MainWindowModes, FullScreenAndEscapeFromAnywhere)
{
    StartedWindow w;
    const QRect outer = w->frameGeometry();
    const auto before = geometries(*w);
    // Kept to prove that the round trip leaves the video surface's native window in place rather
    // than recreated.
    const WId videoWindow = w->videoSurface()->winId();

    // Emitting the button's Click signal directly runs its handler without the button having to be
    // clicked on screen.
    emit w->modeButtons()[0]->Click();
    EXPECT_TRUE(w->fullScreenOn());
    const QRect screen = w->screen()->geometry();
    // Full screen makes the client area cover the whole screen; on failure, the streamed text
    // reports the geometry actually reached.
    EXPECT_TRUE(waitUntil([&] { return w->geometry() == screen; }, 3000)) << qPrintable(QStringLiteral("%1,%2 %3x%4").arg(w->geometry().x()).arg(w->geometry().y()).arg(w->geometry().width()).arg(w->geometry().height()));
    EXPECT_FALSE(w->panelToggle()->isVisible());
    for (auto *b : w->modeButtons())
        EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(w->videoSurface()->width(), screen.width());
    // The window manager sets the state when it gets to it: waited for.
    EXPECT_TRUE(waitUntil([&] { return xprop(*w, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }, 5000));

    // Pointer movement reveals nothing while full screen.
    xdotool({"mousemove", QString::number(screen.width() - 20), "5"});
    // The second move makes sure a motion happens even if the pointer already sat at the first
    // spot.
    xdotool({"mousemove", QString::number(screen.width() - 30), "6"});
    pump(200);
    for (auto *b : w->modeButtons())
        EXPECT_FALSE(b->isVisible());

    // Escape typed to whatever has the focus, not to this window.
    xdotool({"key", "Escape"});
    // The Escape from xdotool goes to whatever holds the focus, yet the window must still leave
    // full screen and get its exact frame back.
    EXPECT_TRUE(waitUntil([&] { return !w->fullScreenOn() && w->frameGeometry() == outer; }, 3000));
    // Late geometry reports from the window manager get a chance to arrive here, and they must not
    // disturb the restored frame.
    pump(300);
    EXPECT_EQ(w->frameGeometry(), outer);
    EXPECT_EQ(geometries(*w), before);
    EXPECT_TRUE(w->panelToggle()->isVisible());
    EXPECT_EQ(w->videoSurface()->winId(), videoWindow);
    EXPECT_TRUE(waitUntil([&] { return !xprop(*w, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }, 5000));
}

TEST(MainWindowModes, EscapeOutsideFullScreenChangesNothing)
{
    StartedWindow w;
    const QRect outer = w->frameGeometry();
    // Outside full screen, escaped() is a no-op even when called twice: no mode switches on, and
    // the frame keeps its place and size.
    w->escaped();
    w->escaped();
    EXPECT_FALSE(w->fullScreenOn());
    EXPECT_EQ(w->frameGeometry(), outer);
}

TEST(MainWindowModes, AlwaysOnTopHidesThePanelAndBringsItBack)
{
    StartedWindow w;
    const int width = w->outerWidth();
    // Turning always-on-top on hides the panel and narrows the outer width by exactly PanelWidth;
    // the second click undoes both.
    emit w->modeButtons()[1]->Click();
    EXPECT_TRUE(w->alwaysOnTop());
    EXPECT_TRUE(w->panelHidden());
    EXPECT_EQ(w->outerWidth(), width - MainWindow::PanelWidth);
    // The window manager sets the above-others state asynchronously, and it is seen through the
    // _NET_WM_STATE property.
    EXPECT_TRUE(waitUntil([&] { return xprop(*w, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }));

    emit w->modeButtons()[1]->Click();
    EXPECT_FALSE(w->alwaysOnTop());
    EXPECT_FALSE(w->panelHidden());
    EXPECT_EQ(w->outerWidth(), width);
    EXPECT_TRUE(waitUntil([&] { return !xprop(*w, "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"); }));
}

TEST(MainWindowModes, StripExtrasAndBack)
{
    StartedWindow w;
    const int width = w->outerWidth(), height = w->outerHeight();
    const WId videoWindow = w->videoSurface()->winId();
    const auto before = geometries(*w);
    // Whole pixels only: a size in twips lands on the nearest one.
    const double halfPixel = twips::perPixel / 2.0;
    // Waits until the real frame is within half a pixel of the requested twip size, for example
    // 7.5 twips either way at 15 twips per pixel.
    auto outerNear = [&](int tw, int th) {
        return waitUntil([&] { return std::abs(twips::fromPx(w->frameGeometry().width()) - tw) <= halfPixel &&
                                      std::abs(twips::fromPx(w->frameGeometry().height()) - th) <= halfPixel; }, 3000);
    };

    // Stripping also forces always-on-top and hides the panel.
    emit w->modeButtons()[2]->Click();
    EXPECT_TRUE(w->extrasStripped());
    EXPECT_TRUE(w->alwaysOnTop());
    EXPECT_TRUE(w->panelHidden());
    // The panel goes, and the frame's allowance with it.
    EXPECT_NEAR(w->outerWidth(), width - MainWindow::PanelWidth - 160, halfPixel);
    EXPECT_NEAR(w->outerHeight(), height - 385, halfPixel);
    // Zero frame extents show that the window manager has removed the title bar and borders.
    EXPECT_TRUE(waitUntil([&] { return xprop(*w, "_NET_FRAME_EXTENTS").contains("0, 0, 0, 0"); }));
    EXPECT_TRUE(outerNear(width - MainWindow::PanelWidth - 160, height - 385));
    // Skipped layout passes: no control moved.
    EXPECT_EQ(geometries(*w), before);
    for (auto *b : w->modeButtons())
        EXPECT_FALSE(b->isVisible());
    w->showModeButtonsAwhile(); // what a pointer movement does
    // In stripped mode, a pointer movement shows only the strip button, the way back.
    EXPECT_FALSE(w->modeButtons()[0]->isVisible());
    EXPECT_FALSE(w->modeButtons()[1]->isVisible());
    EXPECT_TRUE(w->modeButtons()[2]->isVisible());
    const int strippedWidth = w->outerWidth(), strippedHeight = w->outerHeight();

    // Unstripping adds back the 160 and 385 twips but leaves always-on-top and the hidden panel as
    // they were.
    emit w->modeButtons()[2]->Click();
    EXPECT_FALSE(w->extrasStripped());
    EXPECT_TRUE(w->alwaysOnTop());   // on in both directions
    EXPECT_TRUE(w->panelHidden());   // hidden in both directions
    EXPECT_NEAR(w->outerWidth(), strippedWidth + 160, halfPixel);
    EXPECT_NEAR(w->outerHeight(), strippedHeight + 385, halfPixel);
    EXPECT_TRUE(waitUntil([&] { return !xprop(*w, "_NET_FRAME_EXTENTS").contains("0, 0, 0, 0"); }));
    EXPECT_TRUE(outerNear(w->outerWidth(), w->outerHeight()));
    // Back to the outer size it had with the panel hidden.
    EXPECT_NEAR(w->outerWidth(), width - MainWindow::PanelWidth, 2 * halfPixel);
    EXPECT_NEAR(w->outerHeight(), height, 2 * halfPixel);
    EXPECT_EQ(geometries(*w), before);
    EXPECT_EQ(w->videoSurface()->winId(), videoWindow);
}

TEST(MainWindowModes, ModeButtonsHideThreeSecondsAfterAMovement)
{
    StartedWindow w;
    for (auto *b : w->modeButtons())
        EXPECT_TRUE(b->isVisible());
    // A pointer movement over the window's own background.
    const QPoint p = w->mapToGlobal(QPoint(w->width() - 5, w->height() - 5));
    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
    xdotool({"mousemove", QString::number(p.x() - 1), QString::number(p.y())});
    EXPECT_TRUE(waitUntil([&] { return w->modeButtonsTimer()->isActive(); }, 2000));
    // The movement has started the hide timer. After 2.5 s the buttons are still shown, and they
    // must be gone within another 1.5 s, which bounds the delay near three seconds.
    pump(2500);
    EXPECT_TRUE(w->modeButtons()[0]->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !w->modeButtons()[0]->isVisible(); }, 1500));
    // The strip button is hidden along with the first one when the timer fires.
    EXPECT_FALSE(w->modeButtons()[2]->isVisible());
}

// Stripped, on top, panel hidden, a picture covering the window: moving the
// pointer over the picture still brings the way back, and a right-click on
// the picture offers the viewing modes and the channel's commands.
TEST(MainWindowModes, StrippedWindowKeepsAWayBack)
{
    LocalStreams streams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 20);
    ASSERT_TRUE(streams.isReady()) << streams.error().toStdString();
    StartedWindow w;
    w->videoSurface()->play(streams.url(QStringLiteral("a.mp4")));
    // Waits for the first picture so that video really covers the window before it is stripped.
    ASSERT_TRUE(waitUntil([&] { return w->videoSurface()->isShowingVideo(); }, 10000));
    emit w->modeButtons()[2]->Click();
    ASSERT_TRUE(waitUntil([&] { return w->extrasStripped() && w->panelHidden(); }, 3000));
    // Waits for the strip button to hide on its own timer, so that seeing it again below proves
    // the movement over the picture brought it back.
    ASSERT_TRUE(waitUntil([&] { return !w->modeButtons()[2]->isVisible(); }, 5000));

    const QPoint centre = w->videoSurface()->mapToGlobal(w->videoSurface()->rect().center());
    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    xdotool({"mousemove", QString::number(centre.x() + 15), QString::number(centre.y() + 10)});
    EXPECT_TRUE(waitUntil([&] { return w->modeButtons()[2]->isVisible(); }, 3000));

    // The menu runs its own loop: it is read and answered from a timer.
    QStringList entries;
    bool stripTicked = false;
    QTimer poll;
    // QMenu::exec runs a nested event loop, and this timer fires inside it: it reads the open
    // popup's entries, highlights Strip extras and presses Return to trigger that action.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before reading so that the menu is handled only once.
        poll.stop();
        for (QAction *a : menu->actions()) {
            entries << a->text();
            if (a->text() == QStringLiteral("Strip extras")) {
                stripTicked = a->isChecked();
                // Chosen: undoes the stripping.
                menu->setActiveAction(a);
            }
        }
        xdotool({"key", "Return"});
    });
    poll.start(50);
    // Button 3 is the right button, which opens the context menu over the picture under the
    // pointer.
    xdotool({"click", "3"});
    ASSERT_TRUE(waitUntil([&] { return !entries.isEmpty(); }, 5000));
    // The ellipsis in "Guide…" is a UTF-8 character, hence fromUtf8.
    for (const char *expected : {"Full screen", "Strip extras", "Show channel panel", "Mute", "Guide…"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(expected))) << expected << " in " << entries.join('|').toStdString();
    EXPECT_TRUE(stripTicked);
    EXPECT_TRUE(waitUntil([&] { return !w->extrasStripped(); }, 3000));
}

// F (or a double click) gives the picture alone: the panel and the volume
// controls go, come back while the pointer is at the screen's right edge, and
// are all back after Escape.
TEST(MainWindowModes, PictureAloneShowsThePanelAtTheRightEdge)
{
    StartedWindow w;
    const QRect outer = w->frameGeometry();
    const auto before = geometries(*w);
    // toggleFullScreen gives the picture alone: the channel panel and volume controls are hidden,
    // while the video surface stays shown.
    w->toggleFullScreen();
    const QRect screen = w->screen()->geometry();
    ASSERT_TRUE(waitUntil([&] { return w->geometry() == screen; }, 3000));
    for (QWidget *c : {static_cast<QWidget *>(w->channelButtons()[0]), static_cast<QWidget *>(w->pageScroll()),
                       static_cast<QWidget *>(w->volumeLabel()), static_cast<QWidget *>(w->volumeButtons()[1])})
        EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString();
    EXPECT_TRUE(w->videoSurface()->isVisible());

    // One pixel inside the screen's right edge reveals the panel and volume controls, and moving
    // to a quarter of the width hides them again.
    xdotool({"mousemove", QString::number(screen.right() - 1), QString::number(screen.center().y())});
    EXPECT_TRUE(waitUntil([&] { return w->channelButtons()[0]->isVisible() && w->volumeLabel()->isVisible(); }, 3000));
    xdotool({"mousemove", QString::number(screen.center().x() / 2), QString::number(screen.center().y())});
    EXPECT_TRUE(waitUntil([&] { return !w->channelButtons()[0]->isVisible(); }, 3000));

    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !w->fullScreenOn() && w->frameGeometry() == outer; }, 3000));
    // Waited for rather than read at once, so that a later layout pass can still put the controls
    // back.
    EXPECT_TRUE(waitUntil([&] { return geometries(*w) == before; }, 3000));
    for (QWidget *c : {static_cast<QWidget *>(w->channelButtons()[0]), static_cast<QWidget *>(w->pageScroll()),
                       static_cast<QWidget *>(w->volumeLabel()), static_cast<QWidget *>(w->panelToggle())})
        EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
}
