// The list shown as a model: what each role says, and that every
// replacement and mark change is announced the way views and proxies need
// (QAbstractItemModelTester checks the protocol as it goes).
#include "catalogue/channellistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each channel is paired with its position in the list, counting from 0, so the rows keep the
// order given here.
ChannelView viewOf(std::initializer_list<Channel> channels)
{
    ChannelView::Rows rows;
    int i = 0;
    for (const Channel &c : channels)
        rows.emplace_back(c, i++);
    return ChannelView(std::move(rows));
}

TEST(ChannelListModel, RolesSayWhatTheRowHolds)
{
    // The display role drops the part after the semicolon. The byte 0xE9 must come back as é. A
    // non-empty fourth field reads as a favourite, and a non-empty third field reads as
    // listed-only.
    ChannelView view = viewOf({{"News;UK", "http://s/news", "", "1"},
                               {"Caf\xe9;FR", "http://s/cafe", "r", ""}}); // Windows-1252 title
    ChannelListModel model(&view);
    // In Fatal mode the tester stops the test at the first break of the model protocol, including
    // during the resets below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex first = model.index(0), second = model.index(1);
    EXPECT_EQ(first.data().toString(), QStringLiteral("News"));
    EXPECT_EQ(first.data(ChannelListModel::CaptionRole).toString(), QStringLiteral("News;UK"));
    EXPECT_EQ(first.data(ChannelListModel::AddressRole).toByteArray(), "http://s/news");
    EXPECT_EQ(first.data(ChannelListModel::NumberRole).toInt(), 1);
    EXPECT_TRUE(first.data(ChannelListModel::FavouriteRole).toBool());
    EXPECT_FALSE(first.data(ChannelListModel::ListedOnlyRole).toBool());
    EXPECT_EQ(second.data().toString(), QStringLiteral("Café"));
    EXPECT_EQ(second.data(ChannelListModel::NumberRole).toInt(), 2);
    EXPECT_TRUE(second.data(ChannelListModel::ListedOnlyRole).toBool());
    // A row past the end gives an invalid value rather than failing.
    EXPECT_FALSE(model.index(2).data().isValid());
    EXPECT_EQ(model.rowOf("http://s/cafe"), 1);
    EXPECT_EQ(model.rowOf("http://s/none"), -1);
}

TEST(ChannelListModel, ReplacementsAndMarksAreAnnounced)
{
    ChannelView view = viewOf({{"A;UK", "http://s/a", "", ""}});
    ChannelListModel model(&view);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Views hear of the old rows going before the new ones are in place.
    int rowsWhenWarned = -1;
    // This lambda runs on the warning, before the view is replaced, so it sees the one old row
    // rather than the three new ones.
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { rowsWhenWarned = model.rowCount(); });
    {
        // The guard's scope brackets the replacement. The warning is sent on entry and the reset
        // on exit, so the view must change inside the braces.
        const ChannelListModel::Reset r(&model);
        view = viewOf({{"A;UK", "http://s/a", "", ""}, {"B;UK", "http://s/b", "", ""}, {"C;UK", "http://s/c", "", ""}});
    }
    EXPECT_EQ(rowsWhenWarned, 1);
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);

    // One dataChanged covers all rows, first to last (0 to 2), and names only the favourite role.
    model.marksChanged();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ChannelListModel::FavouriteRole});

    // An empty list has no range to announce.
    {
        const ChannelListModel::Reset r(&model);
        view = {};
    }
    // With zero rows there is no valid first or last index, so no signal is sent and the count
    // stays at 1.
    model.marksChanged();
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
