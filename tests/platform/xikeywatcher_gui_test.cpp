#include "platform/xikeywatcher.h"

#include "testsupport.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <vector>

using testsupport::waitUntil;

namespace {

struct Key {
    quint32 keysym, keycode;
    bool pressed;
};

TEST(XiKeyWatcherOnX, SeesEveryPressAndReleaseInOrder)
{
    XiKeyWatcher watcher;
    ASSERT_TRUE(watcher.start());
    std::vector<Key> keys;
    QObject::connect(&watcher, &XiKeyWatcher::keyEvent, [&](quint32 sym, quint32 code, bool pressed) {
        keys.push_back({sym, code, pressed});
    });

    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape"),
                                                          QStringLiteral("a")}), 0);
    ASSERT_TRUE(waitUntil([&] { return keys.size() >= 4; }, 3000));
    testsupport::pump(100);
    ASSERT_EQ(keys.size(), 4u);
    const quint32 expected[] = {XK_Escape, XK_Escape, XK_a, XK_a};
    const bool pressed[] = {true, false, true, false};
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].keysym, expected[i]);
        EXPECT_EQ(keys[i].pressed, pressed[i]);
    }
    EXPECT_EQ(keys[0].keycode, keys[1].keycode);

    // Stopped: nothing more arrives.
    watcher.stop();
    keys.clear();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    testsupport::pump(300);
    EXPECT_TRUE(keys.empty());
}

TEST(XiKeyWatcherOnX, StoppingFromAHandlerDropsTheRest)
{
    XiKeyWatcher watcher;
    ASSERT_TRUE(watcher.start());
    int seen = 0;
    QObject::connect(&watcher, &XiKeyWatcher::keyEvent, [&] {
        ++seen;
        watcher.stop();
    });
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return seen > 0; }, 3000));
    testsupport::pump(200);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(watcher.isActive());
}

} // namespace
