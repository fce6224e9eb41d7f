/*
 * Checks on a live X display that the window style calls (topmost, caption frame, sizing frame)
 * change what the window manager reports without recreating native windows or moving the outer
 * rectangle. Helpers run the xprop and xwininfo tools against a window id and read their output or
 * exit code. The fixture shows a top-level with a native child, waits until the window manager has
 * framed it, and records both native ids and the framed rectangle. Each test changes a style, then
 * compares X properties, ids and geometry with what the fixture stored.
 */
#include "system/controlstyle.h"
#include "system/mouse.h"
#include "system/topmost.h"

#include "testsupport.h"

#include <QProcess>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Returns xprop's printed value of one property of the X window; an empty string if the tool is
// missing or gives no output within five seconds.
QString xprop(WId id, const QString &property)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), property});
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput());
}

// The X server still knows the window (Qt may keep reporting a stale id).
bool exists(WId id)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    p.waitForFinished(5000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool frameless(WId id)
{
    // The window manager reports zero extents on all four sides, so no frame is drawn.
    return xprop(id, QStringLiteral("_NET_FRAME_EXTENTS")).contains(QLatin1String("= 0, 0, 0, 0"));
}

bool framed(WId id)
{
    // A property with no value prints no '=', so an unframed or unmanaged window is not counted as
    // framed.
    const QString s = xprop(id, QStringLiteral("_NET_FRAME_EXTENTS"));
    return s.contains(QLatin1Char('=')) && !s.contains(QLatin1String("= 0, 0, 0, 0"));
}

bool above(WId id)
{
    return xprop(id, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("_NET_WM_STATE_ABOVE"));
}

// The main window in small: a native child stands for the video surface,
// whose window must survive every style change.
class StyledWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The native child stands in for the video surface; WA_DontCreateNativeAncestors keeps the
        // top-level the only other native window.
        video = new QWidget(&window);
        video->setAttribute(Qt::WA_DontCreateNativeAncestors);
        video->setAttribute(Qt::WA_NativeWindow);
        video->setGeometry(10, 10, 200, 150);
        window.setGeometry(200, 150, 420, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Both ids are taken after exposure, so later calls can tell whether a style change
        // recreated either window.
        topId = window.winId();
        videoId = video->winId();
        // Waits until the window manager has put its frame on; before that the frame and client
        // rectangles are equal and outer would be useless as a reference.
        ASSERT_TRUE(waitUntil([&] { return framed(topId) && window.frameGeometry() != window.geometry(); }));
        outer = window.frameGeometry();
    }
    // A style change passes only if neither native window was replaced: Qt's ids are unchanged,
    // the child is still visible, and the X server still knows both ids.
    void expectSameNativeWindows()
    {
        EXPECT_EQ(window.winId(), topId);
        EXPECT_EQ(video->winId(), videoId);
        EXPECT_TRUE(video->isVisible());
        EXPECT_TRUE(exists(topId));
        EXPECT_TRUE(exists(videoId));
    }
    QWidget window;
    QWidget *video = nullptr;
    WId topId = 0;
    WId videoId = 0;
    QRect outer;
};

TEST_F(StyledWindow, TopMostSetsAboveAndKeepsPlaceAndWindows)
{
    setTopMost(true, &window);
    EXPECT_TRUE(waitUntil([&] { return above(topId); }));
    expectSameNativeWindows();
    // Gives a late move from the window manager time to arrive before the frame rectangle is
    // compared.
    testsupport::pump(200);
    EXPECT_EQ(window.frameGeometry(), outer);

    setTopMost(false, &window);
    EXPECT_TRUE(waitUntil([&] { return !above(topId); }));
    expectSameNativeWindows();
    EXPECT_EQ(window.frameGeometry(), outer);
}

TEST_F(StyledWindow, TopMostShowsAHiddenWindow)
{
    window.hide();
    setTopMost(true, &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(waitUntil([&] { return above(topId); }));
    expectSameNativeWindows();
}

TEST_F(StyledWindow, StrippingTheFrameKeepsTheOuterRectangle)
{
    // As "Strip Extras" does it: title-bar frame, then sizing frame.
    mouse::setCaptionFrame(&window, false);
    // Removing only the title-bar frame still leaves the window framed; the extents reach zero
    // only once the sizing frame goes too.
    EXPECT_TRUE(framed(topId));
    controlStyle::setSizingFrame(&window, false);
    EXPECT_TRUE(waitUntil([&] { return frameless(topId); }));
    // The client takes over the frame's area.
    EXPECT_TRUE(waitUntil([&] { return window.geometry() == outer; }))
        << "client " << window.geometry().x() << "," << window.geometry().y() << " "
        << window.geometry().width() << "x" << window.geometry().height();
    expectSameNativeWindows();

    // Taking the sizing frame off again changes nothing.
    controlStyle::setSizingFrame(&window, false);
    // Checked at once, with no wait: a repeated call is expected to change nothing at all.
    EXPECT_TRUE(frameless(topId));

    mouse::setCaptionFrame(&window, true);
    controlStyle::setSizingFrame(&window, true);
    EXPECT_TRUE(waitUntil([&] { return framed(topId); }));
    EXPECT_TRUE(waitUntil([&] { return window.frameGeometry() == outer; }))
        << "outer " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    expectSameNativeWindows();
}

TEST_F(StyledWindow, SizingFrameAloneFixesTheSize)
{
    const QSize size = window.size();
    controlStyle::setSizingFrame(&window, false);
    // With the sizing frame off the window is fixed at its current size through equal minimum and
    // maximum sizes, yet it stays framed.
    EXPECT_EQ(window.minimumSize(), size);
    EXPECT_EQ(window.maximumSize(), size);
    EXPECT_TRUE(framed(topId));
    controlStyle::setSizingFrame(&window, true);
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Proves the limits are really lifted: a resize to 300x200 must now take effect.
    window.resize(300, 200);
    EXPECT_TRUE(waitUntil([&] { return window.size() == QSize(300, 200); }));
    expectSameNativeWindows();
}

} // namespace
