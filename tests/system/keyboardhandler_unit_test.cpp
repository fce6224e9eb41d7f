#include "keyboardhandler.h"

#include <QObject>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "escapetarget.h"

namespace {

class KeyboardProc : public ::testing::Test
{
protected:
    void SetUp() override { Keyboardhandler::hookTarget = &target; }
    void TearDown() override { Keyboardhandler::hookTarget = nullptr; }
    EscapeTarget target;
};

TEST_F(KeyboardProc, OnlyEscapeActionEventsCallEscaped)
{
    struct Case { int code; quintptr message; quint32 vk; int calls; };
    const Case cases[] = {
        {Keyboardhandler::HC_ACTION, Keyboardhandler::WM_KEYDOWN, 27, 1},
        {Keyboardhandler::HC_ACTION, Keyboardhandler::WM_KEYUP, 27, 1},  // release too
        {Keyboardhandler::HC_ACTION, 0x0104, 27, 1},                     // WM_SYSKEYDOWN
        {Keyboardhandler::HC_ACTION, Keyboardhandler::WM_KEYDOWN, 'A', 0},
        {Keyboardhandler::HC_ACTION, Keyboardhandler::WM_KEYDOWN, 0x0D, 0},
        {Keyboardhandler::HC_ACTION, Keyboardhandler::WM_KEYDOWN, 0, 0},
        {3, Keyboardhandler::WM_KEYDOWN, 27, 0},  // not HC_ACTION: only passed on
        {-1, Keyboardhandler::WM_KEYDOWN, 27, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " vk " << c.vk);
        target.calls = 0;
        KbdLlHookStruct rec;
        rec.vkCode = c.vk;
        rec.scanCode = 9;
        EXPECT_EQ(Keyboardhandler::keyboardProc(c.code, c.message, &rec), 0);
        EXPECT_EQ(target.calls, c.calls);
        if (c.code == Keyboardhandler::HC_ACTION) {
            EXPECT_EQ(Keyboardhandler::hookKey.vkCode, c.vk);
        }
    }
}

TEST_F(KeyboardProc, NoTargetOrNoRecordIsHarmless)
{
    KbdLlHookStruct esc;
    esc.vkCode = Keyboardhandler::VK_ESCAPE;
    EXPECT_EQ(Keyboardhandler::keyboardProc(Keyboardhandler::HC_ACTION, Keyboardhandler::WM_KEYDOWN, nullptr), 0);
    {
        EscapeTarget gone;
        Keyboardhandler::hookTarget = &gone;
    }
    // The target was destroyed: the guarded reference is empty.
    Keyboardhandler::handleKey(esc);
    Keyboardhandler::hookTarget = nullptr;
    Keyboardhandler::handleKey(esc);
    EXPECT_EQ(target.calls, 0);
}

TEST(KeyboardKeysyms, OnlyTheEscapeKeysymMapsToEscape)
{
    struct Case { quint32 keysym; quint32 vk; };
    const Case cases[] = {
        {XK_Escape, 27}, {XK_a, 'A'}, {XK_Z, 'Z'}, {XK_5, '5'}, {XK_F1, 0x70}, {XK_F12, 0x7B},
        {XK_Return, 0x0D}, {XK_Tab, 0x09}, {XK_space, 0x20}, {XK_Control_L, 0xA2},
        {XK_bracketleft, 0}, {0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(Keyboardhandler::virtualKeyFromKeysym(c.keysym), c.vk);
    }
}

// Runs on the offscreen platform: there is nothing to observe, and the
// failed installation is silent.
TEST(KeyboardHook, FailsQuietlyWithoutAnXServer)
{
    Keyboardhandler::hookKeyboard();
    EXPECT_FALSE(Keyboardhandler::isKeyboardHooked());
    Keyboardhandler::unhookKeyboard();
    EXPECT_FALSE(Keyboardhandler::isKeyboardHooked());
}

} // namespace
