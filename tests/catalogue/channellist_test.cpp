#include "catalogue/cataloguefile.h"
#include "catalogue/channellist.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<Channel>;

ChannelList::SourceRows source(Rows rows)
{
    return std::make_shared<const Rows>(std::move(rows));
}

QStringList titles(const ChannelList &list)
{
    QStringList out;
    for (const auto &m : list.masterTable)
        out << QString::fromUtf8(m.title);
    return out;
}

class ChannelListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("uninit.dll"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("One;UK`http://s/1``1}Two;FR`http://s/2``}Shared;UK`http://p/shared``\r\n");
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

// Playlists come after the catalogue's own rows, each address once, and go
// through the same country rule; the save writes only the catalogue's rows.
TEST_F(ChannelListTest, SourcesJoinEveryLoadButNeverTheSave)
{
    ChannelList list;
    list.setSources({source({{"P1;Kids", "http://p/1", "", ""}, {"Dup;Kids", "http://p/shared", "", ""}}),
                     source({{"Q1;UK", "http://q/1", "", ""}, {"Q2;Kids", "http://p/1", "", ""},
                             {"NoGroup", "http://q/2", "", ""}})});
    QStringList countries;
    ASSERT_EQ(list.loadFile(path, {}, {QStringLiteral(" All")}, &countries), ChannelList::FileState::Read);
    EXPECT_EQ(titles(list), (QStringList{"One;UK", "Two;FR", "Shared;UK", "P1;Kids", "Q1;UK", "NoGroup"}));
    EXPECT_EQ(countries, (QStringList{"UK", "FR", "Kids"}));
    EXPECT_EQ(list.fileRows, 3);

    // Filter mode: one country across every source.
    ChannelList::Filter uk{false, false, QStringLiteral("UK")};
    countries.clear();
    list.loadFile(path, uk, {QStringLiteral(" All"), "UK", "FR", "Kids"}, &countries);
    EXPECT_EQ(titles(list), (QStringList{"One;UK", "Shared;UK", "Q1;UK"}));
    EXPECT_TRUE(countries.isEmpty());

    // With " All" again: the save writes back the catalogue's three records.
    list.loadFile(path, {false, true, QStringLiteral(" All")}, {}, nullptr);
    QString error;
    ASSERT_EQ(list.save(path, &error), ChannelList::SaveResult::Saved);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(cataloguefile::records(cataloguefile::readItem(f.readAll())).size(), 3);

    // A playlist added later reports its new groups even in filter mode.
    list.setSources({source({{"Z;Sport", "http://z/1", "", ""}})});
    countries.clear();
    list.loadFile(path, uk, {QStringLiteral(" All"), "UK", "FR"}, &countries);
    EXPECT_EQ(countries, QStringList{"Sport"});
}

TEST_F(ChannelListTest, NoFileGivesTheBuiltInRowsAndTheSources)
{
    QFile::remove(path);
    ChannelList list;
    list.setSources({source({{"P1;Kids", "http://p/1", "", ""}})});
    EXPECT_EQ(list.loadFile(path, {}, {}, nullptr), ChannelList::FileState::Missing);
    EXPECT_EQ(list.masterCount, 3);
    EXPECT_EQ(list.masterTable[0].title, "Test Channel 1");
    EXPECT_EQ(list.save(path, nullptr), ChannelList::SaveResult::FileMissing);
}

TEST(ChannelListPages, WheelAndLastPage)
{
    const struct { int value, rotation, count, expected; } cases[] = {
        {0, -120, 20, 7}, {7, -120, 20, 13}, {13, -120, 20, 13}, {7, 120, 20, 0}, {3, 120, 20, 0},
        {0, -120, 5, -2}, // fewer than a page: a target below zero, which the scroll bar refuses
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.rotation << " " << c.count);
        EXPECT_EQ(ChannelList::wheelTarget(c.value, c.rotation, c.count), c.expected);
    }
    EXPECT_EQ(ChannelList::lastPageStart(5), 0);
    EXPECT_EQ(ChannelList::lastPageStart(200000), 199993);
}
