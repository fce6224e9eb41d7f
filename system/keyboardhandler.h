#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

// One low-level key event in the Windows layout the hook procedure is
// written for; only vkCode is used.
struct KbdLlHookStruct {
    quint32 vkCode = 0;
    quint32 scanCode = 0;
    quint32 flags = 0;
    quint32 time = 0;
    quint32 dwExtraInfo = 0;
};

// System-wide observation of the Escape key: every Escape press and
// release, whatever window has the focus, calls escaped() on hookTarget.
// Keys are only observed, never blocked.
namespace Keyboardhandler {

constexpr int HC_ACTION = 0;
constexpr quintptr WM_KEYDOWN = 0x0100;
constexpr quintptr WM_KEYUP = 0x0101;
constexpr quint32 VK_ESCAPE = 27;

// The window whose escaped() the hook calls, with the call itself; the
// call is dropped once the window is destroyed.
struct EscapeTarget {
    QPointer<QObject> window;
    std::function<void()> escaped;

    explicit operator bool() const { return window && escaped; }
    // Any QObject with a public escaped().
    template <class Window>
    static EscapeTarget of(Window *w)
    {
        return {w, [w] { w->escaped(); }};
    }
};

// Set by hookKeyboard, before the installation; never cleared by it.
extern EscapeTarget hookTarget;
// Copy of the last key event handed to the hook procedure.
extern KbdLlHookStruct hookKey;

// Makes target the hookTarget and installs the observer; a failure (no X
// server with XInput 2.2) is silent.
void hookKeyboard(EscapeTarget target);
template <class Window>
void hookKeyboard(Window *window)
{
    hookKeyboard(EscapeTarget::of(window));
}
void unhookKeyboard();
// True once an installation succeeded; removal does not clear it.
bool isKeyboardHooked();

// The hook procedure: for code HC_ACTION runs handleKey on a copy of the
// event. Returns 0, the event goes on unchanged.
qintptr keyboardProc(int code, quintptr wParam, const KbdLlHookStruct *lParam);
void handleKey(const KbdLlHookStruct &key);

// Windows virtual-key code of an X keysym; 0 for keys without one here.
quint32 virtualKeyFromKeysym(quint32 keysym);

} // namespace Keyboardhandler
