#include "xikeywatcher.h"

#include <gtest/gtest.h>

// Offscreen there is nothing to watch, even when a DISPLAY is around;
// the failure is clean and the watcher stays usable.
TEST(XiKeyWatcherOffscreen, StartFailsCleanly)
{
    XiKeyWatcher watcher;
    EXPECT_FALSE(watcher.start());
    EXPECT_FALSE(watcher.isActive());
    watcher.stop();
    EXPECT_FALSE(watcher.start());
}
