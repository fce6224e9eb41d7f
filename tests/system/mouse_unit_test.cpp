/*
 * Tests the wheel hook with synthetic QWheelEvents sent to a window's QWindow, so Qt routes them
 * to the widget under the given position as it would a real event, without X input. The fixture
 * shows and hooks a WheelWindow and unhooks it after each test. The cases check that mouse buttons
 * and modifiers become MK_ flags, that the vertical delta passes through as the rotation, and that
 * the global position passes through as x and y. They also cover horizontal wheels, a window that
 * was never hooked, a scroll bar's own handling, and a target deleted while hooked.
 */
#include "system/mouse.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

#include "wheelwindow.h"

namespace {

// Delivers a wheel event the way the platform does: to the QWindow, which
// hands it on to the widget under the pointer.
void sendWheel(QWidget *top, QPoint local, QPoint global, int dy, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods, int dx = 0)
{
    // The pixel delta is empty and the angle delta is (dx, dy), not inverted, so dy is the
    // rotation the hook should report.
    QWheelEvent ev(QPointF(local), QPointF(global), QPoint(), QPoint(dx, dy), buttons, mods,
                   Qt::NoScrollPhase, false);
    // Sending to the QWindow rather than to the widget makes Qt pick the child under local, as it
    // does for a platform event.
    QCoreApplication::sendEvent(top->windowHandle(), &ev);
}

class WheelHook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        mouse::hookWheel(&window);
    }
    void TearDown() override { mouse::unhookWheel(); }
    WheelWindow window;
};

TEST_F(WheelHook, KeysRotationAndScreenPositionReachWheelTurned)
{
    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        int dy;
        QPoint global;
        int keys;
    };
    const Case cases[] = {
        {Qt::NoButton, Qt::NoModifier, 120, {10, 20}, 0},
        {Qt::NoButton, Qt::NoModifier, -120, {10, 20}, 0},
        {Qt::NoButton, Qt::ControlModifier, 120, {10, 20}, mouse::MK_CONTROL},
        {Qt::NoButton, Qt::ShiftModifier, -240, {10, 20}, mouse::MK_SHIFT},
        {Qt::LeftButton | Qt::RightButton, Qt::NoModifier, 120, {10, 20}, mouse::MK_LBUTTON | mouse::MK_RBUTTON},
        {Qt::MiddleButton | Qt::BackButton | Qt::ForwardButton, Qt::ControlModifier | Qt::ShiftModifier, 120,
         {10, 20}, mouse::MK_MBUTTON | mouse::MK_XBUTTON1 | mouse::MK_XBUTTON2 | mouse::MK_CONTROL | mouse::MK_SHIFT},
        {Qt::NoButton, Qt::NoModifier, 120, {-30, -5}, 0},  // left of / above the primary screen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "keys " << c.keys << " dy " << c.dy);
        window.calls.clear();
        sendWheel(&window, {5, 5}, c.global, c.dy, c.buttons, c.mods);
        ASSERT_EQ(window.calls.size(), 1u);
        EXPECT_EQ(window.calls[0].keys, c.keys);
        EXPECT_EQ(window.calls[0].rotation, c.dy);
        EXPECT_EQ(window.calls[0].x, c.global.x());
        EXPECT_EQ(window.calls[0].y, c.global.y());
    }
}

TEST_F(WheelHook, HorizontalWheelAndOtherWindowsAreLeftAlone)
{
    // dy is 0 and dx is 120: a purely horizontal turn, which must not reach wheelTurned.
    sendWheel(&window, {5, 5}, {5, 5}, 0, Qt::NoButton, Qt::NoModifier, 120);
    WheelWindow other;
    other.show();
    // other was never hooked, so its vertical turn must not be recorded either.
    sendWheel(&other, {5, 5}, {5, 5}, 120, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(WheelHook, ScrollBarLeavesTheNotchToWheelTurned)
{
    // onBar is in the window's own coordinates, and the global point is derived from it, so the
    // event lands on the scroll bar.
    const QPoint onBar = window.bar->mapTo(&window, window.bar->rect().center());
    sendWheel(&window, onBar, window.mapToGlobal(onBar), -120, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(window.calls.size(), 1u);
    // The hook took the notch, so the scroll bar did not move from its value of 50.
    EXPECT_EQ(window.bar->value(), 50);

    // Unhooked, the scroll bar is on its own again.
    mouse::unhookWheel();
    sendWheel(&window, onBar, window.mapToGlobal(onBar), -120, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(window.calls.size(), 1u);
    // Without the hook the same notch scrolls the bar, moving it away from 50.
    EXPECT_NE(window.bar->value(), 50);
}

TEST_F(WheelHook, TargetDestroyedWhileHooked)
{
    auto *gone = new WheelWindow;
    gone->show();
    mouse::hookWheel(gone);
    // hookWheel(gone) replaced the fixture's window as the target. Deleting gone must clear
    // wheelTarget, so afterwards no window receives wheel calls, not even the fixture's window.
    delete gone;
    EXPECT_FALSE(mouse::wheelTarget);
    sendWheel(&window, {5, 5}, {5, 5}, 120, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(window.calls.empty());
}

} // namespace
