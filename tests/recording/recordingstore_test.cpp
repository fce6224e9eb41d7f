// The recordings file: rows kept across openings, private to the viewer,
// and what a stopped program left.
#include "recording/recordingstore.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RecordingStore, KeepsRecordingsAndSeriesPrivately)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/vistrel/recordings.sqlite"));
    qint64 id = 0;
    {
        RecordingStore store(path);
        ASSERT_TRUE(store.isOpen()) << store.lastError().toStdString();
        RecordingStore::Recording r;
        r.channel = QStringLiteral("Sport");
        r.address = "http://panel/live/user/pass/7.ts";
        r.programme = QStringLiteral("Match");
        r.start = 1000;
        r.stop = 2000;
        r.padBefore = 120;
        r.padAfter = 300;
        r.state = RecordingStore::State::Recording;
        r.file = QStringLiteral("/v/Sport.ts");
        r.parts = 2;
        r.late = true;
        ASSERT_TRUE(store.add(r));
        id = r.id;
        EXPECT_GT(id, 0);
        RecordingStore::Series s{0, QStringLiteral("Sport"), "http://panel/live/user/pass/7.ts", QStringLiteral("Match"), 60, 60};
        ASSERT_TRUE(store.addSeries(s));
        RecordingStore::Series again = s;
        ASSERT_TRUE(store.addSeries(again));
        EXPECT_EQ(again.id, s.id); // one rule per channel and title
    }
    // The addresses hold passwords: nobody else may read the file.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    RecordingStore store(path);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.markInterrupted(QStringLiteral("stopped")), 1);
    const std::optional<RecordingStore::Recording> r = store.recording(id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->state, RecordingStore::State::Interrupted);
    EXPECT_EQ(r->reason, QStringLiteral("stopped"));
    EXPECT_EQ(r->address, "http://panel/live/user/pass/7.ts");
    EXPECT_EQ(r->from(), 880);
    EXPECT_EQ(r->until(), 2300);
    EXPECT_EQ(r->parts, 2);
    EXPECT_TRUE(r->late);
    EXPECT_EQ(store.series().size(), 1);
    // What the timer looks at: scheduled and recording ones only.
    RecordingStore::Recording later;
    later.channel = QStringLiteral("News");
    later.address = "http://h/n.ts";
    later.start = 5000;
    ASSERT_TRUE(store.add(later));
    ASSERT_EQ(store.pending().size(), 1);
    EXPECT_EQ(store.pending()[0].id, later.id);
    EXPECT_TRUE(store.remove(later.id));
    EXPECT_TRUE(store.remove(id));
    EXPECT_TRUE(store.recordings().isEmpty());
}

TEST(RecordingStore, ANewerFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.sqlite"));
    {
        RecordingStore store(path);
        ASSERT_TRUE(store.isOpen());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=99"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    RecordingStore store(path);
    EXPECT_FALSE(store.isOpen());
    RecordingStore::Recording r;
    EXPECT_FALSE(store.add(r));
}

} // namespace
