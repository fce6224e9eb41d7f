#pragma once

// The real application object in a test: started, its window on the test
// display, its list showing the channels the case expects; and its commands
// run as a key or a menu would.
#include "app/application.h"
#include "app/commandtable.h"
#include "app/mainwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace applicationrun {

inline MainWindow *start(std::unique_ptr<Application> &app, const AppSettings &settings, int channels)
{
    app = std::make_unique<Application>(settings, nullptr);
    app->start();
    MainWindow *f = app->mainWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
    EXPECT_TRUE(testsupport::waitUntil([&] { return f->channels().viewCount == channels; }, 15000)) << f->channels().viewCount;
    return f;
}

inline void run(MainWindow *f, const char *command)
{
    f->commands()->action(QLatin1String(command))->trigger();
}

} // namespace applicationrun
