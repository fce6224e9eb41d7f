/*
 * Unit-tests the keyboard hook's entry points without real key presses. keyboardProc is fed
 * hand-made records, handleKey is called directly, and virtualKeyFromKeysym is checked against a
 * table. The KeyboardProc fixture points the global Keyboardhandler::hookTarget at its
 * EscapeWindow before each test and clears it afterwards, because that target is shared by every
 * test. The last test reruns itself in a child process with its own X server, calls
 * OwnXServer::dropDisplay there and checks that installing the hook fails while the target is
 * still called.
 */
#include "system/keyboardhandler.h"

#include "escapetarget.h"
#include "ownxserver.h"

#include <QGuiApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

using Keyboardhandler::EscapeTarget;

class KeyboardProc : public ::testing::Test
{
protected:
    void SetUp() override { Keyboardhandler::hookTarget = EscapeTarget::of(&target); }
    void TearDown() override { Keyboardhandler::hookTarget = {}; }
    EscapeWindow target;
};

TEST_F(KeyboardProc, OnlyEscapeActionEventsCallEscaped)
{
    // Each case gives the hook code, the message, the virtual key, and how many escaped() calls
    // are expected.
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
        // The counter is reset for every case, so each expectation counts only its own call.
        target.calls = 0;
        KbdLlHookStruct rec;
        rec.vkCode = c.vk;
        rec.scanCode = 9;
        // keyboardProc returns 0 in every case, including non-action codes and non-Escape keys, so
        // the event is always passed on.
        EXPECT_EQ(Keyboardhandler::keyboardProc(c.code, c.message, &rec), 0);
        EXPECT_EQ(target.calls, c.calls);
        if (c.code == Keyboardhandler::HC_ACTION) {
            // For action codes, hookKey keeps the last record's vkCode whether or not the key was
            // Escape.
            EXPECT_EQ(Keyboardhandler::hookKey.vkCode, c.vk);
        }
    }
}

TEST_F(KeyboardProc, DestroyedOrClearedTargetIsNotCalled)
{
    KbdLlHookStruct esc;
    esc.vkCode = Keyboardhandler::VK_ESCAPE;
    // No record: passed on, nothing called.
    EXPECT_EQ(Keyboardhandler::keyboardProc(Keyboardhandler::HC_ACTION, Keyboardhandler::WM_KEYDOWN, nullptr), 0);
    // A null record with HC_ACTION is passed on without reaching the target.
    EXPECT_EQ(target.calls, 0);

    // A window that is the target until it is destroyed; its count lives on.
    int callsOnGone = 0;
    {
        EscapeWindow gone(&callsOnGone);
        // Points the hook at a window that lives only in this block and counts into callsOnGone,
        // which outlives it.
        Keyboardhandler::hookTarget = EscapeTarget::of(&gone);
        Keyboardhandler::handleKey(esc);
        EXPECT_EQ(callsOnGone, 1);
    }
    // Destroying the target window must already have cleared hookTarget. The handleKey call that
    // follows reaches nobody, as callsOnGone staying at 1 shows.
    EXPECT_FALSE(Keyboardhandler::hookTarget);
    Keyboardhandler::handleKey(esc);
    EXPECT_EQ(callsOnGone, 1);
    EXPECT_EQ(target.calls, 0);

    // A cleared target: the window still lives and is not called.
    Keyboardhandler::hookTarget = EscapeTarget::of(&target);
    // handleKey is called directly, so no hook code or message check applies; only the target
    // decides.
    Keyboardhandler::handleKey(esc);
    EXPECT_EQ(target.calls, 1);
    Keyboardhandler::hookTarget = {};
    Keyboardhandler::handleKey(esc);
    EXPECT_EQ(target.calls, 1);
}

TEST(KeyboardKeysyms, OnlyTheEscapeKeysymMapsToEscape)
{
    struct Case { quint32 keysym; quint32 vk; };
    // Besides Escape, letters map to uppercase, e.g. XK_a gives 'A'. Digits map to their ASCII
    // codes. Keysyms without a mapping, such as XK_bracketleft, and 0 give 0.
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

// Installation without an X server (here: with real X windows, but no
// server for the hook's own connection) fails silently; the target is set
// all the same.
TEST(KeyboardHook, FailsQuietlyWithoutAnXServer)
{
    // In the parent process, starts a private X server and runs only this test as a child. The
    // child passes isChild and runs the body below. The gtest "PASSED 1 test" line is also
    // required, because exit code 0 alone would also follow a filter that matched nothing.
    if (!OwnXServer::isChild()) {
        OwnXServer x;
        ASSERT_TRUE(x.isReady()) << qPrintable(x.error());
        const OwnXServer::Run run = x.runTest(QStringLiteral("KeyboardHook.FailsQuietlyWithoutAnXServer"));
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(run.output);
        return;
    }
    // The check means something only on the xcb platform, where the hook would open its own X
    // connection.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    OwnXServer::dropDisplay();
    EscapeWindow window;
    Keyboardhandler::hookKeyboard(&window);
    // The hook is not installed, yet handleKey below still reaches the window because hookTarget
    // was set.
    EXPECT_FALSE(Keyboardhandler::isKeyboardHooked());
    KbdLlHookStruct esc;
    esc.vkCode = Keyboardhandler::VK_ESCAPE;
    Keyboardhandler::handleKey(esc);
    EXPECT_EQ(window.calls, 1);
    Keyboardhandler::unhookKeyboard();
    EXPECT_FALSE(Keyboardhandler::isKeyboardHooked());
    Keyboardhandler::hookTarget = {};
}

} // namespace
