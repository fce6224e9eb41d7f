#include "system/keyboardhandler.h"

#include "testsupport.h"

#include <QProcess>
#include <gtest/gtest.h>

using testsupport::pump;
using testsupport::waitUntil;

#include "escapetarget.h"

namespace {

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Another X client holding the focus; its output lists the keys it got.
class FocusedClient
{
public:
    FocusedClient()
    {
        m_process.start(QStringLiteral(KEYECHO_PATH), QStringList{});
    }
    ~FocusedClient()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool activate()
    {
        if (!waitUntil([&] { return read().contains("ready "); }, 10000))
            return false;
        const QByteArray id = m_output.mid(m_output.indexOf("ready ") + 6).split('\n').first();
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::fromLatin1(id)});
        return waitUntil([&] { return read().contains("focus"); }, 5000);
    }
    QByteArray read()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }
    int count(const QByteArray &line) { return int(read().count(line + '\n')); }

private:
    QProcess m_process;
    QByteArray m_output;
};

TEST(KeyboardHookOnX, EscapeAnywhereCallsEscapedOnPressAndRelease)
{
    EscapeWindow target;
    Keyboardhandler::hookKeyboard(&target);
    ASSERT_TRUE(Keyboardhandler::isKeyboardHooked());

    FocusedClient other;
    ASSERT_TRUE(other.activate());

    // Without --window: a window-directed event is synthetic and raw
    // events never see it.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitUntil([&] { return target.calls >= 2; }, 3000));
    EXPECT_TRUE(waitUntil([&] { return other.count("release Esc") == 1; }, 3000));
    EXPECT_EQ(other.count("press Esc"), 1);
    pump(200);
    EXPECT_EQ(target.calls, 2);
    EXPECT_EQ(Keyboardhandler::hookKey.vkCode, Keyboardhandler::VK_ESCAPE);

    // Other keys go to the focused client and never to escaped.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("Return"),
                         QStringLiteral("ctrl+Escape"), QStringLiteral("F1")}));
    EXPECT_TRUE(waitUntil([&] { return other.count("release F1") == 1; }, 3000));
    EXPECT_EQ(other.count("press A"), 1);
    EXPECT_EQ(other.count("press Return"), 1);
    pump(200);
    // Ctrl+Escape is still an Escape press and release.
    EXPECT_EQ(target.calls, 4);

    // Removed: nothing more arrives; the client still gets its keys.
    Keyboardhandler::unhookKeyboard();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitUntil([&] { return other.count("release Esc") == 2; }, 3000));
    pump(200);
    EXPECT_EQ(target.calls, 4);

    Keyboardhandler::hookTarget = {};
}

} // namespace
