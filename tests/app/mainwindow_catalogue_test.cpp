// The catalogue as the main window loads, filters, pages and saves it.
#include "catalogue/cataloguefile.h"
#include "app/mainwindow.h"
#include "video/videosurface.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QPushButton>
#include <QSignalSpy>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::MessageCatcher;
using testsupport::WorkDir;

namespace {

QByteArray record(const QByteArray &title, const QByteArray &address = "http://127.0.0.1/s",
                  const QByteArray &type = "", const QByteArray &fav = "")
{
    return title + '`' + address + '`' + type + '`' + fav;
}

QByteArray catalogue(const QList<QByteArray> &records)
{
    QByteArray out;
    for (const auto &r : records)
        out += (out.isEmpty() ? QByteArray() : QByteArray("}")) + r;
    return out;
}

// A main window as it stands after its load, without the player.
std::unique_ptr<MainWindow> window()
{
    auto f = std::make_unique<MainWindow>();
    // The selector starts with " All" as its only item, selected at index 0; the first load of the
    // catalogue appends the countries after it.
    f->countrySelector()->addItem(QStringLiteral(" All"));
    f->countrySelector()->setCurrentIndex(0);
    return f;
}

// A window after its first load of this catalogue, as the viewer sees it.
std::unique_ptr<MainWindow> loadedWindow(const WorkDir &dir, const QByteArray &catalogue)
{
    // Writes the file before the window exists, then runs the file load and loadChannels(false) in
    // the same order the paging cases below use; after it the buttons show the first page.
    dir.write("uninit.dll", catalogue);
    auto f = window();
    f->loadChannelsFromFile();
    f->loadChannels(false);
    return f;
}

// Returns the selector's texts in index order, so comparisons check order and duplicates as well
// as contents.
QStringList comboItems(const MainWindow &f)
{
    QStringList out;
    for (int i = 0; i < f.countrySelector()->count(); ++i)
        out << f.countrySelector()->itemText(i);
    return out;
}

// One entry per channel button, in button order; the cases below expect seven buttons, of which
// the first min(rows, 7) are enabled.
QList<bool> enabledButtons(const MainWindow &f)
{
    QList<bool> out;
    for (auto *b : f.channelButtons())
        out << b->isEnabled();
    return out;
}

void selectCountry(MainWindow &f, const QString &c)
{
    // findText gives -1 for an absent text and setCurrentIndex(-1) leaves no item selected, so a
    // misspelt country selects nothing here rather than failing.
    f.countrySelector()->setCurrentIndex(f.countrySelector()->findText(c));
}

} // namespace

// The first load admits every record and fills the selector: the country is the text after the
// first ';', trimmed, so "B; Spain " lists "Spain"; case is kept, so "spain" is a separate item;
// each country appears once in order of first appearance, and "D", with no ';', adds none. The
// stored title stays the whole untrimmed field.
TEST(MainWindowCatalogue, FirstLoadAdmitsAllAndListsEachCountryOnceInOrder)
{
    WorkDir dir;
    dir.write("uninit.dll", catalogue({record("A;France"), record("B; Spain "), record("C;France"),
                                       record("D"), record("E;spain")}) + "\r\n");
    auto f = window();
    f->loadChannelsFromFile();
    EXPECT_EQ(f->channels().masterCount, 5);
    EXPECT_EQ(comboItems(*f), (QStringList{" All", "France", "Spain", "spain"}));
    EXPECT_EQ(f->channels().masterTable[1].title, QByteArray("B; Spain "));
}

// Later loads admit only records whose country equals the selection exactly, and a record without
// a country takes the country of the last record that had one. Tracing "France": NoCountryFirst,
// A, B (after A), and E, whose country is " France" trimmed and cut at the next ';'.
// NoCountryFirst has nothing to inherit, so every filter admits it.
TEST(MainWindowCatalogue, FilterAdmitsExactCountryAndInheritsForTitlesWithout)
{
    WorkDir dir;
    dir.write("uninit.dll", catalogue({record("NoCountryFirst"), record("A;France"), record("B"),
                                       record("C;Spain"), record("D"), record("E; France;x;y"),
                                       record("F;france")}) + "\r\n");
    auto f = window();
    f->loadChannelsFromFile(); // fill mode

    const struct { QString country; QList<QByteArray> titles; } cases[] = {
        {"France", {"NoCountryFirst", "A;France", "B", "E; France;x;y"}},
        {"Spain", {"NoCountryFirst", "C;Spain", "D"}},
        {"france", {"NoCountryFirst", "F;france"}},
        {" All", {"NoCountryFirst", "A;France", "B", "C;Spain", "D", "E; France;x;y", "F;france"}},
    };
    // Each pass selects a country and reloads; all passes share one window, so the selector must
    // keep the items the first load added.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.country.toStdString());
        selectCountry(*f, c.country);
        f->loadChannelsFromFile();
        ASSERT_EQ(f->channels().masterCount, c.titles.size());
        for (int i = 0; i < c.titles.size(); ++i)
            EXPECT_EQ(f->channels().masterTable[i].title, c.titles[i]);
    }
    // The list was filled by the first load only.
    EXPECT_EQ(f->countrySelector()->count(), 4);
}

// Each case loads a fresh file and checks the admitted count and which of the seven buttons are
// enabled. A record needs four fields: in "a`b`c`d}short`x}}e`f`g`h}" the two-field "short`x", the
// empty item between "}}" and the empty tail are dropped, leaving 2. An unquoted comma ends the
// item, so "e`f" keeps two fields and is dropped; inside quotes the comma is kept and the
// five-field middle record loads.
TEST(MainWindowCatalogue, RecordsAndButtonStates)
{
    const struct {
        const char *name;
        QByteArray file;
        int rows;
        QList<bool> enabled;
    } cases[] = {
        {"empty text", "\r\n", 0, {false, false, false, false, false, false, false}},
        {"zero-length file", "", 0, {false, false, false, false, false, false, false}},
        {"three records", catalogue({record("a"), record("b"), record("c")}) + "\r\n", 3,
         {true, true, true, false, false, false, false}},
        {"eight records", catalogue({record("1"), record("2"), record("3"), record("4"), record("5"),
                                     record("6"), record("7"), record("8")}) + "\r\n",
         8, {true, true, true, true, true, true, true}},
        {"short and trailing records skipped", "a`b`c`d}short`x}}e`f`g`h}\r\n", 2,
         {true, true, false, false, false, false, false}},
        {"comma cuts the rest", "a`b`c`d}e`f,g`h}i`j`k`l\r\n", 1,
         {true, false, false, false, false, false, false}},
        {"quoted keeps the rest", "\"a`b`c`d}e`f,g`h`x}i`j`k`l\"\r\n", 3,
         {true, true, true, false, false, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        dir.write("uninit.dll", c.file);
        auto f = window();
        f->loadChannelsFromFile();
        EXPECT_EQ(f->channels().masterCount, c.rows);
        EXPECT_EQ(enabledButtons(*f), c.enabled);
    }
}

// The first record has six fields and loads its first four; every third of the rest carries the
// favourite mark "1". 2500 rows fill far more than one page, so the case also covers paging and
// the write at the close.
TEST(MainWindowCatalogue, FiveFieldsLoadFourAndEveryRecordIsKept)
{
    WorkDir dir;
    QList<QByteArray> recs{"t`u`p`1`extra`more"};
    for (int i = 1; i < 2500; ++i)
        recs << record("ch" + QByteArray::number(i), "http://127.0.0.1/" + QByteArray::number(i), "",
                       i % 3 ? "" : "1");
    const QByteArray bytes = catalogue(recs) + "\r\n";
    dir.write("uninit.dll", bytes);
    auto f = window();
    f->loadChannelsFromFile();
    f->loadChannels(false);
    ASSERT_EQ(f->channels().masterCount, 2500);
    EXPECT_EQ(f->channels().masterTable[0], (Channel{"t", "u", "p", "1"}));
    EXPECT_EQ(f->channels().masterTable[2499].title, QByteArray("ch2499"));

    // The last page is reachable and shows the last records.
    EXPECT_EQ(f->channels().viewCount, 2500);
    // The scroll value is the first row shown and a page holds seven rows, so the maximum is 2500
    // - 7 = 2493; at that value button 6 shows row 2499, and its number label reads 2500 because
    // numbers start at 1.
    EXPECT_EQ(f->pageScroll()->maximum(), 2493);
    f->pageScroll()->setValue(f->pageScroll()->maximum());
    EXPECT_EQ(f->channelButtons()[6]->Caption(), QStringLiteral("ch2499"));
    EXPECT_EQ(f->numberLabels()[6]->text(), QStringLiteral("2500"));

    // The close writes every record back.
    f->unload();
    // The written file drops the extra fields of the first record and keeps every other record
    // byte for byte.
    EXPECT_EQ(dir.read("uninit.dll"), catalogue(QList<QByteArray>{"t`u`p`1"} + recs.mid(1)) + "\r\n");
}

// With no catalogue file the load shows exactly one message and falls back to two built-in records
// whose addresses end in ".rm" and ".wmv"; the save then reports that the file is missing and does
// not create it.
TEST(MainWindowCatalogue, MissingFileFallsBackWithMessage)
{
    WorkDir dir;
    MessageCatcher messages;
    auto f = window();
    f->loadChannelsFromFile();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(
        "Vistrel is running in debug mode, if you believe this shouldn't be the case please reinstall the program from "));
    EXPECT_EQ(f->channels().masterCount, 2);
    EXPECT_EQ(f->channels().masterTable[0].title, QByteArray("Test Channel 1"));
    EXPECT_EQ(f->channels().masterTable[0].playerType, QByteArray("r"));
    EXPECT_TRUE(f->channels().masterTable[0].address.endsWith(".rm"));
    EXPECT_TRUE(f->channels().masterTable[1].address.endsWith(".wmv"));
    EXPECT_EQ(enabledButtons(*f), (QList<bool>{true, true, false, false, false, false, false}));

    f->saveToFile();
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Unable to update your favorites. User file not found."));
    EXPECT_FALSE(QFile::exists(dir.file("uninit.dll")));
}

// Loading and saving with no change must reproduce each file exactly: bytes above 0x7F stay as
// they are, a field holding a comma comes back inside quotes, a single space as the last field
// survives, and "\r\n" alone stays "\r\n".
TEST(MainWindowCatalogue, SaveWritesBackTheSameBytes)
{
    const QByteArray files[] = {
        catalogue({record("Un;France", "http://a/1", "", "1"), record("Deux", "rtsp://b/2", "r", ""),
                   record("Caf\xe9;Espa\xf1" "a", "http://c/3", "R", "0")}) + "\r\n",
        // A comma inside a field survives once the item is written quoted.
        "\"a`http://x/?a=1,b=2`` }b`y`r`1\"\r\n",
        "\r\n",
    };
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        WorkDir dir;
        dir.write("uninit.dll", bytes);
        auto f = window();
        f->loadChannelsFromFile();
        f->saveToFile();
        EXPECT_EQ(dir.read("uninit.dll"), bytes);
    }
}

// Applying "Spain" narrows the view to one row, yet the close resets the selector to " All" and
// writes all three records unchanged.
TEST(MainWindowCatalogue, ClosingWithACountrySelectedSavesEveryRecord)
{
    WorkDir dir;
    const QByteArray bytes = catalogue({record("A;France"), record("B;Spain"), record("C;France")}) + "\r\n";
    dir.write("uninit.dll", bytes);
    auto f = window();
    f->loadChannelsFromFile();
    f->loadChannels(false);
    selectCountry(*f, "Spain");
    f->applyCountry();
    EXPECT_EQ(f->channels().viewCount, 1);
    f->unload();
    EXPECT_EQ(f->countrySelector()->currentText(), QStringLiteral(" All"));
    EXPECT_EQ(dir.read("uninit.dll"), bytes);
}

// After any load the save writes exactly what that load admitted, also when
// it admitted nothing.
TEST(MainWindowCatalogue, SaveWritesTheLastLoadOnly)
{
    // The file is replaced between the first load and the close, and each case expects what the
    // second file admits to be saved. A zero-length file and "a`b}c", which holds no four-field
    // record, both save as "\r\n".
    const struct { const char *name; QByteArray second; QByteArray saved; } cases[] = {
        {"shorter", catalogue({record("x")}) + "\r\n", catalogue({record("x")}) + "\r\n"},
        {"empty text", "\r\n", "\r\n"},
        {"zero length", "", "\r\n"},
        {"no whole record", "a`b}c\r\n", "\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        dir.write("uninit.dll", catalogue({record("a"), record("b"), record("c")}) + "\r\n");
        auto f = window();
        f->loadChannelsFromFile();
        f->loadChannels(false);
        dir.write("uninit.dll", c.second);
        f->unload();
        EXPECT_EQ(dir.read("uninit.dll"), c.saved);
        // After the close the table holds at most the second file's single record, never the three
        // of the first load.
        EXPECT_TRUE(f->channels().masterTable.size() <= 1u);
    }
}

// Every record a load admits survives a save and a second load, whatever
// its fields hold; files that need no quoting are written back unchanged.
TEST(MainWindowCatalogue, LoadSaveLoadKeepsEveryRecord)
{
    // The files hold quotes inside fields, bytes above 0x7F, CR and LF inside a quoted item, and
    // text after a closing quote. Each must load at least one record, and a save followed by a
    // second load must give the same table; only files that do not start with a quote are also
    // held to the same bytes.
    const QByteArray files[] = {
        catalogue({record("Say \"hi\";X", "http://h/\"q\"", "", "1"), record("b")}) + "\r\n",
        catalogue({record("Caf\xe9;Espa\xf1" "a", "http://h/\xe9\xff", "r", "1"), record("\xc3\xa9")}) + "\r\n",
        "\"a;X`http://h/?a=1,b=2``1}b\r\nc`d`\r`1\r\n\"\r\n",
        "\"a`u``1}b`v``1\n\"\r\n",
        "\"one,two`u``1}three`v``\"garbage after, the item\r\n",
    };
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        WorkDir dir;
        dir.write("uninit.dll", bytes);
        auto f = window();
        f->loadChannelsFromFile();
        const std::vector<Channel> first = f->channels().masterTable;
        ASSERT_FALSE(first.empty());
        f->saveToFile();
        f->loadChannelsFromFile();
        EXPECT_EQ(f->channels().masterTable, first);
        if (!bytes.startsWith('"')) {
            EXPECT_EQ(dir.read("uninit.dll"), bytes);
        }
    }
}

// A file the load could not read is not replaced by an empty catalogue.
TEST(MainWindowCatalogue, UnreadableFileIsNotOverwritten)
{
    // A directory stands where the file should be, so the load reads nothing; the save must then
    // report one error and leave the directory in place rather than write an empty catalogue over
    // it.
    WorkDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("uninit.dll"));
    MessageCatcher messages;
    auto f = window();
    f->loadChannelsFromFile();
    EXPECT_EQ(f->channels().masterCount, 0);
    f->saveToFile();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("Unable to update your favorites. "));
    EXPECT_TRUE(QFileInfo(dir.file("uninit.dll")).isDir());
}

// A new user with an empty catalogue is told how to get channels, over
// the picture (not over a channel button), with buttons that add a
// playlist or an account; the hint goes as soon as there are rows, and a
// filter that hides every row is not an empty catalogue.
TEST(MainWindowCatalogue, EmptyCatalogueExplainsHowToGetChannels)
{
    WorkDir dir;
    auto f = window();
    // Returns the hint's text only while the "noChannels" label is visible in the window, and an
    // empty string otherwise, so an absent and a hidden hint compare the same.
    auto hint = [&f] {
        auto *l = f->findChild<QLabel *>(QStringLiteral("noChannels"));
        return l && l->isVisibleTo(f.get()) ? l->text() : QString();
    };
    {
        // No load has run yet; applyCountry reads the file itself, and here the file is empty, so
        // the empty-state panel must appear inside the video surface's area and overlap no channel
        // button.
        dir.write("uninit.dll", "");
        f->applyCountry();
        QWidget *empty = f->findChild<QWidget *>(QStringLiteral("emptyState"));
        ASSERT_TRUE(empty && empty->isVisibleTo(f.get()));
        EXPECT_TRUE(f->videoSurface()->geometry().contains(empty->geometry()));
        for (QWidget *b : f->channelButtons())
            EXPECT_FALSE(b->geometry().intersects(empty->geometry()));
        QSignalSpy account(f.get(), &MainWindow::addAccountRequested);
        // A click on the add-account button emits addAccountRequested once; the add-playlist
        // button opens a menu of two actions.
        empty->findChild<QPushButton *>(QStringLiteral("emptyAddAccount"))->click();
        EXPECT_EQ(account.count(), 1);
        auto *playlist = empty->findChild<QPushButton *>(QStringLiteral("emptyAddPlaylist"));
        ASSERT_TRUE(playlist && playlist->menu());
        EXPECT_EQ(playlist->menu()->actions().size(), 2);
    }
    // The steps share one window, so the hint must come back after rows have hidden it; the check
    // looks for "--primary" in its text and prints the text when it fails.
    const struct { const char *name; QByteArray file; bool shown; } steps[] = {
        {"zero length", "", true},
        {"rows", catalogue({record("a;France"), record("b;Spain")}) + "\r\n", false},
        {"empty text", "\r\n", true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        dir.write("uninit.dll", s.file);
        f->applyCountry();
        EXPECT_EQ(hint().contains("--primary"), s.shown) << hint().toStdString();
    }
    // A filter that matches nothing gives zero rows in view but is not an empty catalogue, so no
    // hint is shown.
    dir.write("uninit.dll", catalogue({record("a;France")}) + "\r\n");
    selectCountry(*f, "Spain");
    f->applyCountry();
    EXPECT_EQ(f->channels().viewCount, 0);
    EXPECT_EQ(hint(), QString());
}

// The save replaces the file in one rename: a process killed while it writes
// leaves the previous catalogue whole.
TEST(MainWindowCatalogue, KilledMidSaveLeavesTheOldCatalogue)
{
    // The child starts a save of about 400 MiB through cataloguefile::write and is killed 30 ms
    // after it signals that it is starting; the old file must then be unchanged.
    WorkDir dir;
    const QByteArray old = catalogue({record("Old;One"), record("Old;Two")}) + "\r\n";
    dir.write("uninit.dll", old);
    QByteArray huge;
    // Reserving first lets the loop append without repeated reallocation; it stops at the first
    // record that takes the size past 400 << 20 = 419,430,400 bytes.
    huge.reserve(400 << 20);
    while (huge.size() < (400 << 20))
        huge += record("Channel with a long enough name;Country", "http://127.0.0.1:1/stream.m3u8") + '}';

    // The pipe makes the parent wait until the child is running, so the 30 ms sleep is spent in
    // the save and not in process start-up.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        const char go = 1;
        (void)!write(ready[1], &go, 1);
        cataloguefile::write(QStringLiteral("uninit.dll"), huge);
        // _exit ends the child without running exit handlers or static destructors, which the
        // forked copy of the process would otherwise run a second time.
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    // Writing hundreds of megabytes takes far longer than this.
    usleep(30000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A normal exit would mean the save finished before the kill, and the check of the file would
    // then prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save finished before it could be interrupted";
    EXPECT_EQ(dir.read("uninit.dll"), old);
}

// 20 rows give a scroll maximum of 20 - 7 = 13. A wheel step of -120 moves the page forward seven
// rows and +120 back seven, clamped to 0..13: 0 to 7, to 14 clamped to 13, stays 13, then 6, -1
// clamped to 0, stays 0.
TEST(MainWindowPageView, WheelPagesBySevenWithinTheRange)
{
    WorkDir dir;
    QList<QByteArray> recs;
    for (int i = 0; i < 20; ++i)
        recs << record("ch" + QByteArray::number(i));
    dir.write("uninit.dll", catalogue(recs) + "\r\n");
    auto f = window();
    f->loadChannelsFromFile();
    f->loadChannels(false);
    EXPECT_EQ(f->pageScroll()->maximum(), 13);

    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        f->wheelTurned(0, -120, 0, 0);
        seen << f->pageScroll()->value();
    }
    for (int i = 0; i < 3; ++i) {
        f->wheelTurned(0, 120, 0, 0);
        seen << f->pageScroll()->value();
    }
    EXPECT_EQ(seen, (QList<int>{7, 13, 13, 6, 0, 0}));
    // Back at 0 the first button shows row 0 and the seventh number label reads 7.
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("ch0"));
    EXPECT_EQ(f->numberLabels()[6]->text(), QStringLiteral("7"));
}

// With two rows the maximum is 0, the wheel cannot move the page, and the third button keeps an
// empty caption.
TEST(MainWindowPageView, FewRowsNeverScroll)
{
    WorkDir dir;
    dir.write("uninit.dll", catalogue({record("a"), record("b")}) + "\r\n");
    auto f = window();
    f->loadChannelsFromFile();
    f->loadChannels(false);
    f->wheelTurned(0, -120, 0, 0);
    EXPECT_EQ(f->pageScroll()->value(), 0);
    EXPECT_EQ(f->pageScroll()->maximum(), 0);
    EXPECT_EQ(f->channelButtons()[2]->Caption(), QString());
}

namespace {
// Collects, in button order, the texts of the number labels drawn in the colour that marks the
// current row, joined by single spaces; the cases expect one such label or none.
QString greenNumbers(const MainWindow &f)
{
    QString out;
    for (auto *l : f.numberLabels())
        if (l->palette().color(QPalette::WindowText) == QColor(0x80, 0xFF, 0x80))
            out += l->text() + ' ';
    return out.trimmed();
}
} // namespace

// 30 rows, of which row 12 has type "r". At scroll value 10 the third button is row 12, so its
// click makes 12 the marked row, numbered 13. At value 13 the page shows rows 13-19 and nothing is
// marked; at 9 it shows 9-15 and label 13 is marked again.
TEST(MainWindowPageView, CurrentRowFollowsScrollingAndRebuilds)
{
    WorkDir dir;
    QList<QByteArray> recs;
    for (int i = 0; i < 30; ++i)
        recs << record("ch" + QByteArray::number(i), "http://127.0.0.1:9/x" + QByteArray::number(i), i == 12 ? "r" : "");
    dir.write("uninit.dll", catalogue(recs) + "\r\n");
    auto f = window();
    f->loadChannelsFromFile();
    f->loadChannels(false);
    f->pageScroll()->setValue(10);
    emit f->channelButtons()[2]->Click(); // row 12, an "r" row: not started, still current
    EXPECT_EQ(f->markedRow(), QStringLiteral("12"));
    EXPECT_EQ(greenNumbers(*f), QStringLiteral("13"));
    f->pageScroll()->setValue(13);
    EXPECT_EQ(greenNumbers(*f), QString());
    f->pageScroll()->setValue(9);
    EXPECT_EQ(greenNumbers(*f), QStringLiteral("13"));

    // The mark belongs to the channel: a rebuild that moves it to another
    // row moves the mark; one without it marks no row.
    recs.move(12, 5);
    // After the record moves from index 12 to 5, the rebuild resets the page to 0 and the mark
    // follows the same record to row 5, label 6; at value 12 the page shows rows 12-18, without
    // it.
    dir.write("uninit.dll", catalogue(recs) + "\r\n");
    selectCountry(*f, " All");
    f->applyCountry();
    EXPECT_EQ(f->pageScroll()->value(), 0);
    EXPECT_EQ(f->markedRow(), QStringLiteral("5"));
    EXPECT_EQ(greenNumbers(*f), QStringLiteral("6"));
    f->pageScroll()->setValue(12);
    EXPECT_EQ(greenNumbers(*f), QString());
    recs.removeAt(5);
    // With the record removed from the file, the rebuild marks no row at all.
    dir.write("uninit.dll", catalogue(recs) + "\r\n");
    f->applyCountry();
    EXPECT_EQ(f->markedRow(), QString());
    EXPECT_EQ(greenNumbers(*f), QString());
}

// A full disk at the close: the user is told why, and the old catalogue
// stays as it was.
TEST(MainWindowCatalogue, FullDiskAtCloseKeepsTheOldCatalogue)
{
    // Mounts a 128 KiB tmpfs over a temporary directory so the disk can really fill; without the
    // rights to mount, the case is skipped. The working directory is switched because the
    // catalogue is written and read by the relative name "uninit.dll".
    QTemporaryDir base;
    const QByteArray mountPoint = QFile::encodeName(base.path());
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=128k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(base.path());
    {
        QList<QByteArray> recs;
        for (int i = 0; i < 600; ++i)
            recs << record("Channel " + QByteArray::number(i) + ";Country", "http://127.0.0.1/stream.m3u8");
        // The 600 records are written before the filler, so the catalogue itself still fits.
        const QByteArray bytes = catalogue(recs) + "\r\n";
        QFile file("uninit.dll");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        MessageCatcher messages;
        auto f = window();
        f->loadChannelsFromFile();
        ASSERT_EQ(f->channels().masterCount, 600);
        QFile filler("filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        // Writes 4 KiB blocks until a write or flush fails, leaving the file system full;
        // shrinking the filler by 8192 bytes then frees two blocks, enough to start the new
        // catalogue but not to finish it.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {}
        filler.close();
        filler.resize(filler.size() - 8192); // room for a part of the new file

        // The close must show one message ending in the ENOSPC error text and leave the old file
        // byte for byte.
        f->unload();
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_EQ(messages.texts()[0], "Unable to update your favorites. " + qt_error_string(ENOSPC));
        QFile again("uninit.dll");
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), bytes);
    }
    // Restores the working directory before the lazy unmount, which detaches the mount even while
    // something still uses it.
    QDir::setCurrent(oldDir);
    umount2(mountPoint.constData(), MNT_DETACH);
}

// Channels of another source (a playlist) arrive while the list is shown:
// they are put in place when built, each address once and never saved; a
// load of the window's own made meanwhile is not overwritten by them.
TEST(MainWindowSources, ArriveWhileShownAndNeverOverwriteALaterLoad)
{
    WorkDir dir;
    auto f = loadedWindow(dir, "One;UK`http://s/1``}Two;FR`http://s/2``\r\n");
    ASSERT_EQ(f->channels().viewCount, 2);
    auto rows = std::make_shared<const std::vector<Channel>>(std::vector<Channel>{
        {"P1;Kids", "http://p/1", "", ""}, {"Dup;Kids", "http://s/1", "", ""}, {"P2;UK", "http://p/2", "", ""}});

    // The file gives two rows; the source adds three, one repeating the address of One, so the
    // view grows to 4, not 5. Rows arrive after setChannelSources returns, so the check polls for
    // up to five seconds.
    f->setChannelSources({ChannelList::Source(rows)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->channels().viewCount == 4; }, 5000));
    EXPECT_GE(f->countrySelector()->findText(QStringLiteral("Kids")), 1);
    // A playlist's channel shows its name; its group is in the selector.
    EXPECT_EQ(f->channelButtons()[2]->Caption(), QStringLiteral("P1"));

    // New sources, then at once "Apply country" for UK: the applied filter stands.
    f->setChannelSources({ChannelList::Source(rows)});
    // The source is set again and the UK filter applied at once; pumping events for 500 ms lets
    // the second build finish, and it must not replace the applied filter, so One;UK and P2;UK
    // remain.
    f->countrySelector()->setCurrentIndex(f->countrySelector()->findText(QStringLiteral("UK")));
    f->applyCountry();
    testsupport::pump(500);
    EXPECT_EQ(f->channels().viewCount, 2); // One;UK and P2;UK
    EXPECT_EQ(f->channelButtons()[1]->Caption(), QStringLiteral("P2"));

    // Back at " All", the save writes only the file's two records; the source's rows are never
    // written.
    f->countrySelector()->setCurrentIndex(0);
    f->applyCountry();
    f->saveToFile();
    EXPECT_EQ(dir.read("uninit.dll"), QByteArray("One;UK`http://s/1``}Two;FR`http://s/2``\r\n"));
}

// A playlist with thousands of groups: the selector lists each once and a
// typed name picks its group.
TEST(MainWindowSources, SelectorWithThousandsOfGroupsTakesTypedNames)
{
    // The catalogue is empty, so every row comes from the source. Group (i * 7) % 1500 gives each
    // of the 1500 groups exactly two channels, i and i + 1500, because 7 and 1500 share no factor,
    // and the groups arrive out of order; the selector then holds 1500 groups plus " All", 1501
    // items.
    WorkDir dir;
    dir.write("uninit.dll", "\r\n");
    auto f = window();
    f->loadChannelsFromFile();
    f->loadChannels(false);
    std::vector<Channel> list;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Two channels a group, the groups out of order.
        list.push_back({"A" + n + ";Group " + QByteArray::number((i * 7) % 1500), "http://p/" + n, "", ""});
    }
    f->setChannelSources({ChannelList::Source(std::make_shared<const std::vector<Channel>>(list))});
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->channels().viewCount == 3000; }, 10000));
    EXPECT_EQ(f->countrySelector()->count(), 1501);
    // Typing needs a shown window with focus on the selector; the full typed name must select that
    // group among the 1501 items.
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->activateWindow();
    f->countrySelector()->setFocus();
    QTest::keyClicks(f->countrySelector(), QStringLiteral("Group 1234"));
    EXPECT_EQ(f->countrySelector()->currentText(), QStringLiteral("Group 1234"));
}

// A playlist whose group is applied is removed: the list, the selector and
// the page follow the sources that remain (no page of empty buttons, no group
// left to pick).
TEST(MainWindowSources, RemovedSourceTakesItsGroupsAlong)
{
    // Two file rows plus three source rows give 5; applying "Kids" leaves its two rows.
    WorkDir dir;
    auto f = loadedWindow(dir, "One;UK`http://s/1``}Two;FR`http://s/2``\r\n");
    auto rows = std::make_shared<const std::vector<Channel>>(std::vector<Channel>{
        {"P1;Kids", "http://p/1", "", ""}, {"P2;Kids", "http://p/2", "", ""}, {"P3;Films", "http://p/3", "", ""}});
    f->setChannelSources({ChannelList::Source(rows)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->channels().viewCount == 5; }, 5000));
    f->countrySelector()->setCurrentIndex(f->countrySelector()->findText(QStringLiteral("Kids")));
    f->applyCountry();
    ASSERT_EQ(f->channels().viewCount, 2);

    // Removing every source must bring the view back to the file's two rows and the selector to
    // index 0, with only the file's countries left, in first-seen order.
    f->setChannelSources({});
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->channels().viewCount == 2 && f->countrySelector()->currentIndex() == 0; }, 5000));
    EXPECT_EQ(comboItems(*f), (QStringList{QStringLiteral(" All"), QStringLiteral("UK"), QStringLiteral("FR")}));
    // File rows show their whole title as caption, unlike source rows, which show only the part
    // before ';'.
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("One;UK"));
    EXPECT_EQ(f->channelButtons()[1]->Caption(), QStringLiteral("Two;FR"));
    EXPECT_EQ(enabledButtons(*f), (QList<bool>{true, true, false, false, false, false, false}));
}

// A favourite is marked beside its number (its caption stays its title), and
// the panel says when only favourites are listed.
TEST(MainWindowFavourites, MarkBesideTheNumberAndAFilterLine)
{
    // Favourites are keyed by address and only the second address is marked true, so only the star
    // label favouriteMark_1 is visible; the caption stays the title and the star sits beside the
    // button, not on it.
    WorkDir dir;
    auto f = loadedWindow(dir, "One;UK`http://s/1``}Two;UK`http://s/2``}Three;UK`http://s/3``\r\n");
    auto marks = std::make_shared<QHash<QByteArray, bool>>();
    marks->insert("http://s/2", true);
    f->setFavourites(marks);
    auto starShown = [&](int k) {
        auto *star = f->findChild<QLabel *>(QStringLiteral("favouriteMark_%1").arg(k));
        return star && star->isVisibleTo(f.get());
    };
    EXPECT_EQ((QList<bool>{starShown(0), starShown(1), starShown(2)}), (QList<bool>{false, true, false}));
    EXPECT_EQ(f->channelButtons()[1]->Caption(), QStringLiteral("Two;UK"));
    auto *star = f->findChild<QLabel *>(QStringLiteral("favouriteMark_1"));
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->geometry().intersects(f->channelButtons()[1]->geometry()));

    // Listing favourites only leaves one row, so its star moves to label 0; the
    // "favouritesOnlyLine" label shows while the filter is on and hides when it is off, and the
    // stars return to their first places.
    f->showFavouritesOnly(true);
    ASSERT_EQ(f->channels().viewCount, 1);
    EXPECT_TRUE(starShown(0));
    EXPECT_FALSE(starShown(1));
    auto *line = f->findChild<QLabel *>(QStringLiteral("favouritesOnlyLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(f.get()));
    f->showFavouritesOnly(false);
    EXPECT_FALSE(line->isVisibleTo(f.get()));
    EXPECT_EQ((QList<bool>{starShown(0), starShown(1), starShown(2)}), (QList<bool>{false, true, false}));
}

// The close saves the catalogue file's records with every country, and no
// longer loads the playlists' rows once more to do it (millions of them made
// a termination signal wait for seconds).
TEST(MainWindowSources, CloseSavesTheCatalogueWithoutLoadingThePlaylistsAgain)
{
    // The window holds two file rows and two source rows, and "FR" narrows the view to one. After
    // terminateQuietly the view holds only the file's two rows, with every country and without the
    // source rows, and the file is written back unchanged.
    WorkDir dir;
    const QByteArray file = "One;UK`http://s/1``}Two;FR`http://s/2``\r\n";
    auto f = loadedWindow(dir, file);
    auto rows = std::make_shared<const std::vector<Channel>>(std::vector<Channel>{
        {"P1;Kids", "http://p/1", "", ""}, {"P2;Kids", "http://p/2", "", ""}});
    f->setChannelSources({ChannelList::Source(rows)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return f->channels().viewCount == 4; }, 5000));
    f->countrySelector()->setCurrentIndex(f->countrySelector()->findText(QStringLiteral("FR")));
    f->applyCountry();
    ASSERT_EQ(f->channels().viewCount, 1);

    f->terminateQuietly();
    EXPECT_EQ(f->channels().viewCount, 2);
    EXPECT_EQ(dir.read("uninit.dll"), file);
}
