// The viewer's preferences: stored against the installation's defaults, and
// the window that edits them and the commands' keys, driven by key presses
// offscreen. Settings files live in temporary folders.
#include "app/commandtable.h"
#include "app/preferenceswindow.h"
#include "app/userpreferences.h"

#include "settingsfile.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest calls this overload to print a UserPreferences when an EXPECT_EQ on two of them
// fails. A mismatch then shows each field by name instead of raw bytes.
void PrintTo(const UserPreferences &p, std::ostream *os)
{
    *os << "{audio " << p.audioLanguages.toStdString() << ", subtitles " << p.subtitleLanguages.toStdString()
        << ", prepared " << p.preparedChannels << ", hwdec " << p.hardwareDecoding.toStdString() << ", timeout "
        << p.networkTimeout << ", folder " << p.playlistFolder.toStdString() << "}";
}

namespace {


// Installation defaults that every load() and save() below is measured against. Only three fields
// are set; the rest stay as Defaults leaves them.
UserPreferences::Defaults installed()
{
    UserPreferences::Defaults d;
    d.hardwareDecoding = QStringLiteral("vaapi");
    d.networkTimeout = 12;
    d.audioLanguages = QStringLiteral("fr");
    return d;
}

// What load() gives for an empty file with installed().
UserPreferences installedPreferences()
{
    // This must set the same three fields to the same values as installed(). Otherwise each
    // comparison with a load of an empty file fails.
    UserPreferences p;
    p.hardwareDecoding = QStringLiteral("vaapi");
    p.networkTimeout = 12;
    p.audioLanguages = QStringLiteral("fr");
    return p;
}

} // namespace

// Loading an empty file gives exactly installedPreferences(). Saving then writes only the three
// fields that differ from installed(). audioLanguages "fr" and networkTimeout 12 equal the
// defaults, so they add no key.
TEST(UserPreferences, TheViewersChoiceWinsAndOnlyChoicesAreStored)
{
    // Each open() is dereferenced and handed straight to load() or save(), so every step reads or
    // writes the file afresh.
    SettingsFile file;
    EXPECT_EQ(UserPreferences::load(installed(), *file.open()), installedPreferences());

    UserPreferences p = installedPreferences();
    p.hardwareDecoding = QStringLiteral("nvdec");
    p.preparedChannels = 0;
    p.playlistFolder = QStringLiteral("/media/lists");
    p.save(installed(), *file.open());
    EXPECT_EQ(file.keys(), (QStringList{"player/hwdec", "player/preparedChannels", "playlists/fileFolder"}));
    EXPECT_EQ(UserPreferences::load(installed(), *file.open()), p);

    // A new default in the installed file reaches what the viewer never chose.
    UserPreferences::Defaults later = installed();
    later.networkTimeout = 30;
    later.hardwareDecoding = QStringLiteral("auto");
    // networkTimeout was never stored, so the later default of 30 reaches it. hwdec was stored as
    // nvdec, so the new default "auto" does not replace it.
    const UserPreferences read = UserPreferences::load(later, *file.open());
    EXPECT_EQ(read.networkTimeout, 30);
    EXPECT_EQ(read.hardwareDecoding, QStringLiteral("nvdec"));

    // Chosen back to the defaults: the entries go.
    p = installedPreferences();
    p.audioLanguages = QStringLiteral("fr"); // the same as installed
    // Saving values equal to installed() removes the three keys stored earlier, leaving the file
    // with none.
    p.save(installed(), *file.open());
    EXPECT_EQ(file.keys(), QStringList());
}

TEST(UserPreferences, StoredValuesItCannotUseLeaveTheDefault)
{
    // This is "de," seventy times plus "en": 71 codes and 212 characters inside quotes. Each code
    // is valid, so only the list's length can be refused.
    const QByteArray longList = "\"" + QByteArray("de,").repeated(70) + "en\"";
    const struct {
        const char *what;
        QByteArray text;
        UserPreferences expected;
    } cases[] = {
        {"too many prepared channels", "[player]\npreparedChannels=4", installedPreferences()},
        {"negative prepared channels", "[player]\npreparedChannels=-1", installedPreferences()},
        {"prepared channels in words", "[player]\npreparedChannels=two", installedPreferences()},
        {"an unknown decoding", "[player]\nhwdec=everything", installedPreferences()},
        {"a decoding in capitals", "[player]\nhwdec=AUTO", installedPreferences()},
        {"no time-out", "[player]\nnetworkTimeout=0", installedPreferences()},
        {"a time-out past a minute", "[player]\nnetworkTimeout=61", installedPreferences()},
        {"a fractional time-out", "[player]\nnetworkTimeout=7.5", installedPreferences()},
        {"a language name", "[player]\naudioLanguages=english", installedPreferences()},
        {"a language with its region", "[player]\naudioLanguages=de-DE", installedPreferences()},
        {"semicolons", "[player]\naudioLanguages=\"de;en\"", installedPreferences()},
        {"a list too long", "[player]\naudioLanguages=" + longList, installedPreferences()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The text is written as an INI file with one group and one entry per case.
        SettingsFile file(c.text + "\n");
        QStringList ignored;
        // The third argument collects the key of each entry load() refused, while the other fields
        // keep installed().
        EXPECT_EQ(UserPreferences::load(installed(), *file.open(), &ignored), c.expected);
        // Named, so the viewer learns what was left out.
        ASSERT_EQ(ignored.size(), 1);
        EXPECT_TRUE(ignored.first().startsWith(QStringLiteral("player/"))) << qPrintable(ignored.first());
        // The long list's raw value runs past 200 characters, so a name capped at 70 cannot carry
        // it whole.
        EXPECT_LE(ignored.first().size(), 70);
    }

    // What can be used is read, in the form the player takes.
    SettingsFile usable("[player]\naudioLanguages=\"DE, en\"\nsubtitleLanguages=de,en\npreparedChannels=0\n"
                        "hwdec=no\nnetworkTimeout=60\n[playlists]\nfileFolder=/srv/m3u\n");
    // Every field that installed() sets is overridden here, so this starts from a default
    // UserPreferences rather than installedPreferences(). The bounds are accepted: 0 prepared
    // channels where -1 and 4 fail, and a 60-second time-out where 61 fails. "DE, en" and the
    // unquoted de,en, which QSettings reads as a string list, both come out as "de,en".
    UserPreferences expected;
    expected.audioLanguages = QStringLiteral("de,en");
    expected.subtitleLanguages = QStringLiteral("de,en");
    expected.preparedChannels = 0;
    expected.hardwareDecoding = QStringLiteral("no");
    expected.networkTimeout = 60;
    expected.playlistFolder = QStringLiteral("/srv/m3u");
    QStringList ignored;
    EXPECT_EQ(UserPreferences::load(installed(), *usable.open(), &ignored), expected);
    EXPECT_TRUE(ignored.isEmpty()) << qPrintable(ignored.join(u' '));
}

// Spaces and commas both separate codes, and a trailing comma with spaces passes. A single letter,
// four letters, digits, a region suffix, a semicolon and an accented letter each fail.
TEST(UserPreferences, LanguageListsAreTwoOrThreeLetterCodes)
{
    const struct {
        const char *list;
        bool valid;
    } cases[] = {
        {"", true},       {"de", true},     {"de,en", true},  {"de, en", true},   {"de en", true},
        {"deu,eng", true}, {" de ,", true}, {"d", false},     {"deut", false},    {"de;en", false},
        {"de-DE", false}, {"12", false},    {"dé", false},    {"de,,x", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(UserPreferences::validLanguageList(QString::fromUtf8(c.list)), c.valid);
    }
    // Whatever the machine's locale gives must pass the same check, hold no code twice and be
    // lower case.
    const QString system = UserPreferences::systemLanguages();
    EXPECT_TRUE(UserPreferences::validLanguageList(system)) << system.toStdString();
    const QStringList codes = system.split(QLatin1Char(','), Qt::SkipEmptyParts);
    EXPECT_EQ(codes.size(), QSet<QString>(codes.cbegin(), codes.cend()).size()) << system.toStdString();
    EXPECT_EQ(system, system.toLower());
}

namespace {

// The window on a small table, shown and active so that keys reach it as
// they would from a keyboard.
struct Window
{
    // This is declared before window, so it is destroyed after it; the window is only handed the
    // raw pointer.
    std::unique_ptr<CommandTable> commands = std::make_unique<CommandTable>();
    std::unique_ptr<PreferencesWindow> window;

    // With no argument, the window opens on a default-constructed UserPreferences.
    explicit Window(const UserPreferences &current = {})
    {
        // The ampersand marks a mnemonic letter. The table shows the label without it, as "Next
        // channel".
        commands->add(QStringLiteral("next-channel"), "&Next channel", {Qt::Key_Down}, true);
        commands->add(QStringLiteral("search"), "&Search…", {QKeySequence(Qt::CTRL | Qt::Key_F)});
        commands->add(QStringLiteral("full-screen"), "&Full screen", {Qt::Key_F});
        // The reason given here is quoted in the refusal message for Esc.
        commands->setReservedKeys({Qt::Key_Escape}, QStringLiteral("it leaves full screen"));
        window = std::make_unique<PreferencesWindow>(commands.get(), current);
        // The window is shown and made active so that QTest key clicks reach the focused widget.
        // qWaitForWindowActive returns false if activation does not happen in time.
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // This is looked up by object name. EXPECT_TRUE is used because ASSERT_* only compiles in void
    // functions, so a miss records a failure and returns nullptr.
    template<typename T>
    T *child(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QTableWidget *table() const { return child<QTableWidget>("keysTable"); }
    // This matches column 0's label and returns -1 when no row has that text.
    int rowOf(const QString &text) const
    {
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (table()->item(row, 0)->text() == text)
                return row;
        }
        return -1;
    }
    // Column 1 holds the key in display form, such as "Ctrl+F" or "Down".
    QString keyShown(const QString &text) const { return table()->item(rowOf(text), 1)->text(); }
    // Selects the command's row and presses a key in the key field.
    void press(const QString &command, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // The row is selected before the key field takes focus, because the press is applied to
        // whichever command is current.
        table()->setCurrentCell(rowOf(command), 0);
        child<QKeySequenceEdit>("keyEdit")->setFocus();
        // The key is sent to the focus widget, where the keyboard would deliver it, rather than to
        // the edit by name.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    QString keysMessage() const { return child<QLabel>("keysMessage")->text(); }
    QPushButton *button(QDialogButtonBox::StandardButton which) const
    {
        // This is the first QDialogButtonBox found in the window.
        return window->findChild<QDialogButtonBox *>()->button(which);
    }
};

} // namespace

TEST(PreferencesWindow, AKeyPressedIsTheSelectedCommandsAtOnce)
{
    Window w;
    // Rows follow the order of add(), so row 0 is the first command added.
    ASSERT_EQ(w.table()->rowCount(), 3);
    EXPECT_EQ(w.table()->item(0, 0)->text(), QStringLiteral("Next channel"));
    EXPECT_EQ(w.keyShown(QStringLiteral("Search…")), QStringLiteral("Ctrl+F"));

    // The press changes the command table at once, with no OK or Apply needed.
    w.press(QStringLiteral("Search…"), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(w.commands->keys(QStringLiteral("search")), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_G)});
    EXPECT_EQ(w.keyShown(QStringLiteral("Search…")), QStringLiteral("Ctrl+G"));
    // The next press replaces it: one combination, never "Ctrl+G, Ctrl+H".
    w.press(QStringLiteral("Search…"), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(w.commands->keys(QStringLiteral("search")), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_H)});
    EXPECT_EQ(w.child<QKeySequenceEdit>("keyEdit")->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_H));
    // A button's mnemonic (Alt+R: Reset) is a key like any other here.
    w.press(QStringLiteral("Search…"), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(w.keyShown(QStringLiteral("Search…")), QStringLiteral("Alt+R"));

    w.table()->setCurrentCell(w.rowOf(QStringLiteral("Next channel")), 0);
    // This clears only the selected row's command, so Next channel loses Down and its cell shows
    // empty text.
    w.child<QPushButton>("clearKey")->click();
    EXPECT_TRUE(w.commands->keys(QStringLiteral("next-channel")).isEmpty());
    EXPECT_EQ(w.keyShown(QStringLiteral("Next channel")), QString());

    // Every command returns to the keys given in add(), and Down maps to next-channel again.
    w.child<QPushButton>("resetKeys")->click();
    EXPECT_EQ(w.keyShown(QStringLiteral("Search…")), QStringLiteral("Ctrl+F"));
    EXPECT_EQ(w.keyShown(QStringLiteral("Next channel")), QStringLiteral("Down"));
    EXPECT_EQ(w.commands->commandFor(QKeySequence(Qt::Key_Down)), QStringLiteral("next-channel"));
}

TEST(PreferencesWindow, ARefusedKeySaysWhyAndKeepsTheOldOne)
{
    const struct {
        Qt::Key key;
        const char *message;
    } cases[] = {
        {Qt::Key_F, "F is already the key of “Full screen”"},
        {Qt::Key_Escape, "Esc is reserved: it leaves full screen"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh window and table for each case, so the key set in the first case does not carry
        // into the second.
        Window w;
        w.press(QStringLiteral("Search…"), c.key);
        EXPECT_EQ(w.keysMessage(), QString::fromUtf8(c.message));
        EXPECT_EQ(w.keyShown(QStringLiteral("Search…")), QStringLiteral("Ctrl+F"));
        // After a refusal, F still belongs to full-screen and Search… keeps Ctrl+F.
        EXPECT_EQ(w.commands->commandFor(QKeySequence(Qt::Key_F)), QStringLiteral("full-screen"));
        // A key that is free is taken, and the refusal goes.
        w.press(QStringLiteral("Search…"), Qt::Key_Slash);
        EXPECT_EQ(w.keysMessage(), QString());
        EXPECT_EQ(w.keyShown(QStringLiteral("Search…")), QStringLiteral("/"));
    }
}

TEST(PreferencesWindow, KeyboardFocusReachesEveryFieldAndLeavesTheKeyField)
{
    Window w;
    auto *tabs = w.window->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    const QList<QList<const char *>> pages = {
        {"keysTable", "keyEdit", "clearKey", "resetKeys"},
        {"audioLanguages", "subtitleLanguages", "preparedChannels", "hardwareDecoding", "networkTimeout"},
        {"playlistFolder", "chooseFolder"},
    };
    ASSERT_EQ(tabs->count(), pages.size());
    for (int page = 0; page < tabs->count(); ++page) {
        SCOPED_TRACE(page);
        tabs->setCurrentIndex(page);
        tabs->tabBar()->setFocus();
        QList<QWidget *> reached;
        // Twenty presses exceed the fields plus three buttons on any page: the most is four fields
        // and three buttons, seven in all.
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QList<QWidget *> wanted;
        for (const char *name : pages[page])
            wanted << w.child<QWidget>(name);
        for (auto b : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Apply})
            wanted << w.button(b);
        for (QWidget *field : std::as_const(wanted)) {
            const bool found = std::any_of(reached.cbegin(), reached.cend(), [field](QWidget *r) {
                // A field counts as reached when one of its children holds focus, as the editor
                // inside a spin box or key field does.
                return r == field || field->isAncestorOf(r);
            });
            EXPECT_TRUE(found) << field->objectName().toStdString();
        }
    }
    // Tab moved on from the key field instead of becoming a key.
    EXPECT_EQ(w.commands->commandFor(QKeySequence(Qt::Key_Tab)), QString());
    EXPECT_EQ(w.keyShown(QStringLiteral("Next channel")), QStringLiteral("Down"));
}

TEST(PreferencesWindow, EveryFieldHasANameAScreenReaderSays)
{
    Window w;
    for (QWidget *widget : w.window->findChildren<QWidget *>()) {
        // Widgets outside the Tab chain are skipped. So are widgets with a focus proxy, because
        // the proxy itself is checked.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
}

TEST(PreferencesWindow, OkAndApplySendWhatTheFieldsSay)
{
    UserPreferences current;
    current.audioLanguages = QStringLiteral("de,en");
    current.hardwareDecoding = QStringLiteral("vaapi-copy");
    current.networkTimeout = 9;
    current.playlistFolder = QStringLiteral("/srv/m3u");
    Window w(current);
    QSignalSpy applied(w.window.get(), &PreferencesWindow::applied);
    // The fields start from the given preferences and give back exactly those, unchanged.
    EXPECT_EQ(w.window->preferences(), current);

    w.button(QDialogButtonBox::Apply)->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].value<UserPreferences>(), current);
    // Apply emits applied once with the current values and leaves the window open.
    EXPECT_TRUE(w.window->isVisible());

    UserPreferences chosen = current;
    chosen.subtitleLanguages = QStringLiteral("fr,it");
    chosen.preparedChannels = 0;
    chosen.hardwareDecoding = QStringLiteral("no");
    chosen.networkTimeout = 60;
    chosen.playlistFolder = QStringLiteral("/home/v/lists");
    // "FR, it" is typed in capitals with a space, and arrives as "fr,it" in the emitted
    // preferences.
    w.child<QLineEdit>("subtitleLanguages")->setText(QStringLiteral("FR, it"));
    w.child<QSpinBox>("preparedChannels")->setValue(0);
    auto *hwdec = w.child<QComboBox>("hardwareDecoding");
    // Decoding choices carry the player's value as item data, so the item is found by data, not by
    // its shown text.
    hwdec->setCurrentIndex(hwdec->findData(QStringLiteral("no")));
    w.child<QSpinBox>("networkTimeout")->setValue(60);
    w.child<QLineEdit>("playlistFolder")->setText(QStringLiteral("/home/v/lists"));
    w.button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[1][0].value<UserPreferences>(), chosen);
    EXPECT_FALSE(w.window->isVisible());
    // OK emits applied with the fields' values, hides the window and sets the result to Accepted.
    EXPECT_EQ(w.window->result(), QDialog::Accepted);
}

TEST(PreferencesWindow, AWrongLanguageListHoldsOkUntilMended)
{
    Window w;
    QSignalSpy applied(w.window.get(), &PreferencesWindow::applied);
    auto *audio = w.child<QLineEdit>("audioLanguages");
    auto *message = w.child<QLabel>("preferencesMessage");
    audio->setText(QStringLiteral("german"));
    for (auto b : {QDialogButtonBox::Ok, QDialogButtonBox::Apply}) {
        // Neither button emits applied while the list is invalid. The window stays open, and the
        // message names the field and the expected form.
        w.button(b)->click();
        EXPECT_EQ(applied.size(), 0);
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_EQ(message->text(),
                  QStringLiteral("Audio languages: language codes of two or three letters, separated by commas, "
                                 "such as de,en"));
    }
    // Mended by typing: the line goes before the next OK.
    audio->clear();
    audio->setFocus();
    // Typing "de" through key clicks makes the list valid, and the message clears as it is typed,
    // before OK is clicked.
    QTest::keyClicks(audio, QStringLiteral("de"));
    EXPECT_EQ(message->text(), QString());
    w.button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].value<UserPreferences>().audioLanguages, QStringLiteral("de"));
}
