// The grid guide end to end: the real application object with a 10,000
// channel playlist and its generated guide (local files), windows on the
// test display, a real player.
#include "app/application.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/mainwindow.h"
#include "catalogue/channellistmodel.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "guide/gridwindow.h"
#include "localstreams.h"
#include "testsupport.h"
#include "video/videosurface.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const bool homeIsolated = isolateUserFolders();

constexpr int Channels = 10000;

QByteArray xmltvTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmss")).toUtf8() +
           " +0000";
}

class GridEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(homeIsolated);
        ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
        dir.write(QStringLiteral("uninit.dll"), "\r\n");
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
        // Every channel plays the same local stream under an address of its own.
        QByteArray m3u = "#EXTM3U\n";
        const QByteArray stream = streams.url(QStringLiteral("a/index.m3u8")).toUtf8();
        for (int i = 0; i < Channels; ++i) {
            const QByteArray n = QByteArray::number(i);
            m3u += "#EXTINF:-1 tvg-id=\"ch" + n + "\" group-title=\"" + (i % 2 ? "Sport" : "News") + "\",Channel " + n +
                   "\n" + stream + "?ch=" + n + "\n";
        }
        dir.write(QStringLiteral("list.m3u"), m3u);
        // Three programmes a channel around now: before, running, after.
        now = QDateTime::currentSecsSinceEpoch();
        const qint64 hour = now / 3600 * 3600;
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        for (int i = 0; i < Channels; ++i)
            xml += "<channel id=\"ch" + QByteArray::number(i) + "\"><display-name>Channel " + QByteArray::number(i) +
                   "</display-name></channel>\n";
        for (int i = 0; i < Channels; ++i) {
            for (int p = 0; p < 3; ++p) {
                const qint64 start = hour + (p - 1) * 3600;
                xml += "<programme start=\"" + xmltvTime(start) + "\" stop=\"" + xmltvTime(start + 3600) + "\" channel=\"ch" +
                       QByteArray::number(i) + "\"><title>P" + QByteArray::number(i) + "-" + "abc"[p] +
                       "</title><desc>About P" + QByteArray::number(i) + "</desc></programme>\n";
            }
        }
        xml += "</tv>\n";
        dir.write(QStringLiteral("guide.xml"), xml);
    }

    LocalStreams streams{sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 6};
    WorkDir dir;
    MessageCatcher messages;
    qint64 now = 0;
};

} // namespace

// The grid opens on the playing channel at now; Down, Right and Enter play
// the channel the selection lands on; Page Down and digits reach far rows
// with their own numbers; a group narrows the rows.
TEST_F(GridEndToEnd, OpensOnThePlayingChannelAndPlaysWhatItLandsOn)
{
    AppSettings settings;
    settings.playlists << dir.file(QStringLiteral("list.m3u"));
    settings.guides << dir.file(QStringLiteral("guide.xml"));
    auto app = std::make_unique<Application>(settings, nullptr);
    app->start();
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == Channels; }, 30000)) << f->channels().viewCount;
    // The guide is read once its tip names the running programme.
    ASSERT_TRUE(waitUntil([&] { return f->channelButtons()[0]->toolTip().contains(QStringLiteral("P0-b")); }, 60000))
        << qPrintable(f->channelButtons()[0]->toolTip());
    QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));

    f->commands()->action(QLatin1String(commands::Grid))->trigger();
    GridWindow *grid = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (grid = f->findChild<GridWindow *>()) && grid->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    GridView *view = grid->view();
    EXPECT_EQ(view->currentRow(), 0);
    EXPECT_LE(std::abs(view->currentTime() - QDateTime::currentSecsSinceEpoch()), 60);
    EXPECT_LE(view->viewStart(), view->currentTime() - 1800 + 60);
    ASSERT_TRUE(waitUntil([&] { return grid->detailsText().contains(QStringLiteral("P0-b")); }, 10000))
        << qPrintable(grid->detailsText());
    EXPECT_TRUE(grid->detailsText().contains(QStringLiteral("About P0")));
    // Far rows are not read.
    EXPECT_LT(view->heldRows(), 100);

    // Down to channel 2, Right to its next programme, Enter plays it.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return grid->detailsText().contains(QStringLiteral("P1-c")); }, 10000))
        << qPrintable(grid->detailsText());
    QTest::keyClick(view, Qt::Key_Return);
    const QByteArray second = f->channelModel()->index(1, 0).data(ChannelListModel::AddressRole).toByteArray();
    ASSERT_TRUE(waitUntil([&] { return f->currentAddress() == second; }, 10000));

    // Page Down: a screen further, the rows numbered as the page numbers them.
    const int page = view->visibleRowCount();
    ASSERT_GT(page, 3);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(view->currentRow(), 1 + page);
    EXPECT_EQ(f->channelModel()->index(view->currentRow(), 0).data(ChannelListModel::NumberRole).toInt(), 2 + page);
    ASSERT_TRUE(waitUntil([&] { return grid->detailsText().contains(QStringLiteral("P%1-").arg(1 + page)); }, 10000))
        << qPrintable(grid->detailsText());
    // Digits jump to a number: the last channel.
    for (char c : QByteArray::number(Channels))
        QTest::keyClick(view, c);
    EXPECT_EQ(view->currentRow(), Channels - 1);
    EXPECT_GE(view->firstVisibleRow() + view->visibleRowCount(), Channels);
    ASSERT_TRUE(waitUntil([&] { return grid->detailsText().contains(QStringLiteral("P%1-").arg(Channels - 1)); }, 10000))
        << qPrintable(grid->detailsText());
    EXPECT_LT(view->heldRows(), 100);
    if (!qEnvironmentVariableIsEmpty("VISTREL_GRID_SHOT"))
        grid->grab().save(qEnvironmentVariable("VISTREL_GRID_SHOT"));

    // A group narrows the rows to its channels.
    auto *groups = grid->findChild<QListWidget *>(QStringLiteral("gridGroups"));
    ASSERT_TRUE(groups);
    const auto sport = groups->findItems(QStringLiteral("Sport"), Qt::MatchExactly);
    ASSERT_EQ(sport.size(), 1);
    groups->setCurrentItem(sport.first());
    ASSERT_TRUE(waitUntil([&] { return f->channelModel()->rowCount() == Channels / 2; }, 10000))
        << f->channelModel()->rowCount();
    EXPECT_TRUE(f->channelModel()->index(0, 0).data(Qt::DisplayRole).toString().startsWith(QStringLiteral("Channel 1")));
    ASSERT_TRUE(waitUntil([&] { return grid->detailsText().contains(QStringLiteral("P")); }, 10000));
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join('|'));
}
