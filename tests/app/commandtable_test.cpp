// The command table on its own: keys looked up, refused, reset, stored and
// read back from settings files of a temporary folder.
#include "app/commandtable.h"

#include "settingsfile.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Keys = QList<QKeySequence>;

// Splits on " | " with its spaces and parses each part as PortableText, so "Down | PgDown" gives
// two keys. "" gives an empty list, and a lone "|" stays a single key because it does not contain
// the separator.
Keys keys(const char *portable)
{
    Keys out;
    for (const QString &part : QString::fromUtf8(portable).split(QStringLiteral(" | "), Qt::SkipEmptyParts))
        out << QKeySequence::fromString(part, QKeySequence::PortableText);
    return out;
}

// A small table as the window builds it, with the window's reserved keys.
std::unique_ptr<CommandTable> makeTable()
{
    // Five commands in a fixed order. The two channel steps get true as their fourth argument,
    // which the first test shows as autoRepeat. Mute starts with no key, so it is free to take
    // keys in later tests. Each setReservedKeys call gives a reason, and refusals quote that
    // reason.
    auto t = std::make_unique<CommandTable>();
    t->add(QStringLiteral("next-channel"), "&Next channel", keys("Down | PgDown"), true);
    t->add(QStringLiteral("previous-channel"), "&Previous channel", keys("Up | PgUp"), true);
    t->add(QStringLiteral("search"), "&Search…", keys("Ctrl+F"));
    t->add(QStringLiteral("full-screen"), "&Full screen", keys("F"));
    t->add(QStringLiteral("mute"), "Mute", {});
    t->setReservedKeys(keys("Esc"), QStringLiteral("it leaves full screen"));
    t->setReservedKeys(keys("0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9"),
                       QStringLiteral("it chooses a channel by number"));
    return t;
}


} // namespace

TEST(CommandTable, ActionsAreTheTablesInOrderAndFireOnlyThroughTheWindow)
{
    auto t = makeTable();
    QStringList ids;
    for (const QAction *a : t->actions())
        ids << a->objectName();
    // actions() keeps the order in which commands were added.
    EXPECT_EQ(ids, (QStringList{"next-channel", "previous-channel", "search", "full-screen", "mute"}));
    QAction *next = t->action(QStringLiteral("next-channel"));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), QStringLiteral("&Next channel"));
    EXPECT_EQ(next->shortcuts(), keys("Down | PgDown"));
    EXPECT_TRUE(next->autoRepeat());
    EXPECT_FALSE(t->action(QStringLiteral("search"))->autoRepeat());
    // Qt's shortcut map must never see them, or a key would run twice.
    for (const QAction *a : t->actions())
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut) << a->objectName().toStdString();
    EXPECT_EQ(t->action(QStringLiteral("no-such")), nullptr);
    // Adding an id twice keeps the first command.
    EXPECT_EQ(t->add(QStringLiteral("search"), "Other", keys("Ctrl+K")), t->action(QStringLiteral("search")));
    EXPECT_EQ(t->actions().size(), 5);
    EXPECT_EQ(t->commandFor(keys("Ctrl+K").value(0)), QString());
}

TEST(CommandTable, KeysFindTheirCommandAfterEveryChange)
{
    auto t = makeTable();
    const struct {
        const char *key;
        const char *command;
    } cases[] = {
        {"Down", "next-channel"}, {"PgDown", "next-channel"}, {"Ctrl+F", "search"},
        {"F", "full-screen"},     {"Shift+F", ""},            {"Esc", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // commandFor needs an exact match: Shift+F is not F, and the reserved Esc belongs to no
        // command.
        EXPECT_EQ(t->commandFor(keys(c.key).value(0)), QString::fromUtf8(c.command));
    }
    // setKeys replaces the whole list. Ctrl+F is freed, both new keys find search, and
    // resetToDefaults undoes all of it.
    ASSERT_TRUE(t->setKeys(QStringLiteral("search"), keys("Ctrl+G | /")));
    EXPECT_EQ(t->commandFor(keys("Ctrl+F").value(0)), QString());
    EXPECT_EQ(t->commandFor(keys("Ctrl+G").value(0)), QStringLiteral("search"));
    EXPECT_EQ(t->commandFor(keys("/").value(0)), QStringLiteral("search"));
    t->resetToDefaults();
    EXPECT_EQ(t->commandFor(keys("Ctrl+F").value(0)), QStringLiteral("search"));
    EXPECT_EQ(t->commandFor(keys("Ctrl+G").value(0)), QString());
}

TEST(CommandTable, AKeyPressIsNamedTheWayTheTableNamesKeys)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        const char *expected; // PortableText, empty for none
    } cases[] = {
        {Qt::Key_Question, Qt::ShiftModifier, "?", "?"},
        {Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, "!", "Ctrl+!"},
        {Qt::Key_A, Qt::ShiftModifier, "A", "Shift+A"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", "Shift+Tab"},
        {Qt::Key_5, Qt::KeypadModifier, "5", "5"},
        {Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier, "", "Ctrl+Alt+Down"},
        {Qt::Key_Space, Qt::ShiftModifier, " ", "Shift+Space"},
        {Qt::Key_Control, Qt::ControlModifier, "", ""},
        {Qt::Key_Shift, Qt::ShiftModifier, "", ""},
    };
    // keyFor drops Shift where the character already carries it (? and !), but keeps it on letters
    // and Space. It turns Backtab into Shift+Tab, drops the keypad flag, and gives an empty
    // sequence for a lone modifier.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(CommandTable::keyFor(press).toString(QKeySequence::PortableText), QString::fromUtf8(c.expected));
    }
    // Keypad digits are the digits the window reserves.
    auto t = makeTable();
    QString why;
    // Keypad 7 comes out as plain 7, so it hits the reserved digits. The refusal quotes the reason
    // given to setReservedKeys.
    EXPECT_FALSE(t->setKeys(QStringLiteral("mute"),
                            {CommandTable::keyFor(QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, "7"))},
                            &why));
    EXPECT_EQ(why, QStringLiteral("7 is reserved: it chooses a channel by number"));
}

TEST(CommandTable, RefusedKeysSayWhyAndChangeNothing)
{
    const struct {
        const char *what;
        const char *id;
        Keys keys;
        const char *why;
    } cases[] = {
        {"another command's key", "full-screen", keys("Ctrl+F"), "Ctrl+F is already the key of “Search…”"},
        {"a clash after a free key", "mute", keys("M | Up"), "Up is already the key of “Previous channel”"},
        {"a reserved key", "full-screen", keys("Esc"), "Esc is reserved: it leaves full screen"},
        {"a digit", "mute", keys("5"), "5 is reserved: it chooses a channel by number"},
        {"two combinations in one key", "mute", {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_L)},
         "Ctrl+K, Ctrl+L is more than one key"},
    };
    // Each case starts from a fresh table. The checks afterwards confirm that a refusal changes no
    // shortcut and sends no signal. The lookup for M stays empty, which shows that in "M | Up" the
    // free M is not kept when Up clashes. The command is named by its label with the & mnemonic
    // removed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto t = makeTable();
        const QString id = QString::fromUtf8(c.id);
        const Keys before = t->action(id)->shortcuts();
        QSignalSpy changed(t.get(), &CommandTable::keysChanged);
        QString why;
        EXPECT_FALSE(t->setKeys(id, c.keys, &why));
        EXPECT_EQ(why, QString::fromUtf8(c.why));
        EXPECT_EQ(t->action(id)->shortcuts(), before);
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(t->commandFor(keys("M").value(0)), QString());
    }
}

TEST(CommandTable, AcceptedKeysSignalOnceAndOnlyOnChange)
{
    auto t = makeTable();
    QSignalSpy changed(t.get(), &CommandTable::keysChanged);
    QString why = QStringLiteral("stale");
    // Its own key again, with an empty sequence and a repeat tidied away.
    EXPECT_TRUE(t->setKeys(QStringLiteral("search"), {QKeySequence(), keys("Ctrl+F")[0], keys("Ctrl+F")[0]}, &why));
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(changed.size(), 0);
    // A key freed by one command is free for another.
    EXPECT_TRUE(t->setKeys(QStringLiteral("full-screen"), {}));
    EXPECT_TRUE(t->action(QStringLiteral("full-screen"))->shortcuts().isEmpty());
    EXPECT_TRUE(t->setKeys(QStringLiteral("mute"), keys("F")));
    EXPECT_EQ(t->commandFor(keys("F").value(0)), QStringLiteral("mute"));
    // Each accepted change sends keysChanged once, naming the command, in the order the calls were
    // made. The unknown id below is simply refused.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("full-screen"));
    EXPECT_EQ(changed[1][0].toString(), QStringLiteral("mute"));
    EXPECT_FALSE(t->setKeys(QStringLiteral("no-such"), keys("X")));
}

TEST(CommandTable, ResetBringsBackTheDefaultsAndNamesWhatChanged)
{
    auto t = makeTable();
    ASSERT_TRUE(t->setKeys(QStringLiteral("full-screen"), {}));
    ASSERT_TRUE(t->setKeys(QStringLiteral("mute"), keys("F")));
    // Reset gives F back to full screen; a check per command against the
    // others' present keys would refuse that.
    QSignalSpy changed(t.get(), &CommandTable::keysChanged);
    t->resetToDefaults();
    EXPECT_EQ(t->action(QStringLiteral("full-screen"))->shortcuts(), keys("F"));
    EXPECT_TRUE(t->action(QStringLiteral("mute"))->shortcuts().isEmpty());
    EXPECT_EQ(t->commandFor(keys("F").value(0)), QStringLiteral("full-screen"));
    QStringList ids;
    for (const QList<QVariant> &args : changed)
        ids << args[0].toString();
    // Only the two commands whose keys actually changed are named. Search and the channel steps
    // were already at their defaults.
    EXPECT_EQ(ids, (QStringList{"full-screen", "mute"}));
}

TEST(CommandTable, SettingsKeepOnlyTheViewersChanges)
{
    SettingsFile file;
    auto t = makeTable();
    ASSERT_TRUE(t->setKeys(QStringLiteral("next-channel"), {}));
    ASSERT_TRUE(t->setKeys(QStringLiteral("full-screen"), keys("Ctrl+,")));
    ASSERT_TRUE(t->setKeys(QStringLiteral("mute"), keys(", | M")));
    // Only commands that differ from their defaults are written. Mute's "," and "M" are joined
    // with ", ", which gives ",, M". An emptied command is kept as an empty value, and that value
    // loads back as no key, so Down finds nothing after reading.
    t->save(*file.open());
    EXPECT_EQ(file.entries(QStringLiteral("keys")), (QStringList{"full-screen", "mute", "next-channel"}));
    EXPECT_EQ(file.open()->value(QStringLiteral("keys/mute")).toString(), QStringLiteral(",, M"));
    EXPECT_EQ(file.open()->value(QStringLiteral("keys/next-channel")).toString(), QString());

    auto read = makeTable();
    read->load(*file.open());
    for (const QAction *a : t->actions()) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_EQ(read->action(a->objectName())->shortcuts(), a->shortcuts());
    }
    EXPECT_EQ(read->commandFor(keys("Down").value(0)), QString());

    // Back at the defaults: the entries go, so a later default reaches the viewer.
    ASSERT_TRUE(read->setKeys(QStringLiteral("next-channel"), keys("Down | PgDown")));
    ASSERT_TRUE(read->setKeys(QStringLiteral("mute"), {}));
    read->save(*file.open());
    EXPECT_EQ(file.entries(QStringLiteral("keys")), QStringList{"full-screen"});
}

TEST(CommandTable, LoadingPassesOverWhatItCannotUse)
{
    // 250 letters inside quotes, far longer than any key name.
    const QByteArray tooLong = "\"" + QByteArray(250, 'A') + "\"";
    const struct {
        const char *what;
        QByteArray text;
        const char *id;
        Keys expected;
    } cases[] = {
        {"a usable entry", "search=Ctrl+G", "search", keys("Ctrl+G")},
        {"an empty entry: no key", "search=", "search", {}},
        {"not keys", "search=Ctrl+Banana", "search", keys("Ctrl+F")},
        {"half keys", "search=\"Ctrl+G, Nonsense\"", "search", keys("Ctrl+F")},
        {"control bytes", "search=\"\\x1\\xffff+\"", "search", keys("Ctrl+F")},
        {"too long", "search=" + tooLong, "search", keys("Ctrl+F")},
        {"another command's default", "search=F", "search", keys("Ctrl+F")},
        {"a reserved key", "search=Esc", "search", keys("Ctrl+F")},
        {"two commands wanting one key", "search=M\nmute=M", "mute", {}},
        {"unquoted, as a list", "search=Ctrl+G, Ctrl+H", "search", keys("Ctrl+G | Ctrl+H")},
        {"an unknown command", "launch=Ctrl+F", "search", keys("Ctrl+F")},
        {"two commands swapping keys", "next-channel=Up\nprevious-channel=\"Down, PgDown\"", "previous-channel",
         keys("Down | PgDown")},
    };
    // Each entry that cannot be used leaves the command at its default. The unquoted list is read
    // by QSettings as a string list, so it gives two keys. The swap passes only if the two entries
    // are not each checked against the other's default. When two commands want M, mute ends with
    // none.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SettingsFile file("[keys]\n" + c.text + "\n");
        auto t = makeTable();
        t->load(*file.open());
        EXPECT_EQ(t->action(QString::fromUtf8(c.id))->shortcuts(), c.expected);
        // Whatever was read, no key belongs to two commands.
        QHash<QKeySequence, QString> owner;
        for (const QAction *a : t->actions()) {
            for (const QKeySequence &k : a->shortcuts()) {
                EXPECT_FALSE(owner.contains(k)) << k.toString().toStdString();
                owner.insert(k, a->objectName());
                EXPECT_EQ(t->commandFor(k), a->objectName());
            }
        }
    }
}

TEST(CommandTable, KeysTableListsCommandsWithKeysAsTheReadmeShowsThem)
{
    auto t = makeTable();
    // "Keep && &pipe" checks label cleaning, and the "|" key checks escaping in the table.
    t->add(QStringLiteral("pipe"), "Keep && &pipe", keys("|"));
    // The table holds commands with keys only, so mute is left out. It joins several keys with ",
    // ", removes the & mnemonics and turns && into &, drops the ellipsis from Search…, and escapes
    // the | key as \| so the Markdown cell does not split.
    EXPECT_EQ(t->keysTable(), QStringLiteral("| Key | Command |\n"
                                             "| --- | --- |\n"
                                             "| Down, PgDown | Next channel |\n"
                                             "| Up, PgUp | Previous channel |\n"
                                             "| Ctrl+F | Search |\n"
                                             "| F | Full screen |\n"
                                             "| \\| | Keep & pipe |\n"));
}
