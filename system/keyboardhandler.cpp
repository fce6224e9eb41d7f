#include "system/keyboardhandler.h"

#include "platform/xikeywatcher.h"

#include <QDateTime>
#include <X11/keysym.h>

namespace Keyboardhandler {

EscapeTarget hookTarget;
KbdLlHookStruct hookKey;

namespace {

quintptr s_hookHandle = 0;
XiKeyWatcher *s_watcher = nullptr;

void watcher_keyEvent(quint32 keysym, quint32 keycode, bool pressed)
{
    KbdLlHookStruct rec;
    rec.vkCode = virtualKeyFromKeysym(keysym);
    // X keycodes are evdev codes + 8; the scan code field carries the evdev code.
    rec.scanCode = keycode >= 8 ? keycode - 8 : 0;
    rec.flags = pressed ? 0 : 0x80;  // LLKHF_UP
    rec.time = quint32(QDateTime::currentMSecsSinceEpoch());
    keyboardProc(HC_ACTION, pressed ? WM_KEYDOWN : WM_KEYUP, &rec);
}

} // namespace

quint32 virtualKeyFromKeysym(quint32 keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return keysym - XK_a + 'A';
    if (keysym >= XK_A && keysym <= XK_Z)
        return keysym - XK_A + 'A';
    if (keysym >= XK_0 && keysym <= XK_9)
        return keysym;
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return 0x70 + (keysym - XK_F1);
    switch (keysym) {
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return 0x08;
    case XK_Tab: return 0x09;
    case XK_Return: return 0x0D;
    case XK_Shift_L: return 0xA0;
    case XK_Shift_R: return 0xA1;
    case XK_Control_L: return 0xA2;
    case XK_Control_R: return 0xA3;
    case XK_Alt_L: return 0xA4;
    case XK_Alt_R: return 0xA5;
    case XK_Pause: return 0x13;
    case XK_Caps_Lock: return 0x14;
    case XK_space: return 0x20;
    case XK_Prior: return 0x21;
    case XK_Next: return 0x22;
    case XK_End: return 0x23;
    case XK_Home: return 0x24;
    case XK_Left: return 0x25;
    case XK_Up: return 0x26;
    case XK_Right: return 0x27;
    case XK_Down: return 0x28;
    case XK_Insert: return 0x2D;
    case XK_Delete: return 0x2E;
    case XK_Super_L: return 0x5B;
    case XK_Super_R: return 0x5C;
    case XK_Menu: return 0x5D;
    default: return 0;
    }
}

void hookKeyboard(EscapeTarget target)
{
    hookTarget = std::move(target);
    if (s_watcher)
        return;
    auto *watcher = new XiKeyWatcher;
    if (!watcher->start()) {
        delete watcher;
        return;
    }
    QObject::connect(watcher, &XiKeyWatcher::keyEvent, watcher, &watcher_keyEvent);
    s_watcher = watcher;
    s_hookHandle = reinterpret_cast<quintptr>(watcher);
}

void unhookKeyboard()
{
    if (!isKeyboardHooked() || !s_watcher)
        return;
    // Removal may be asked for from inside escaped(), i.e. from the
    // watcher's own signal.
    s_watcher->stop();
    s_watcher->deleteLater();
    s_watcher = nullptr;
}

bool isKeyboardHooked()
{
    return s_hookHandle != 0;
}

qintptr keyboardProc(int code, quintptr wParam, const KbdLlHookStruct *lParam)
{
    Q_UNUSED(wParam);
    if (code == HC_ACTION && lParam) {
        hookKey = *lParam;
        handleKey(hookKey);
    }
    return 0;
}

void handleKey(const KbdLlHookStruct &key)
{
    // Press and release alike: the message kind is not looked at.
    if (key.vkCode != VK_ESCAPE)
        return;
    // A copy: escaped() may hook a new target while it runs.
    const EscapeTarget target = hookTarget;
    if (target)
        target.escaped();
}

} // namespace Keyboardhandler
