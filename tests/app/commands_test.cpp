// The main window's commands: the README's table of keys is the table's
// own, and keys reach commands through the table, so a key the viewer
// changed works at once and the old one does nothing.
#include "app/channelkeys.h"
#include "app/commands.h"
#include "app/commandtable.h"

#include "testsupport.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The README text between the two marker comments must match what keysTable() builds from a table
// filled by commands::define, so changing a default key or a command's label also means updating
// the README. On failure the message prints the expected table. Both sides are trimmed, so blank
// lines next to the markers do not count.
TEST(Commands, ReadmeListsTheDefaultKeys)
{
    CommandTable table;
    commands::define(table);
    QFile readme(QStringLiteral(VISTREL_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString begin = QStringLiteral("<!-- keys table: made from the command table -->\n");
    const QString end = QStringLiteral("<!-- end of keys table -->");
    const qsizetype from = text.indexOf(begin);
    const qsizetype to = text.indexOf(end);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    // The slice starts just after the begin marker, which ends in its own newline, and stops just
    // before the end marker. For example, with from 100, a 50-character marker and to 300, it
    // takes the 150 characters from 150 to 299.
    const QString shown = text.mid(from + begin.size(), to - from - begin.size());
    EXPECT_EQ(shown.trimmed().toStdString(), table.keysTable().trimmed().toStdString()) << "README table should be:\n"
                                                             << table.keysTable().toStdString();
}

// A widget that is shown and active, with ChannelKeys built on it and on a table holding the
// window's commands, so key presses sent to the widget go through the table as the window's would.
struct Window
{
    QWidget widget;
    CommandTable table;
    ChannelKeys *keys;
    Window()
    {
        commands::define(table);
        keys = new ChannelKeys(&widget, &table);
        widget.resize(200, 100);
        widget.show();
        widget.activateWindow();
        // The result of the wait is not used here, so each test asserts on the active window
        // itself before it sends any key.
        testsupport::waitUntil([this] { return QApplication::activeWindow() == &widget; }, 3000);
    }
    QAction *action(const char *id) { return table.action(QLatin1String(id)); }
};

// The counts show that ChannelKeys looks up each press in the table at the time of the press. Once
// G and Down are moved, they fire nothing, and Y and N fire at once.
TEST(Commands, KeysRunTheCommandTheTableNamesNow)
{
    Window w;
    ASSERT_EQ(QApplication::activeWindow(), &w.widget);
    QSignalSpy steps(w.keys, &ChannelKeys::stepRequested);
    QSignalSpy grid(w.action(commands::Grid), &QAction::triggered);
    QSignalSpy full(w.action(commands::FullScreen), &QAction::triggered);

    QTest::keyClick(&w.widget, Qt::Key_Down);
    ASSERT_EQ(steps.count(), 1);
    // The first argument of stepRequested is the step: Down asks for +1.
    EXPECT_EQ(steps[0][0].toInt(), 1);
    QTest::keyClick(&w.widget, Qt::Key_G);
    EXPECT_EQ(grid.count(), 1);
    // Shift only changes a letter's case: still the command.
    QTest::keyClick(&w.widget, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(full.count(), 1);

    // The viewer moves the grid to Y and the next channel to N.
    ASSERT_TRUE(w.table.setKeys(QLatin1String(commands::Grid), {QKeySequence(Qt::Key_Y)}));
    ASSERT_TRUE(w.table.setKeys(QLatin1String(commands::NextChannel), {QKeySequence(Qt::Key_N)}));
    QTest::keyClick(&w.widget, Qt::Key_G);
    QTest::keyClick(&w.widget, Qt::Key_Down);
    EXPECT_EQ(grid.count(), 1);
    EXPECT_EQ(steps.count(), 1);
    QTest::keyClick(&w.widget, Qt::Key_Y);
    QTest::keyClick(&w.widget, Qt::Key_N);
    EXPECT_EQ(grid.count(), 2);
    ASSERT_EQ(steps.count(), 2);
    EXPECT_EQ(steps[1][0].toInt(), 1);

    // Taken or reserved keys are refused with a line, and nothing changes.
    QString why;
    EXPECT_FALSE(w.table.setKeys(QLatin1String(commands::Mute), {QKeySequence(Qt::Key_Y)}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(w.table.setKeys(QLatin1String(commands::Mute), {QKeySequence(Qt::Key_Escape)}, &why));
    EXPECT_FALSE(w.table.setKeys(QLatin1String(commands::Mute), {QKeySequence(Qt::Key_5)}, &why));
    // After the three refusals, Mute still has only its default M.
    EXPECT_EQ(w.table.keys(QLatin1String(commands::Mute)), QList<QKeySequence>{QKeySequence(Qt::Key_M)});

    // resetToDefaults gives G back to the grid, so the third press counts.
    w.table.resetToDefaults();
    QTest::keyClick(&w.widget, Qt::Key_G);
    EXPECT_EQ(grid.count(), 3);
}

// The key events are built by hand so that the autorepeat flag can be set. The first round is a
// fresh press and the next two rounds look like a held key.
TEST(Commands, AHeldKeyRepeatsOnlyWhatRepeats)
{
    Window w;
    ASSERT_EQ(QApplication::activeWindow(), &w.widget);
    QSignalSpy louder(w.action(commands::VolumeUp), &QAction::triggered);
    QSignalSpy mute(w.action(commands::Mute), &QAction::triggered);
    QSignalSpy steps(w.keys, &ChannelKeys::stepRequested);
    for (int i = 0; i < 3; ++i) {
        const bool repeat = i > 0;
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), repeat);
        QApplication::sendEvent(&w.widget, &plus);
        QKeyEvent m(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), repeat);
        QApplication::sendEvent(&w.widget, &m);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(&w.widget, &down);
    }
    // Volume up takes all three presses. Mute takes only the first, non-repeated one.
    EXPECT_EQ(louder.count(), 3);
    EXPECT_EQ(mute.count(), 1);
    ASSERT_EQ(steps.count(), 3);
    // The second argument of stepRequested is false for the fresh press and true for a held one.
    EXPECT_FALSE(steps[0][1].toBool());
    EXPECT_TRUE(steps[2][1].toBool()); // held: the mark moves, the channel waits
}

} // namespace
