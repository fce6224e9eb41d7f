#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QEvent;
class QObject;

// Wheel messages of the main window go to its wheelTurned(int keys,
// int rotation, int x, int y) before anything else sees them.
namespace mouse {

// Key-state flags passed as keys.
constexpr int MK_LBUTTON = 0x0001;
constexpr int MK_RBUTTON = 0x0002;
constexpr int MK_SHIFT = 0x0004;
constexpr int MK_CONTROL = 0x0008;
constexpr int MK_MBUTTON = 0x0010;
constexpr int MK_XBUTTON1 = 0x0020;
constexpr int MK_XBUTTON2 = 0x0040;

// The window whose wheel messages are taken, with its wheelTurned; the
// call is dropped once the window is destroyed.
struct WheelTarget {
    QPointer<QWidget> window;
    std::function<void(int keys, int rotation, int x, int y)> wheelTurned;

    explicit operator bool() const { return window && wheelTurned; }
    // Any widget with a public wheelTurned(int, int, int, int).
    template <class Window>
    static WheelTarget of(Window *w)
    {
        return {w, [w](int keys, int rotation, int x, int y) { w->wheelTurned(keys, rotation, x, y); }};
    }
};

// Set by hookWheel, cleared by unhookWheel.
extern WheelTarget wheelTarget;

void hookWheel(WheelTarget target);
template <class Window>
void hookWheel(Window *window)
{
    hookWheel(WheelTarget::of(window));
}
void unhookWheel();

// Sees every event of the application while hooked. A wheel event that
// reaches one of the target's native windows (its own or a native
// child's: each physical notch arrives at exactly one) calls wheelTurned
// and goes on. Returns true only to stop the notch at a scroll bar of the
// window: wheelTurned pages by seven rows and the bar must not add its own
// step.
bool wheelWndProc(QObject *receiver, QEvent *event);

// Adds or removes the title-bar frame. With the sizing frame (see
// controlStyle::setSizingFrame) it decides the window's decoration.
void setCaptionFrame(QWidget *window, bool flag);

} // namespace mouse
