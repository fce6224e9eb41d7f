// The store on a real SQLite file, fed through the real import path.
#include "guide/guideimport.h"
#include "guide/guidestore.h"
#include "guidefixtures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using guidefixtures::fixture;
using guidefixtures::fixtureNow;
using guidefixtures::utc;

namespace {

// The source key every import uses unless given another; tests look the source row up by it.
const QString Key = QStringLiteral("http://epg.example/guide.xml.gz");

// A temporary folder holding the store file; write puts bytes into a file there and returns its
// path, ignoring open or write failures.
struct Folder
{
    QTemporaryDir dir;
    QString db() const { return dir.filePath(QStringLiteral("guide.sqlite")); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
};

// Imports with Key, no shift and fixtureNow as the ingest time; that time becomes the source's
// fetchedAt and sets the seven-day cutoff for dropping programmes that ended.
guideimport::Result import(GuideStore &store, const QString &path, const QString &key = Key,
                           const GuideStore::Shift &shift = {}, qint64 now = fixtureNow())
{
    return guideimport::importFile(store, path, key, shift, now);
}

QStringList titles(const QList<GuideStore::Programme> &ps)
{
    QStringList out;
    for (const auto &p : ps)
        out << p.title;
    return out;
}

// A window from epoch 0 to 2030 covers every stored programme of the channel.
QStringList allTitles(const GuideStore &store, const QString &channel)
{
    return titles(store.programmes(channel, 0, utc(2030, 1, 1, 0, 0)));
}

} // namespace

TEST(GuideStore, StoresAndAnswers)
{
    Folder f;
    GuideStore store(f.db());
    ASSERT_TRUE(store.isOpen()) << store.lastError().toStdString();
    const auto r = import(store, fixture(QStringLiteral("good.xml")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.channels, 2);
    // Nine programmes are read, but the source keeps eight: the five alpha.tv and three beta.tv
    // titles listed below, one older programme being dropped by the seven-day rule.
    EXPECT_EQ(r.programmes, 9);

    // Now and next, with every field.
    const auto alpha = store.nowNext(QStringLiteral("alpha.tv"), fixtureNow());
    ASSERT_TRUE(alpha.now && alpha.next);
    EXPECT_EQ(alpha.now->title, "Noon News");
    EXPECT_EQ(alpha.now->subTitle, "Part 1");
    EXPECT_EQ(alpha.now->description, "Headlines.");
    EXPECT_EQ(alpha.now->category, "News");
    EXPECT_EQ(alpha.now->start, utc(2026, 12, 13, 12, 0));
    EXPECT_EQ(alpha.now->stop, utc(2026, 12, 13, 13, 0));
    EXPECT_EQ(alpha.next->title, "Open end");
    // A stop filled in from the channel's next start.
    EXPECT_EQ(alpha.next->stop, utc(2026, 12, 13, 14, 30));

    // Read out of order and without stops: each ends where the next starts.
    const auto beta = store.programmes(QStringLiteral("beta.tv"), 0, utc(2030, 1, 1, 0, 0));
    ASSERT_EQ(beta.size(), 3);
    EXPECT_EQ(titles(beta), (QStringList{"Первый", "Второй", "Последний"}));
    // Each beta.tv stop is the next programme's start once the three are sorted by time.
    EXPECT_EQ(beta[0].stop, utc(2026, 12, 13, 12, 0));
    EXPECT_EQ(beta[1].stop, utc(2026, 12, 13, 13, 0));
    EXPECT_EQ(beta[2].stop, beta[2].start); // nothing follows: no length known

    // Seven days of what has ended are kept, older is dropped.
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")),
              (QStringList{"Last week", "Morning", "Noon News", "Open end", "Film"}));

    // A window of the guide: what overlaps it.
    EXPECT_EQ(titles(store.programmes(QStringLiteral("alpha.tv"), utc(2026, 12, 13, 12, 59), utc(2026, 12, 13, 14, 31))),
              (QStringList{"Noon News", "Open end", "Film"}));

    // Between programmes and after the last one.
    const auto gap = store.nowNext(QStringLiteral("alpha.tv"), utc(2026, 12, 13, 8, 0));
    EXPECT_FALSE(gap.now);
    ASSERT_TRUE(gap.next);
    EXPECT_EQ(gap.next->title, "Morning");
    // Midnight is after alpha.tv's last stop at 16:00, so there is neither a now nor a next.
    const auto late = store.nowNext(QStringLiteral("alpha.tv"), utc(2026, 12, 14, 0, 0));
    EXPECT_FALSE(late.now || late.next);
    // An unknown channel gives an empty answer rather than a failure.
    EXPECT_FALSE(store.nowNext(QStringLiteral("nobody.tv"), fixtureNow()).now);

    const auto channels = store.channels();
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0].id, "alpha.tv");
    // Display names keep the order in which the guide gives them.
    EXPECT_EQ(channels[0].displayNames, (QStringList{"Alpha HD", "Álpha"}));
    EXPECT_EQ(channels[0].icon, "http://l.example/alpha.png");
    EXPECT_EQ(channels[1].displayNames, QStringList{"Бета"});

    const auto coverage = store.coverage(QStringLiteral("alpha.tv"));
    EXPECT_EQ(coverage.firstStart, utc(2026, 12, 7, 10, 0));
    EXPECT_EQ(coverage.lastStop, utc(2026, 12, 13, 16, 0));
    // From 10:00 on the 7th to 16:00 on the 13th is six days and six hours, which is 6.25 days.
    EXPECT_NEAR(coverage.days(), 6.25, 0.01);

    // alpha.tv ends 16:00: within six hours of 12:30, not within three.
    EXPECT_TRUE(store.expiresSoon({QStringLiteral("alpha.tv")}, 6 * 3600, fixtureNow()));
    EXPECT_FALSE(store.expiresSoon({QStringLiteral("alpha.tv")}, 3 * 3600, fixtureNow()));
    // Channels the guide does not have never ask for a refresh.
    EXPECT_FALSE(store.expiresSoon({QStringLiteral("nobody.tv")}, 6 * 3600, fixtureNow()));

    const auto source = store.source(Key);
    ASSERT_TRUE(source);
    // fetchedAt is the now given to the import, not the wall clock.
    EXPECT_EQ(source->fetchedAt, fixtureNow());
    EXPECT_EQ(source->programmes, 8);
}

TEST(GuideStore, ShiftMovesTimes)
{
    Folder f;
    GuideStore store(f.db());
    GuideStore::Shift shift;
    shift.hours = 1;
    // The per-channel value replaces the general hour rather than adding to it: beta.tv's first
    // stop, 12:00 unshifted, becomes 10:30; adding both shifts would give 11:30.
    shift.channelHours.insert(QStringLiteral("beta.tv"), -1.5);
    ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml")), Key, shift).ok);
    // Noon News at 12:00 to 13:00 shifted by one hour covers 13:30.
    const auto alpha = store.programmes(QStringLiteral("alpha.tv"), utc(2026, 12, 13, 13, 30), utc(2026, 12, 13, 13, 31));
    ASSERT_EQ(alpha.size(), 1);
    EXPECT_EQ(alpha[0].title, "Noon News");
    EXPECT_EQ(alpha[0].start, utc(2026, 12, 13, 13, 0));
    EXPECT_EQ(alpha[0].stop, utc(2026, 12, 13, 14, 0));
    const auto beta = store.programmes(QStringLiteral("beta.tv"), 0, utc(2030, 1, 1, 0, 0));
    ASSERT_EQ(beta.size(), 3);
    EXPECT_EQ(beta[0].start, utc(2026, 12, 13, 9, 30));
    EXPECT_EQ(beta[0].stop, utc(2026, 12, 13, 10, 30));
}

TEST(GuideStore, AFailedGuideLeavesThePreviousWhole)
{
    Folder f;
    GuideStore store(f.db());
    ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    const QStringList before = allTitles(store, QStringLiteral("alpha.tv"));
    const QByteArray good = guidefixtures::readFixture(QStringLiteral("good.xml"));

    // Each case must fail with a one-line error containing its phrase and leave alpha.tv's titles,
    // both channels and the source's count of 8 as they were.
    const struct {
        const char *what;
        QString path;
        const char *errorPart;
    } cases[] = {
        {"breaks off after rows were read", fixture(QStringLiteral("truncated.xml")), "ends in the middle"},
        {"malformed", fixture(QStringLiteral("malformed.xml")), "broken guide at line 3"},
        {"bad entities", fixture(QStringLiteral("bad-entity.xml")), "broken guide"},
        {"not a guide", fixture(QStringLiteral("not-xmltv.html")), "not an XMLTV guide"},
        {"no programmes", fixture(QStringLiteral("empty-tv.xml")), "no programmes"},
        {"missing file", f.dir.filePath(QStringLiteral("nothing.xml")), "cannot read"},
        {"truncated gzip", f.write(QStringLiteral("cut.gz"), guidefixtures::gzip(good).chopped(40)), "ends in the middle"},
        {"corrupt gzip", f.write(QStringLiteral("bad.gz"), QByteArray("\x1f\x8b\x08\x00garbagegarbage", 18)), "gzip"},
        // 40 MB of one comment in 40 KB: refused long before it is all inflated.
        {"gzip bomb", f.write(QStringLiteral("bomb.gz"), guidefixtures::gzip("<tv><!--", QByteArray(1 << 20, ' '), 40, "--></tv>")),
         "larger than 4 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = import(store, c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.errorPart))) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains(QLatin1Char('\n')));
        EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), before);
        EXPECT_EQ(store.channels().size(), 2);
        // A failed import leaves the source row unchanged, including its programme count.
        EXPECT_EQ(store.source(Key)->programmes, 8);
    }

    // A good second guide replaces the first one's rows, all of them.
    ASSERT_TRUE(import(store, fixture(QStringLiteral("second.xml"))).ok);
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), QStringList{"Replaced"});
    EXPECT_TRUE(allTitles(store, QStringLiteral("beta.tv")).isEmpty());
}

TEST(GuideStore, DoubtfulProgrammesAreReadSensibly)
{
    Folder f;
    GuideStore store(f.db());
    const auto r = import(store, fixture(QStringLiteral("doubtful.xml")));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Four programmes are skipped and the import still succeeds.
    EXPECT_EQ(r.skipped, 4); // no start, month 13, words, stop before start
    // A stop before its start is a broken programme: dropped, not stretched
    // until the next one begins.
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), QStringList{"Overlapping"});
    // At 12:15 nothing runs; the next programme is the overlapping one.
    const auto early = store.nowNext(QStringLiteral("alpha.tv"), utc(2026, 12, 13, 12, 15));
    EXPECT_FALSE(early.now);
    ASSERT_TRUE(early.next);
    EXPECT_EQ(early.next->title, "Overlapping");
    // A channel the guide never declared is kept all the same.
    EXPECT_EQ(allTitles(store, QStringLiteral("ghost.tv")), QStringList{"Unknown channel"});
}

TEST(GuideStore, ExternalEntitiesAreNeverResolved)
{
    Folder f;
    GuideStore store(f.db());
    ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    // The host name is read only as a value that would appear in a title if the file entity were
    // resolved.
    QFile hostname(QStringLiteral("/etc/hostname"));
    hostname.open(QIODevice::ReadOnly);
    const QString secret = QString::fromUtf8(hostname.readAll()).trimmed();

    const auto r = import(store, fixture(QStringLiteral("external-entity.xml")));
    // Well-formed: read, with the references left empty; nothing was fetched.
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    const QStringList titles = allTitles(store, QStringLiteral("alpha.tv"));
    EXPECT_EQ(titles, QStringList{QString()});
    for (const QString &t : titles)
        EXPECT_TRUE(secret.isEmpty() || !t.contains(secret)) << t.toStdString();
}

TEST(GuideStore, SourcesAreSeparateAndOldOnesFadeOut)
{
    Folder f;
    GuideStore store(f.db());
    const QString other = QStringLiteral("/home/viewer/extra.xml");
    ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    const QStringList firstOnly = allTitles(store, QStringLiteral("alpha.tv"));
    // The same second.xml imported under a different key is a second source beside Key.
    ASSERT_TRUE(import(store, fixture(QStringLiteral("second.xml")), other).ok);
    // Both guides call a channel "alpha.tv": it is the first one's, and the
    // second's programmes never mix into it.
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), firstOnly);
    const auto nn = store.nowNext(QStringLiteral("alpha.tv"), utc(2026, 12, 13, 13, 30));
    ASSERT_TRUE(nn.now);
    // At 13:30 alpha.tv answers from the first source's programmes, not from Replaced.
    EXPECT_EQ(nn.now->title, QStringLiteral("Open end"));
    EXPECT_EQ(store.sourceOf(QStringLiteral("alpha.tv")), Key);
    EXPECT_TRUE(store.sourceOf(QStringLiteral("nobody.tv")).isEmpty());
    // Replacing one source leaves the other alone: without the first, the
    // id is the second's.
    ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), firstOnly);
    EXPECT_TRUE(store.removeSource(Key));
    // Once Key is removed, alpha.tv resolves to the other source.
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), QStringList{"Replaced"});
    EXPECT_EQ(store.sourceOf(QStringLiteral("alpha.tv")), other);
    // Back, the first guide is now the later source.
    ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), QStringList{"Replaced"});

    // A week and an hour on, an ingest drops what ended more than seven
    // days before (13:30 on the 13th), of every source.
    ASSERT_TRUE(import(store, fixture(QStringLiteral("second.xml")), other, {}, fixtureNow() + 7 * 86400 + 3600).ok);
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), QStringList{"Replaced"});
    EXPECT_TRUE(allTitles(store, QStringLiteral("beta.tv")).isEmpty());

    EXPECT_TRUE(store.removeSource(other));
    // With the other source gone, alpha.tv shows Key's two programmes that survived the cutoff.
    EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")), (QStringList{"Open end", "Film"}));
    EXPECT_FALSE(store.source(other));
}

TEST(GuideStore, ReadersSeeTheLastGuideWhileAWriterIsBusy)
{
    Folder f;
    {
        GuideStore first(f.db());
        ASSERT_TRUE(import(first, fixture(QStringLiteral("good.xml"))).ok);
    }
    GuideStore reader(f.db());
    std::mutex m;
    std::condition_variable cv;
    // All three flags are read and written only under m; the two sides wait on cv for each other's
    // step.
    bool written = false, readDone = false, committed = false;
    std::thread writer([&] {
        GuideStore store(f.db());
        // The transaction begun here stays open until commitSource, holding the new rows out of
        // sight of other connections.
        store.beginSource(Key, {}, fixtureNow());
        GuideStore::Programme p;
        p.channel = QStringLiteral("alpha.tv");
        p.start = utc(2026, 12, 13, 12, 0);
        p.stop = utc(2026, 12, 13, 13, 0);
        p.title = QStringLiteral("Written meanwhile");
        store.addProgramme(p);
        {
            std::unique_lock lock(m);
            written = true;
            cv.notify_all();
            cv.wait(lock, [&] { return readDone; });
        }
        const bool ok = store.commitSource();
        std::lock_guard lock(m);
        committed = ok;
        // written is cleared along with setting committed.
        written = false;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return written; });
    }
    // The writer's transaction is open: the reader gets the committed guide.
    const auto during = reader.nowNext(QStringLiteral("alpha.tv"), fixtureNow());
    ASSERT_TRUE(during.now);
    EXPECT_EQ(during.now->title, "Noon News");
    EXPECT_EQ(reader.channels().size(), 2);
    {
        std::lock_guard lock(m);
        readDone = true;
        cv.notify_all();
    }
    writer.join();
    EXPECT_TRUE(committed);
    const auto after = reader.nowNext(QStringLiteral("alpha.tv"), fixtureNow());
    ASSERT_TRUE(after.now);
    // After the commit the same reader sees the new rows, which replaced Key's earlier ones.
    EXPECT_EQ(after.now->title, "Written meanwhile");
}

TEST(GuideStore, ReopensAndSurvivesABrokenFile)
{
    Folder f;
    {
        GuideStore store(f.db());
        ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    }
    {
        // A fresh object on the same file: the guide is there at once.
        GuideStore again(f.db());
        ASSERT_TRUE(again.nowNext(QStringLiteral("alpha.tv"), fixtureNow()).now);
    }
    // Not a database: replaced by an empty one, which works.
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(f.db() + QLatin1String(suffix));
    // 8192 bytes of one letter are not a SQLite file.
    f.write(QStringLiteral("guide.sqlite"), QByteArray(8192, 'z'));
    // Group and others are given read access, so the checks below show that the rebuilt file has
    // those bits taken away again.
    QFile::setPermissions(f.db(), QFile::permissions(f.db()) | QFile::ReadGroup | QFile::ReadOther);
    GuideStore store(f.db());
    ASSERT_TRUE(store.isOpen()) << store.lastError().toStdString();
    EXPECT_TRUE(store.channels().isEmpty());
    EXPECT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    // Its sources' addresses may hold an account's password: the file and
    // its journal are the viewer's alone, the rebuilt one too.
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    // The journal file may not exist; each file is checked only if present.
    for (const char *suffix : {"", "-wal"}) {
        if (QFile::exists(f.db() + QLatin1String(suffix))) {
            EXPECT_EQ(QFile::permissions(f.db() + QLatin1String(suffix)) & others, QFile::Permissions()) << suffix;
        }
    }
}

TEST(GuideStore, AFailedLargeIngestLeavesNoLogBehind)
{
    // 40 MB of programmes spill out of the page cache into the log before
    // the guide breaks off at its end.
    Folder f;
    // 20000 one-minute programmes, each with a 2000-byte description, and then an unfinished start
    // tag so the guide breaks off at its very end.
    QByteArray xml("<tv><channel id=\"big.tv\"/>\n");
    const QByteArray description(2000, 'd');
    for (int i = 0; i < 20000; ++i) {
        const qint64 start = fixtureNow() + i * 60;
        xml += QStringLiteral("<programme start=\"%1 +0000\" stop=\"%2 +0000\" channel=\"big.tv\"><title>P%3</title>")
                   .arg(QDateTime::fromSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")),
                        QDateTime::fromSecsSinceEpoch(start + 60, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")))
                   .arg(i)
                   .toUtf8();
        xml += "<desc>" + description + "</desc></programme>\n";
    }
    xml += "<programme start=";
    GuideStore store(f.db());
    ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    const auto r = import(store, f.write(QStringLiteral("big.xml"), xml));
    EXPECT_FALSE(r.ok);
    // All 20000 programmes were read before the failure, so the rolled-back transaction held all
    // of them.
    EXPECT_EQ(r.programmes, 20000);
    // QFileInfo gives size 0 for an empty journal and for a missing one alike; either passes.
    EXPECT_EQ(QFileInfo(f.db() + QStringLiteral("-wal")).size(), 0);
    // The guide stored before the failed import is untouched.
    EXPECT_EQ(store.source(Key)->programmes, 8);
}

namespace {

// Root passes every permission check; the test's thread gives that power up
// for a while, so that a folder without write permission is one.
class PermissionChecksOn
{
public:
    PermissionChecksOn()
    {
        // If the current capabilities cannot be read, nothing is changed and the destructor does
        // nothing.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is reduced: cap / 32 picks the data word, cap % 32 the bit, and
        // the permitted set stays, so the saved values can be set again.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_changed = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionChecksOn()
    {
        // Restores the saved capabilities only when the reduction succeeded.
        if (m_changed)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    // Version 3 of the interface uses two data words; pid 0 names the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

} // namespace

TEST(GuideStore, AReadOnlyCacheIsReadNotLost)
{
    Folder f;
    {
        GuideStore store(f.db());
        ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
    }
    const QFile::Permissions was = QFile::permissions(f.dir.path());
    // The folder loses its owner write bit, so no file can be created or removed beside the
    // database.
    QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    {
        PermissionChecksOn checks;
        GuideStore store(f.db());
        ASSERT_TRUE(store.isOpen()) << store.lastError().toStdString();
        EXPECT_TRUE(store.isReadOnly());
        const auto nn = store.nowNext(QStringLiteral("alpha.tv"), fixtureNow());
        ASSERT_TRUE(nn.now);
        EXPECT_EQ(nn.now->title, QStringLiteral("Noon News"));
        const auto r = import(store, fixture(QStringLiteral("second.xml")));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QLatin1String("cannot be written"))) << r.error.toStdString();
        // The failed write leaves all five alpha.tv programmes readable.
        EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")).size(), 5);
    }
    // Write permission comes back before a writable store is opened and before the temporary
    // folder is deleted.
    QFile::setPermissions(f.dir.path(), was);
    GuideStore writable(f.db());
    EXPECT_FALSE(writable.isReadOnly());
    EXPECT_TRUE(import(writable, fixture(QStringLiteral("second.xml"))).ok);
}

namespace {

// A store as the first version of the program wrote it.
void writeFirstVersionStore(const QString &path)
{
    {
        // A connection name of its own keeps this connection apart from the store's; the inner
        // scope ends every handle before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Builds a store at user_version 1 whose programmes table has no catchup_id or episode
        // column, with one source, one channel and two programmes.
        for (const char *sql : {
                 "PRAGMA journal_mode=WAL",
                 "CREATE TABLE sources(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, fetched_at INTEGER NOT NULL"
                 " DEFAULT 0, shift_hours REAL NOT NULL DEFAULT 0, channels INTEGER NOT NULL DEFAULT 0,"
                 " programmes INTEGER NOT NULL DEFAULT 0)",
                 "CREATE TABLE channels(source INTEGER NOT NULL, id TEXT NOT NULL, names TEXT, icon TEXT,"
                 " PRIMARY KEY(source, id))",
                 "CREATE TABLE programmes(source INTEGER NOT NULL, channel TEXT NOT NULL, start INTEGER NOT NULL,"
                 " stop INTEGER NOT NULL, title TEXT, sub_title TEXT, description TEXT, category TEXT)",
                 "CREATE INDEX programmes_channel_start ON programmes(channel, start)",
                 "INSERT INTO sources(id, key, fetched_at, channels, programmes) VALUES(1, 'http://old/g.xml', 1, 1, 2)",
                 "INSERT INTO channels VALUES(1, 'alpha.tv', 'Alpha', '')",
                 "INSERT INTO programmes VALUES(1, 'alpha.tv', 1765627200, 1765630800, 'Kept one', '', '', '')",
                 "INSERT INTO programmes VALUES(1, 'alpha.tv', 1765630800, 1765634400, 'Kept two', '', '', '')",
                 "PRAGMA user_version=1",
             })
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
}

} // namespace

// The archive's name of a programme is kept; a store written before it was
// is upgraded where it lies, its programmes kept, also one that can only be
// read for now.
TEST(GuideStore, KeepsArchiveNamesAndUpgradesAnOlderStore)
{
    {
        Folder f;
        GuideStore store(f.db());
        ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
        // Between 11:00 and 12:30 Morning, which has an archive name, and Noon News, which has
        // none, overlap.
        const auto ps = store.programmes(QStringLiteral("alpha.tv"), utc(2026, 12, 13, 11, 0), utc(2026, 12, 13, 12, 30));
        ASSERT_EQ(titles(ps), (QStringList{QStringLiteral("Morning"), QStringLiteral("Noon News")}));
        EXPECT_EQ(ps[0].catchupId, QStringLiteral("alpha/morning-1100"));
        EXPECT_TRUE(ps[1].catchupId.isEmpty());
    }

    const qint64 between = 1765630800 - 60; // 12:59 UTC on 2025-12-13: "Kept one" runs
    {
        Folder f;
        writeFirstVersionStore(f.db());
        const QFile::Permissions was = QFile::permissions(f.dir.path());
        {
            // Read-only first: read as it is, no column added.
            QFile::setPermissions(f.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
            // Capability checks are back on, so the read-only folder holds even for root.
            PermissionChecksOn checks;
            GuideStore store(f.db());
            ASSERT_TRUE(store.isOpen()) << store.lastError().toStdString();
            const auto nn = store.nowNext(QStringLiteral("alpha.tv"), between);
            ASSERT_TRUE(nn.now && nn.next);
            EXPECT_EQ(nn.now->title, QStringLiteral("Kept one"));
            // The column is missing and cannot be added while the folder is read-only, so the
            // archive name reads as empty.
            EXPECT_TRUE(nn.now->catchupId.isEmpty());
        }
        QFile::setPermissions(f.dir.path(), was);
        {
            GuideStore store(f.db());
            ASSERT_TRUE(store.isOpen()) << store.lastError().toStdString();
            // Writable now, the store upgrades the file in place and both old programmes remain.
            EXPECT_FALSE(store.isReadOnly());
            EXPECT_EQ(allTitles(store, QStringLiteral("alpha.tv")),
                      (QStringList{QStringLiteral("Kept one"), QStringLiteral("Kept two")}));
            EXPECT_EQ(store.source(QStringLiteral("http://old/g.xml"))->programmes, 2);
        }
        // A separate raw connection checks the upgrade: user_version is 3 and both new columns can
        // be selected.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        {
            db.setDatabaseName(f.db());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
            EXPECT_EQ(q.value(0).toInt(), 3);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT catchup_id, episode FROM programmes")));
            q.finish();
            db.close();
        }
        // The handle is emptied before removeDatabase so no copy of the connection is still alive.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        // New guides go into the upgraded store with their archive names
        // (the old source would keep its claim on alpha.tv).
        GuideStore store(f.db());
        ASSERT_TRUE(store.removeSource(QStringLiteral("http://old/g.xml")));
        ASSERT_TRUE(import(store, fixture(QStringLiteral("good.xml"))).ok);
        // Between 11:00 and 11:30 the first programme is Morning, stored with its archive name in
        // the upgraded schema.
        const auto ps = store.programmes(QStringLiteral("alpha.tv"), utc(2026, 12, 13, 11, 0), utc(2026, 12, 13, 11, 30));
        ASSERT_FALSE(ps.isEmpty());
        EXPECT_EQ(ps[0].catchupId, QStringLiteral("alpha/morning-1100"));
    }
}
