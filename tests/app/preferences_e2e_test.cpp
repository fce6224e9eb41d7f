// Preferences through the real application: Ctrl+, opens them, a key the
// viewer moves works in the main window at once and after a restart, and
// the player's values are kept per user and reach the player.
#include "app/application.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/mainwindow.h"
#include "video/videosurface.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const bool homeIsolated = isolateUserFolders();

QWidget *preferencesWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("preferencesWindow") && w->isVisible())
            return w;
    return nullptr;
}

// A key as the keyboard gives it: to whatever has the focus.
void press(MainWindow *f, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : f, key, modifiers);
}

std::unique_ptr<Application> startApp()
{
    auto app = std::make_unique<Application>(AppSettings{}, nullptr);
    app->start();
    MainWindow *f = app->mainWindow();
    if (!QTest::qWaitForWindowExposed(f))
        return nullptr;
    f->activateWindow();
    waitUntil([f] { return QApplication::activeWindow() == f; }, 5000);
    return app;
}

} // namespace

TEST(PreferencesEndToEnd, KeysAndPlayerValuesAreTheViewersAndStay)
{
    ASSERT_TRUE(homeIsolated);
    WorkDir dir;
    MessageCatcher messages;
    dir.write(QStringLiteral("uninit.dll"), "Alpha;UK`http://127.0.0.1:9/a``}Beta;UK`http://127.0.0.1:9/b``");
    {
        auto app = startApp();
        ASSERT_TRUE(app);
        MainWindow *f = app->mainWindow();
        QSignalSpy grid(f, &MainWindow::gridRequested);

        press(f, Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([] { return preferencesWindow() != nullptr; }, 5000));
        QWidget *prefs = preferencesWindow();

        // The grid moves from G to Y.
        auto *table = prefs->findChild<QTableWidget *>(QStringLiteral("keysTable"));
        ASSERT_NE(table, nullptr);
        int gridRow = -1;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == f->commands()->displayText(QLatin1String(commands::Grid)))
                gridRow = r;
        ASSERT_GE(gridRow, 0);
        table->setCurrentCell(gridRow, 0);
        auto *edit = prefs->findChild<QKeySequenceEdit *>(QStringLiteral("keyEdit"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Y);
        EXPECT_EQ(f->commands()->keys(QLatin1String(commands::Grid)), QList<QKeySequence>{QKeySequence(Qt::Key_Y)});

        // Player values: fewer prepared channels, a shorter time-out.
        prefs->findChild<QSpinBox *>(QStringLiteral("preparedChannels"))->setValue(0);
        prefs->findChild<QSpinBox *>(QStringLiteral("networkTimeout"))->setValue(3);
        prefs->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        ASSERT_TRUE(waitUntil([] { return preferencesWindow() == nullptr; }, 5000));
        EXPECT_EQ(f->videoSurface()->movieSettings().value(QStringLiteral("network-timeout")), QStringLiteral("3"));

        f->activateWindow();
        ASSERT_TRUE(waitUntil([f] { return QApplication::activeWindow() == f; }, 5000));
        press(f, Qt::Key_G);
        EXPECT_EQ(grid.count(), 0);
        press(f, Qt::Key_Y);
        EXPECT_EQ(grid.count(), 1);
    }
    {
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        EXPECT_EQ(settings.value(QStringLiteral("keys/grid")).toString(), QStringLiteral("Y"));
        EXPECT_EQ(settings.value(QStringLiteral("player/preparedChannels")).toInt(), 0);
        EXPECT_EQ(settings.value(QStringLiteral("player/networkTimeout")).toInt(), 3);
        // The installation's own defaults are not copied into the viewer's file.
        EXPECT_FALSE(settings.contains(QStringLiteral("player/hwdec")));
    }
    // The next start has the viewer's key and values.
    auto app = startApp();
    ASSERT_TRUE(app);
    MainWindow *f = app->mainWindow();
    EXPECT_EQ(f->commands()->keys(QLatin1String(commands::Grid)), QList<QKeySequence>{QKeySequence(Qt::Key_Y)});
    EXPECT_EQ(f->videoSurface()->movieSettings().value(QStringLiteral("network-timeout")), QStringLiteral("3"));
    QSignalSpy grid(f, &MainWindow::gridRequested);
    press(f, Qt::Key_Y);
    EXPECT_EQ(grid.count(), 1);
}
