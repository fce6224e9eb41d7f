#pragma once

#include <QObject>
#include <QPointer>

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

// The object whose Q_INVOKABLE escaped() is called; set before hookKeyboard.
extern QPointer<QObject> hookTarget;
// Copy of the last key event handed to the hook procedure.
extern KbdLlHookStruct hookKey;

// Installs the observer; a failure (no X server with XInput 2.2) is silent.
void hookKeyboard();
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
