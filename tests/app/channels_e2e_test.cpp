// Finding and switching channels with real key presses (xdotool) on the real
// application under Xvfb: the keys, numbers, the previous channel, search,
// favourites and the current channel's mark.
#include "app/application.h"
#include "app/channelkeys.h"
#include "app/mainwindow.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "localhttpserver.h"
#include "video/videosurface.h"
#include "testsupport.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

void xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
    pump(50);
}

// Channels "Ch 1".."Ch n" of one country, addresses nobody answers (the
// player reports them unavailable; what was asked for is what counts).
QByteArray catalogue(int n, const QByteArray &country = "UK", int from = 1)
{
    QByteArray text;
    for (int i = from; i < from + n; ++i) {
        if (!text.isEmpty())
            text += '}';
        text += "Ch " + QByteArray::number(i) + ';' + country + "`http://127.0.0.1:9/ch" + QByteArray::number(i) + ".ts``";
    }
    return text;
}

QByteArray address(int channel)
{
    return "http://127.0.0.1:9/ch" + QByteArray::number(channel) + ".ts";
}

class ChannelsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
    }

    MainWindow *start(const AppSettings &settings = {})
    {
        app = std::make_unique<Application>(settings, nullptr);
        app->start();
        MainWindow *f = app->mainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        // With a catalogue server the list follows its update; without one it
        // comes with the window.
        const bool servers = !settings.primary.isEmpty();
        EXPECT_TRUE(waitUntil([&] { return (!servers || (f->updateWindow() && !f->updateWindow()->isVisible())) && f->channels().viewCount > 0; }, 15000));
        focus(f);
        return f;
    }

    static void focus(MainWindow *f)
    {
        f->activateWindow();
        f->setFocus();
        waitUntil([&] { return QApplication::activeWindow() == f; }, 3000);
    }

    static QString playing(MainWindow *f) { return f->videoSurface()->currentAddress(); }

    // The rows whose number is green.
    static QList<int> greenRows(MainWindow *f)
    {
        QList<int> rows;
        for (int k = 0; k < 7; ++k) {
            if (f->numberLabels()[k]->palette().color(QPalette::WindowText) == QColor(0x80, 0xFF, 0x80))
                rows << f->channelButtons()[k]->Tag().toInt();
        }
        return rows;
    }

    WorkDir dir;
    MessageCatcher messages;
    std::unique_ptr<Application> app;
};

} // namespace

// Down, numbers, Backspace and search, as a viewer zaps.
TEST_F(ChannelsEndToEnd, KeysNumbersBackAndSearch)
{
    dir.write(QStringLiteral("uninit.dll"), catalogue(16));
    MainWindow *f = start();
    ASSERT_EQ(f->channels().viewCount, 16);

    // Down from nothing starts the first channel; six more reach the last
    // row of the page, the seventh turns the page and the mark follows.
    xdotool({"key", "Down"});
    ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(1)); }, 3000)) << qPrintable(playing(f));
    for (int i = 0; i < 7; ++i)
        xdotool({"key", "Down"});
    ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(8)); }, 3000)) << qPrintable(playing(f));
    EXPECT_EQ(f->pageScroll()->value(), 1);
    EXPECT_EQ(greenRows(f), QList<int>{7});

    // "1", "2", then a pause: channel 12.
    xdotool({"key", "1"});
    xdotool({"key", "2"});
    EXPECT_EQ(playing(f), QString::fromLatin1(address(8)));
    ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(12)); }, 4000));
    EXPECT_EQ(greenRows(f), QList<int>{11});
    // A number past the end starts nothing.
    xdotool({"key", "9", "9", "Return"});
    pump(300);
    EXPECT_EQ(playing(f), QString::fromLatin1(address(12)));

    // Backspace toggles between the last two.
    xdotool({"key", "BackSpace"});
    ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(8)); }, 3000));
    xdotool({"key", "BackSpace"});
    ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(12)); }, 3000));
    // A remote's "Last" key: no key symbol, only its code. X cannot carry a
    // code that high, so it is handed over as a Wayland session would.
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : f;
        QKeyEvent last(QEvent::KeyPress, 0, Qt::NoModifier, ChannelKeys::LastKeyCode, 0, 0);
        QApplication::sendEvent(target, &last);
        ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(8)); }, 3000));
        xdotool({"key", "BackSpace"});
        ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(12)); }, 3000));
    }

    // Search: part of a name, Enter plays the match; Escape gives the list
    // and page back.
    const int pageBefore = f->pageScroll()->value();
    xdotool({"key", "ctrl+f"});
    ASSERT_TRUE(waitUntil([&] { return f->isSearching(); }, 2000));
    xdotool({"type", "h 15"});
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 1; }, 2000)) << f->channels().viewCount;
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("Ch 15;UK"));
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(15)); }, 3000));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !f->isSearching(); }, 2000));
    EXPECT_EQ(f->channels().viewCount, 16);
    EXPECT_EQ(f->pageScroll()->value(), pageBefore);
    EXPECT_EQ(greenRows(f).value(0, -1) == 14 || greenRows(f).isEmpty(), true);
    EXPECT_EQ(f->currentAddress(), address(15));
}

// The mark belongs to the channel: after "Apply country" it is on the
// playing channel, or on no row when that channel is not listed.
TEST_F(ChannelsEndToEnd, MarkFollowsTheChannelThroughApplyCountry)
{
    dir.write(QStringLiteral("uninit.dll"), catalogue(3, "Japan", 1) + '}' + catalogue(3, "Peru", 4));
    MainWindow *f = start();
    QTest::mouseClick(f->channelButtons()[4], Qt::LeftButton); // Ch 5, Peru
    ASSERT_EQ(f->currentAddress(), address(5));
    f->countrySelector()->setCurrentIndex(f->countrySelector()->findText(QStringLiteral("Japan")));
    f->applyCountry();
    EXPECT_TRUE(greenRows(f).isEmpty()) << greenRows(f).size();
    f->countrySelector()->setCurrentIndex(f->countrySelector()->findText(QStringLiteral("Peru")));
    f->applyCountry();
    EXPECT_EQ(greenRows(f), QList<int>{1});

    // Search runs across all groups, not just the country applied; Escape
    // gives that country's list back.
    focus(f);
    xdotool({"key", "slash"});
    ASSERT_TRUE(waitUntil([&] { return f->isSearching(); }, 2000));
    xdotool({"type", "ch 2"});
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 1; }, 2000)) << f->channels().viewCount;
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("Ch 2;Japan"));
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return f->currentAddress() == address(2); }, 3000));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !f->isSearching(); }, 2000));
    EXPECT_EQ(f->channels().viewCount, 3);
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("Ch 4;Peru"));
    EXPECT_TRUE(greenRows(f).isEmpty());
}

// A favourite marked by right-click survives "Apply country", a restart and
// an update whose reply does not mark it; "Show favourites only" lists it alone.
TEST_F(ChannelsEndToEnd, FavouriteOutlivesLoadsRestartAndUpdate)
{
    LocalHttpServer server;
    server.serve("/list.php?key=", catalogue(5));
    dir.write(QStringLiteral("uninit.dll"), catalogue(5));
    AppSettings settings;
    settings.primary = server.base();
    {
        MainWindow *f = start(settings);
        const QPoint p = f->channelButtons()[2]->mapToGlobal(f->channelButtons()[2]->rect().center());
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        // The menu runs its own event loop: the keys that choose from it
        // come from a process of their own meanwhile.
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {"click", "3", "sleep", "1", "key", "Down", "sleep", "0.2", "key", "Return"});
        ASSERT_TRUE(waitUntil([&] { return f->channels().masterTable[2].favourite == "1"; }, 3000));
        f->applyCountry();
        EXPECT_EQ(f->channels().masterTable[2].favourite, "1");
        app.reset();
    }
    // The close wrote the mark into the catalogue file, the next update
    // replaces the file with an unmarked one: the mark stays.
    MainWindow *f = start(settings);
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() >= 1 && !f->updateWindow()->isVisible(); }, 10000));
    EXPECT_EQ(f->channels().masterTable[2].favourite, "1");
    f->showFavouritesOnly(true);
    ASSERT_EQ(f->channels().viewCount, 1);
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("Ch 3;UK"));
    f->showFavouritesOnly(false);
    EXPECT_EQ(f->channels().viewCount, 5);
}

// The channel playing at the close starts again at the next run.
TEST_F(ChannelsEndToEnd, LastChannelStartsAgain)
{
    dir.write(QStringLiteral("uninit.dll"), catalogue(4));
    {
        MainWindow *f = start();
        QTest::mouseClick(f->channelButtons()[2], Qt::LeftButton);
        app.reset();
    }
    MainWindow *f = start();
    ASSERT_TRUE(waitUntil([&] { return playing(f) == QString::fromLatin1(address(3)); }, 5000));
    EXPECT_EQ(greenRows(f), QList<int>{2});
}

// The country selector's list closed without a pick, then a click on the
// picture: the keys page the channel list and the country stays.
TEST_F(ChannelsEndToEnd, ClosedSelectorGivesTheKeysBack)
{
    dir.write(QStringLiteral("uninit.dll"), catalogue(10, "Japan", 1) + '}' + catalogue(10, "Peru", 11));
    MainWindow *f = start();
    ASSERT_EQ(f->channels().viewCount, 20);
    auto clickAt = [](QWidget *w) {
        const QPoint p = w->mapToGlobal(w->rect().center());
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        xdotool({"click", "1"});
    };
    xdotool({"key", "Home"});
    ASSERT_TRUE(waitUntil([&] { return greenRows(f) == QList<int>{0}; }, 3000));
    const int country = f->countrySelector()->currentIndex();
    clickAt(f->countrySelector());
    ASSERT_TRUE(waitUntil([&] { return f->countrySelector()->view()->isVisible(); }, 3000));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !f->countrySelector()->view()->isVisible(); }, 3000));
    clickAt(f->videoSurface());
    ASSERT_TRUE(waitUntil([&] { return !f->countrySelector()->hasFocus(); }, 3000));
    xdotool({"key", "Next"});
    EXPECT_TRUE(waitUntil([&] { return greenRows(f) == QList<int>{7}; }, 3000)) << f->pageScroll()->value();
    EXPECT_EQ(f->countrySelector()->currentIndex(), country);
}
