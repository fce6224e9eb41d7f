/*
 * Drives the wheel hook with real X input through xdotool. A WheelWindow is shown and hooked, the
 * pointer is moved over a child, and each click of button 4 or 5 produces one wheel notch. Each
 * test checks what the window's calls list recorded: a rotation of plus or minus 120 per notch,
 * the modifier flags and the screen position. TearDown unhooks and releases Ctrl, so a test that
 * failed midway cannot leave the key held for the next test.
 */
#include "system/mouse.h"

#include "testsupport.h"

#include <QHBoxLayout>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using testsupport::pump;
using testsupport::waitUntil;

#include "wheelwindow.h"

namespace {

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

bool pointAt(QPoint p)
{
    // xdotool returning success is not enough; the pointer must be seen at p by Qt, so the next
    // notch lands over the intended child.
    return xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())})
        && waitUntil([&] { return QCursor::pos() == p; }, 2000);
}

class RealWheel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        mouse::hookWheel(&window);
    }
    void TearDown() override
    {
        mouse::unhookWheel();
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    }
    // One notch: button 4 turns the wheel away from the user, 5 towards.
    bool notch(int button)
    {
        const size_t before = window.calls.size();
        return xdotool({QStringLiteral("click"), QString::number(button)})
            && waitUntil([&] { return window.calls.size() > before; }, 2000);
    }
    WheelWindow window;
};

TEST_F(RealWheel, NotchesOverEveryChildReachWheelTurned)
{
    for (QWidget *child : {window.plain, window.native, static_cast<QWidget *>(window.bar)}) {
        SCOPED_TRACE(child->metaObject()->className());
        const QPoint p = centreOf(child);
        ASSERT_TRUE(pointAt(p));
        window.calls.clear();
        ASSERT_TRUE(notch(4));
        ASSERT_TRUE(notch(5));
        // Gives any stray extra events time to arrive before the count is required to be exactly
        // 2.
        pump(100);
        ASSERT_EQ(window.calls.size(), 2u);
        EXPECT_EQ(window.calls[0].rotation, 120);
        EXPECT_EQ(window.calls[1].rotation, -120);
        EXPECT_EQ(window.calls[0].keys, 0);
        // The reported position is the global pointer position, the same point the pointer was
        // moved to.
        EXPECT_EQ(window.calls[0].x, p.x());
        EXPECT_EQ(window.calls[0].y, p.y());
    }
    // Paging is wheelTurned's: the bar did not add steps of its own.
    EXPECT_EQ(window.bar->value(), 50);
}

TEST_F(RealWheel, CtrlSetsTheControlFlag)
{
    ASSERT_TRUE(pointAt(centreOf(window.plain)));
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
    ASSERT_TRUE(notch(5));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    ASSERT_TRUE(notch(5));
    ASSERT_EQ(window.calls.size(), 2u);
    EXPECT_EQ(window.calls[0].keys, mouse::MK_CONTROL);
    EXPECT_EQ(window.calls[0].rotation, -120);
    // The second notch comes after Ctrl was released, so its flags are back to 0.
    EXPECT_EQ(window.calls[1].keys, 0);
}

TEST_F(RealWheel, NothingArrivesAfterUnhook)
{
    mouse::unhookWheel();
    for (QWidget *child : {window.plain, window.native}) {
        ASSERT_TRUE(pointAt(centreOf(child)));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    }
    // There is no call to wait for, so the test pumps for a fixed time before checking that
    // nothing arrived.
    pump(300);
    EXPECT_TRUE(window.calls.empty());
}

} // namespace
