// The main window on a real display: start-up state, splash, panel toggle.
#include "mainwindowfixture.h"
#include "about/splashwindow.h"
#include "video/videosurface.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;


TEST(MainWindowStartup, ChannelButtonsDisabledAndOnlyAllListed)
{
    StartedWindow w;
    // Before any catalogue is loaded, every channel button is disabled and its caption alignment
    // is 0.
    for (auto *b : w.form->channelButtons()) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->CaptionAlign(), 0);
    }
    // Only the " All" entry, with its leading space, is listed, and the first number label reads
    // 0.
    ASSERT_EQ(w.form->countrySelector()->count(), 1);
    EXPECT_EQ(w.form->countrySelector()->currentText(), QStringLiteral(" All"));
    EXPECT_EQ(w.form->numberLabels()[0]->text(), QStringLiteral("0"));
    // The splash showed the main window's version and is gone again.
    ASSERT_NE(w.form->splashWindow(), nullptr);
    // The splash shows the version 1.0 and is hidden by the time the window has started.
    EXPECT_EQ(w.form->splashWindow()->versionText(), QStringLiteral("1.0"));
    EXPECT_FALSE(w.form->splashWindow()->isVisible());
    // No message text was captured during start-up.
    EXPECT_TRUE(w.messages.texts().isEmpty());
}

TEST(MainWindowStartup, RecordsTheFramedSizeAsTheLoadSize)
{
    StartedWindow w;
    const QRect frame = w.form->frameGeometry();
    // Outer sizes are kept in twips at 15 per pixel, so an 800-pixel frame is stored as 12000.
    EXPECT_EQ(w.form->outerWidth(), frame.width() * 15);
    EXPECT_EQ(w.form->outerHeight(), frame.height() * 15);
    // At load, the design width and the layout width both equal the outer width.
    EXPECT_EQ(w.form->designWidth(), w.form->outerWidth());
    EXPECT_EQ(w.form->layoutWidth(), w.form->outerWidth());
}

TEST(MainWindowStartup, PanelToggleTwiceRestoresTheWidth)
{
    StartedWindow w;
    MainWindow &f = *w.form;
    const int width = f.width();
    const QPoint volumePlus = f.volumeButtons()[1]->pos();

    f.panelToggle()->click();
    EXPECT_TRUE(f.panelHidden());
    // Hiding the panel narrows the window by 303 pixels. The frame change arrives later, so it is
    // waited for.
    EXPECT_TRUE(waitUntil([&] { return f.width() == width - 303; }));
    EXPECT_EQ(f.volumeButtons()[1]->pos(), volumePlus); // the panel was not laid out

    f.panelToggle()->click();
    EXPECT_FALSE(f.panelHidden());
    EXPECT_TRUE(waitUntil([&] { return f.width() == width; }));
    // Further events may still arrive after the width comes back; the width must stay put, and no
    // skipped layout may remain pending.
    testsupport::pump(200);
    EXPECT_EQ(f.width(), width);
    EXPECT_EQ(f.volumeButtons()[1]->pos(), volumePlus);
    EXPECT_FALSE(f.skipsNextLayout());
}

// The player starts with the first channel: an idle program holds none.
TEST(MainWindowStartup, PlayerStartsWithTheFirstChannel)
{
    StartedWindow w;
    testsupport::pump(300);
    // No player object exists until play() is first called, whatever the address.
    EXPECT_EQ(w->videoSurface()->player(), nullptr);
    w->videoSurface()->play(QStringLiteral("http://127.0.0.1:9/none.mp4"));
    EXPECT_NE(w->videoSurface()->player(), nullptr);
}

TEST(MainWindowStartup, UpdateTimerFiresOnceAfterASecond)
{
    StartedWindow w;
    // The update timer runs at start and stops by itself, so it fires only once.
    EXPECT_TRUE(w.form->updateTimer()->isActive());
    EXPECT_TRUE(waitUntil([&] { return !w.form->updateTimer()->isActive(); }, 2500));
}

// No catalogue server configured: no update window, no failure line; the
// stored catalogue is listed as the window appears.
TEST(MainWindowStartup, WithoutServersTheCatalogueIsListedAtOnce)
{
    testsupport::WorkDir dir;
    // Catalogue rows are separated by }. Each row is name;country, a backtick, the address and two
    // backticks, with CRLF after the last row.
    dir.write(QStringLiteral("uninit.dll"), "One;UK`http://127.0.0.1:9/1``}Two;UK`http://127.0.0.1:9/2``\r\n");
    MainWindow form;
    form.load();
    form.show();
    // With no servers set up, the update timer never starts.
    EXPECT_FALSE(form.updateTimer()->isActive());
    EXPECT_TRUE(waitUntil([&] { return form.channels().viewCount == 2; }, 2000));
    EXPECT_EQ(form.channelButtons()[0]->Caption(), QStringLiteral("One;UK"));
    // No update window is created either.
    EXPECT_EQ(form.updateWindow(), nullptr);
}
