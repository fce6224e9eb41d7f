#pragma once

#include "app/mainwindow.h"
#include "testsupport.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A main window loaded and shown on the test display, in a fresh working
// folder, with every message caught.
struct StartedWindow
{
    testsupport::WorkDir dir;
    testsupport::MessageCatcher messages;
    std::unique_ptr<MainWindow> form;

    // Catalogue servers nobody answers: the window goes through its update
    // as it does for a viewer with servers configured.
    static AppSettings unreachableServers()
    {
        AppSettings s;
        s.primary = s.fallback = QStringLiteral("http://127.0.0.1:9");
        return s;
    }

    explicit StartedWindow(const AppSettings &settings = unreachableServers())
    {
        // The working folder as the launcher leaves it.
        QFile::copy(testsupport::sourceDir() + QStringLiteral("/assets/progress_bar.gif"),
                    dir.file(QStringLiteral("progress_bar.gif")));
        form = std::make_unique<MainWindow>(settings);
        form->load();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The window manager frames the window a moment later.
        testsupport::waitUntil([&] { return form->frameGeometry() != form->geometry(); }, 2000);
        testsupport::pump(100);
    }
    MainWindow *operator->() const { return form.get(); }
    MainWindow &operator*() const { return *form; }
};
