// The library end to end: guides served over HTTP on 127.0.0.1, fetched to a
// file, read on a worker thread into a real SQLite file.
#include "guide/guidelibrary.h"
#include "guidefixtures.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using guidefixtures::fixture;
using guidefixtures::fixtureNow;
using guidefixtures::readFixture;
using testsupport::LocalHttpServer;
using testsupport::waitUntil;

namespace {

// Owns one temporary folder for a whole test: the store file sits at cache/guide.sqlite inside the
// downloads folder, so a library made later from the same Folders reopens the store an earlier one
// filled.
struct Folders
{
    QTemporaryDir dir;
    QString db() const { return dir.filePath(QStringLiteral("cache/guide.sqlite")); }
    QString downloads() const { return dir.filePath(QStringLiteral("cache")); }
    // The clock lambda dereferences the pointer on each call, so a test moves time by changing its
    // own variable; that variable must outlive the returned library.
    std::unique_ptr<GuideLibrary> library(qint64 *clock)
    {
        auto l = std::make_unique<GuideLibrary>(db(), downloads());
        l->setClock([clock] { return *clock; });
        return l;
    }
};

// The spies record only signals emitted after construction, so a Watch made for a second library
// starts with every count at zero.
struct Watch
{
    explicit Watch(GuideLibrary &l)
        : changed(&l, &GuideLibrary::changed)
        , messages(&l, &GuideLibrary::message)
        , progress(&l, &GuideLibrary::progress)
    {
    }
    QSignalSpy changed, messages, progress;
    // Collects the first argument of each recorded message signal as text, in the order the
    // signals arrived.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto &m : messages)
            out << m.value(0).toString();
        return out;
    }
};

// Returns false if busy() stays true past the limit, so the callers' ASSERT_TRUE stops the test
// instead of checking a half-finished refresh.
bool settle(GuideLibrary &l)
{
    return waitUntil([&] { return !l.busy(); }, 20000);
}

// Counts only requests whose path matches exactly; each comparison adds 0 or 1.
int requestsFor(const LocalHttpServer &server, const QByteArray &path)
{
    int n = 0;
    for (const auto &r : server.requests)
        n += r.path == path;
    return n;
}

} // namespace

TEST(GuideLibrary, FetchesGzipGuidesAndKeepsThemThroughFailures)
{
    Folders s;
    LocalHttpServer server;
    server.serve("/guide.xml.gz", guidefixtures::gzip(readFixture(QStringLiteral("good.xml"))));
    const QString guide = server.base() + QStringLiteral("/guide.xml.gz");
    const QString missing = server.base() + QStringLiteral("/missing.xml");
    qint64 now = fixtureNow();

    {
        // The inner scope destroys this library before the server stops and before a second
        // library reopens the same store file.
        auto library = s.library(&now);
        Watch w(*library);
        // As a playlist header gives them: one value, comma-separated; and junk.
        library->setPlaylistGuides({guide + QStringLiteral(" , ") + missing, QStringLiteral("ftp://x/y.xml"), guide});
        // The comma-separated value is split and trimmed, the ftp entry is dropped and the
        // repeated guide address is listed once, leaving the two http sources in order.
        EXPECT_EQ(library->sources(), (QStringList{guide, missing}));
        library->refreshAll();
        ASSERT_TRUE(settle(*library));

        // One changed for the whole refreshAll: only the gzip source stored a guide, while the
        // missing one produced the single message instead.
        EXPECT_EQ(w.changed.count(), 1);
        ASSERT_EQ(w.messages.count(), 1);
        EXPECT_TRUE(w.messageTexts()[0].contains(QLatin1String("missing.xml"))) << w.messageTexts()[0].toStdString();
        EXPECT_TRUE(w.messageTexts()[0].contains(QLatin1String("previous guide stays")));
        ASSERT_FALSE(w.progress.isEmpty());
        // An empty text as the last progress value marks the end of the work.
        EXPECT_TRUE(w.progress.last().value(0).toString().isEmpty());
        // The download is gone once read.
        EXPECT_EQ(QDir(s.downloads()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());

        // At 12:30 the 12:00 to 13:00 programme is now and the following one is next.
        const auto nn = library->store().nowNext(QStringLiteral("alpha.tv"), now);
        ASSERT_TRUE(nn.now && nn.next);
        EXPECT_EQ(nn.now->title, "Noon News");
        EXPECT_EQ(nn.next->title, "Open end");

        // A broken copy on the server: one line, the stored guide stays.
        server.serve("/guide.xml.gz", guidefixtures::gzip(readFixture(QStringLiteral("truncated.xml"))));
        // A single-source refresh fetches again even though refreshAll fetched this address
        // moments before.
        library->refresh(guide);
        ASSERT_TRUE(settle(*library));
        ASSERT_EQ(w.messages.count(), 2);
        EXPECT_TRUE(w.messageTexts()[1].contains(QLatin1String("ends in the middle"))) << w.messageTexts()[1].toStdString();
        // The failed import leaves changed at one, so listeners are not told of a guide that did
        // not change.
        EXPECT_EQ(w.changed.count(), 1);
        EXPECT_EQ(library->store().nowNext(QStringLiteral("alpha.tv"), now).now->title, "Noon News");

        // Refreshed within the hour: refreshAll leaves it; the due check too.
        const int before = requestsFor(server, "/guide.xml.gz");
        // Ten minutes after the last fetches neither refreshAll nor refreshDue sends a request,
        // which the unchanged request count shows.
        now += 600;
        library->refreshAll();
        library->refreshDue();
        ASSERT_TRUE(settle(*library));
        EXPECT_EQ(requestsFor(server, "/guide.xml.gz"), before);
    }

    // A restart without network: the stored guide answers at once.
    server.stop();
    // Two hours and ten minutes on, refreshAll tries the source again; with the server stopped
    // that fetch fails, giving exactly the one message checked below.
    now += 2 * 3600;
    auto library = s.library(&now);
    Watch w(*library);
    library->setPlaylistGuides({guide});
    // fixtureNow is used because now has moved past the stored programmes' times; the answer comes
    // from the store file before any refresh runs.
    ASSERT_TRUE(library->store().nowNext(QStringLiteral("alpha.tv"), fixtureNow()).now);
    library->refreshAll();
    ASSERT_TRUE(settle(*library));
    EXPECT_EQ(w.messages.count(), 1);
    EXPECT_EQ(library->store().nowNext(QStringLiteral("alpha.tv"), fixtureNow()).now->title, "Noon News");
}

TEST(GuideLibrary, RefreshesWhenDueOrWhenShownChannelsRunOut)
{
    Folders s;
    LocalHttpServer server;
    server.serve("/g.xml", readFixture(QStringLiteral("good.xml")));
    const QString guide = server.base() + QStringLiteral("/g.xml");
    qint64 now = fixtureNow();
    auto library = s.library(&now);
    library->setPlaylistGuides({guide});
    // A source never fetched is not due by refreshDue's rules; only refreshAll fetches it the
    // first time.
    library->refreshDue(); // before refreshAll: nothing
    ASSERT_TRUE(settle(*library));
    EXPECT_EQ(requestsFor(server, "/g.xml"), 0);
    library->refreshAll();
    ASSERT_TRUE(settle(*library));
    ASSERT_EQ(requestsFor(server, "/g.xml"), 1);

    // Two hours on: beta.tv's programmes ended long ago, alpha.tv's end 16:00.
    const struct {
        const char *what;
        qint64 advance;
        QStringList shown;
        int requests;
    } steps[] = {
        {"nothing shown, two hours on", 2 * 3600, {}, 1},
        {"shown programmes end within six hours", 0, {QStringLiteral("alpha.tv")}, 2},
        {"again, but within the hour", 1800, {QStringLiteral("alpha.tv")}, 2},
        {"an hour later", 3600, {QStringLiteral("alpha.tv")}, 3},
        {"twelve hours later, nothing shown", 12 * 3600, {}, 4},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        now += step.advance;
        library->setShownChannels(step.shown);
        library->refreshDue();
        ASSERT_TRUE(settle(*library));
        EXPECT_EQ(requestsFor(server, "/g.xml"), step.requests);
    }
}

TEST(GuideLibrary, TheViewersOwnSources)
{
    Folders s;
    qint64 now = fixtureNow();
    const QString file = fixture(QStringLiteral("good.xml"));
    {
        auto library = s.library(&now);
        Watch w(*library);
        QString why;
        // A path that does not exist is refused with a reason written into why.
        EXPECT_FALSE(library->add(QStringLiteral("/no/such/guide.xml"), &why));
        EXPECT_TRUE(why.contains(QLatin1String("not a guide file")));
        EXPECT_FALSE(library->add(QStringLiteral("ftp://epg.example/g.xml"), &why));
        ASSERT_TRUE(library->add(QStringLiteral("file://") + file, &why)) << why.toStdString();
        EXPECT_FALSE(library->add(file, &why));
        EXPECT_TRUE(why.contains(QLatin1String("already listed")));
        // add starts its own fetch: no refreshAll is called, yet the store ends with the two
        // channels of good.xml.
        ASSERT_TRUE(settle(*library));
        EXPECT_EQ(w.changed.count(), 1);
        EXPECT_EQ(library->store().channels().size(), 2);
    }
    // Remembered in the settings.
    EXPECT_EQ(QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).value(QStringLiteral("guide/sources")).toStringList(),
              QStringList{file});
    // A new library on the same folders reads its own sources back from the settings.
    auto library = s.library(&now);
    Watch w(*library);
    EXPECT_EQ(library->ownSources(), QStringList{file});
    // remove drops the guide too; the test waits for changed rather than settle, since what
    // matters is the store being emptied.
    library->remove(file);
    ASSERT_TRUE(waitUntil([&] { return w.changed.count() == 1; }));
    EXPECT_TRUE(library->store().channels().isEmpty());
    EXPECT_TRUE(library->ownSources().isEmpty());
}

TEST(GuideLibrary, ShiftAppliesToItsGuide)
{
    Folders s;
    qint64 now = fixtureNow();
    const QString file = fixture(QStringLiteral("good.xml"));
    auto library = s.library(&now);
    library->setPlaylistGuides({file});
    // A shift of 2 hours for the whole guide with no per-channel values: Noon News at 12:00 to
    // 13:00 moves to 14:00 to 15:00, so at 14:30 it is the programme now.
    library->setShift(file, GuideStore::Shift{2, {}});
    library->refreshAll();
    ASSERT_TRUE(settle(*library));
    const auto nn = library->store().nowNext(QStringLiteral("alpha.tv"), guidefixtures::utc(2026, 12, 13, 14, 30));
    ASSERT_TRUE(nn.now);
    EXPECT_EQ(nn.now->title, "Noon News");
}

// Two copies of the program (--new-instance) download two guides into the
// same cache folder at the same time: each stores its own guide, whole.
TEST(GuideLibrary, TwoLibrariesDownloadingAtOnceKeepTheirOwnGuides)
{
    QTemporaryDir dir;
    LocalHttpServer server;
    // Large enough that the two downloads overlap.
    auto guide = [](const QByteArray &channel) {
        // Builds a large guide of one channel, 20000 programmes, so that both downloads are still
        // running when the other begins.
        QByteArray xml = "<tv><channel id=\"" + channel + "\"><display-name>" + channel + "</display-name></channel>\n";
        for (int i = 0; i < 20000; ++i)
            xml += "<programme start=\"20261213" + QByteArray::number(100000 + i % 1000) + " +0000\" channel=\"" +
                   channel + "\"><title>Programme " + QByteArray::number(i) + "</title></programme>\n";
        return xml + "</tv>\n";
    };
    server.serve("/one.xml", guide("one.tv"));
    server.serve("/two.xml", guide("two.tv"));
    qint64 now = fixtureNow();
    const QString downloads = dir.filePath(QStringLiteral("cache"));
    // Two store files in separate folders but one shared downloads folder, the case where
    // temporary download names could collide.
    GuideLibrary first(dir.filePath(QStringLiteral("a/guide.sqlite")), downloads);
    GuideLibrary second(dir.filePath(QStringLiteral("b/guide.sqlite")), downloads);
    // Both libraries read the same clock variable.
    for (GuideLibrary *l : {&first, &second})
        l->setClock([&now] { return now; });
    ASSERT_TRUE(first.add(server.base() + QStringLiteral("/one.xml")));
    ASSERT_TRUE(second.add(server.base() + QStringLiteral("/two.xml")));
    first.refreshAll();
    second.refreshAll();
    // refreshAll returns before its work ends, so both fetches run at once and are awaited one
    // after the other.
    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(second));
    auto ids = [](GuideLibrary &l) {
        QStringList out;
        for (const auto &c : l.store().channels())
            out << c.id;
        return out;
    };
    // Each store holds only its own channel, so neither import read the other library's download.
    EXPECT_EQ(ids(first), QStringList{QStringLiteral("one.tv")});
    EXPECT_EQ(ids(second), QStringList{QStringLiteral("two.tv")});
    EXPECT_TRUE(QDir(downloads).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

// Garbage inside the store's file (past its header): the refresh finds the
// store damaged, makes it anew from the sources and says so once; later
// refreshes work again.
TEST(GuideLibrary, DamagedStoreIsRebuiltFromTheSources)
{
    Folders s;
    LocalHttpServer server;
    server.serve("/guide.xml", readFixture(QStringLiteral("good.xml")));
    const QString guide = server.base() + QStringLiteral("/guide.xml");
    qint64 now = fixtureNow();
    {
        // The scope closes the store before its bytes are overwritten below.
        auto library = s.library(&now);
        library->setPlaylistGuides({guide});
        library->refreshAll();
        ASSERT_TRUE(settle(*library));
        ASSERT_TRUE(library->store().nowNext(QStringLiteral("alpha.tv"), now).now);
    }
    {
        // Every page but the first overwritten with noise.
        QFile db(s.db());
        ASSERT_TRUE(db.open(QIODevice::ReadWrite));
        const qint64 size = db.size();
        ASSERT_GT(size, 8192);
        // The first page is left intact, so the file still opens; the damage only shows once the
        // pages holding the guide are read.
        db.seek(4096);
        QByteArray noise(int(size - 4096), '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) & 0xFF);
        db.write(noise);
    }
    // A day on, refreshAll fetches again and meets the damaged store.
    now += 24 * 3600;
    auto library = s.library(&now);
    Watch w(*library);
    library->setPlaylistGuides({guide});
    library->refreshAll();
    ASSERT_TRUE(settle(*library));
    // (Sources other tests left in the settings may add lines of their own.)
    auto rebuilt = [&] { return w.messageTexts().filter(QStringLiteral("made anew")).size(); };
    EXPECT_EQ(rebuilt(), 1) << w.messageTexts().join('|').toStdString();
    EXPECT_TRUE(library->store().nowNext(QStringLiteral("alpha.tv"), fixtureNow()).now);

    // Another day on, the rebuilt store takes a normal refresh: the count stays at one and the
    // guide is still there.
    now += 24 * 3600;
    library->refreshAll();
    ASSERT_TRUE(settle(*library));
    EXPECT_EQ(rebuilt(), 1);
    EXPECT_TRUE(library->store().nowNext(QStringLiteral("alpha.tv"), fixtureNow()).now);
}
