/*
 * Exercises the playlist library against local files and a small local HTTP server. QSignalSpy
 * watches its changed and message signals, and waitUntil polls busy(), because loading and
 * refreshing finish after the call returns. The fixture gives each test a fresh data folder and
 * clears remembered addresses first. So making a second library within one test stands for a
 * restart that sees only what the first one stored.
 */
#include "localhttpserver.h"
#include "playlists/playlistlibrary.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Computed once before any test runs; SetUp asserts it, so every test stops at once if
// isolateUserFolders() reported failure instead of going on with the real user's settings.
const bool configIsolated = isolateUserFolders();

// Three channels in two groups: tests expect three records, and the first record's title reads
// "One;News", which is the name and then its group after a semicolon.
const QByteArray ThreeChannels = "#EXTM3U\n"
                                 "#EXTINF:-1 group-title=\"News\",One\nhttp://s/1\n"
                                 "#EXTINF:-1 group-title=\"News\",Two\nhttp://s/2\n"
                                 "#EXTINF:-1 group-title=\"Kids\",Three\nhttp://s/3\n";

class PlaylistLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configIsolated);
        // Clears the remembered playlist addresses from the shared settings, so addresses() in one
        // test never lists what an earlier test added.
        QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).remove(QStringLiteral("playlists"));
    }

    // Each call makes a new library over the same data folder, so a second call within a test
    // stands for a restart that reads back what the earlier one stored.
    std::unique_ptr<PlaylistLibrary> library()
    {
        return std::make_unique<PlaylistLibrary>(data.path());
    }

    // channels() has one entry per source of rows, each with its records, so this sums the rows of
    // every loaded playlist.
    static size_t channelCount(const PlaylistLibrary &lib)
    {
        size_t n = 0;
        for (const auto &c : lib.channels())
            n += c->records.size();
        return n;
    }

    QTemporaryDir data;
    QTemporaryDir files;
};

} // namespace

TEST_F(PlaylistLibraryTest, LocalFileIsRememberedKeptAndRemoved)
{
    const QString path = files.filePath(QStringLiteral("my list.m3u"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ThreeChannels);
    }
    auto lib = library();
    QSignalSpy changed(lib.get(), &PlaylistLibrary::changed);
    // add() answers at once and the reading happens afterwards, which is why the test waits before
    // looking at channels.
    ASSERT_TRUE(lib->add(path));
    EXPECT_FALSE(lib->add(path)); // listed once
    // Waits for both: changed shows that rows arrived, and !busy() shows nothing is still pending
    // before the kept copy is checked.
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty() && !lib->busy(); }));
    EXPECT_EQ(channelCount(*lib), 3u);
    EXPECT_EQ(lib->channels()[0]->records[0].title, "One;News");
    EXPECT_TRUE(QFile::exists(lib->keptPath(path)));

    // A restart: remembered, and read from the kept copy even with the file gone.
    QFile::remove(path);
    // Replacing the pointer destroys the first library; the new one knows the address only from
    // what was stored.
    lib = library();
    EXPECT_EQ(lib->addresses(), QStringList{path});
    QSignalSpy again(lib.get(), &PlaylistLibrary::changed);
    // loadKept() reads stored copies without fetching; the original file was removed above, so
    // only the copy can supply the three rows.
    lib->loadKept();
    ASSERT_TRUE(waitUntil([&] { return !again.isEmpty(); }));
    EXPECT_EQ(channelCount(*lib), 3u);

    // remove() needs no wait: the rows go at once, the copy is deleted, and a further new library
    // shows the address was forgotten too.
    lib->remove(path);
    EXPECT_EQ(channelCount(*lib), 0u);
    EXPECT_FALSE(QFile::exists(lib->keptPath(path)));
    EXPECT_TRUE(library()->addresses().isEmpty());

    QString why;
    // A missing file is refused, and the optional out-parameter receives a reason.
    EXPECT_FALSE(lib->add(files.filePath(QStringLiteral("missing.m3u")), &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(PlaylistLibraryTest, AddressSurvivesARestartWithTheServerDown)
{
    // Runs inside a lambda so the server and the first library are destroyed on return, leaving
    // the address unreachable for the restart below.
    const QString address = [&] {
        LocalHttpServer server;
        server.serve("/tv.m3u", ThreeChannels);
        const QString a = server.base() + QStringLiteral("/tv.m3u");
        auto lib = library();
        QSignalSpy changed(lib.get(), &PlaylistLibrary::changed);
        EXPECT_TRUE(lib->add(a));
        EXPECT_TRUE(waitUntil([&] { return !changed.isEmpty(); }, 10000));
        EXPECT_EQ(channelCount(*lib), 3u);
        return a;
    }();

    auto lib = library();
    QSignalSpy changed(lib.get(), &PlaylistLibrary::changed);
    QSignalSpy messages(lib.get(), &PlaylistLibrary::message);
    lib->loadKept();
    // refreshAll() tries the server, which is gone; the rows from the kept copy stay.
    lib->refreshAll();
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 20000));
    // One changed signal in all, from loadKept(): the failed refresh adds none, only the single
    // message checked next.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(channelCount(*lib), 3u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0][0].toString().contains(QStringLiteral("using the saved copy")));
}

// A refresh that fails in any way keeps the previous copy byte for byte and
// says so in one line. Downloads stream into a file beside the kept copies:
// an endless body is refused at the cap without being held, and no part of
// any download is left behind.
TEST_F(PlaylistLibraryTest, BadRefreshKeepsThePreviousCopy)
{
    LocalHttpServer server;
    server.serve("/tv.m3u", ThreeChannels);
    const QString address = server.base() + QStringLiteral("/tv.m3u");
    auto lib = library();
    ASSERT_TRUE(lib->add(address));
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
    // Reads the kept copy's bytes, or an empty array if it cannot be opened, so a missing copy
    // fails the comparison instead of passing.
    const auto kept = [&] {
        QFile f(lib->keptPath(address));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QDir folder(data.filePath(QStringLiteral("playlists")));
    // Leftover downloads show up as *.part files in the library's playlists folder.
    const auto parts = [&] { return folder.entryList({QStringLiteral("*.part")}, QDir::Files); };
    ASSERT_EQ(kept(), ThreeChannels);
    EXPECT_TRUE(parts().isEmpty());

    // Each case sets what the server answers next; says is the text the one resulting message must
    // contain besides the note about the saved copy.
    const struct { const char *what; QByteArray body; int status; bool endless; const char *says; } cases[] = {
        {"binary", QByteArray(2048, '\x01'), 200, false, "not a playlist"},
        {"random bytes", [] {
             // A fixed seed gives the same megabyte of noise on every run.
             QRandomGenerator random(42);
             QByteArray b(1 << 20, Qt::Uninitialized);
             for (char &c : b)
                 c = char(random.bounded(256));
             return b;
         }(), 200, false, "not a playlist"},
        {"a page of prose", QByteArray("Dear viewer, this list moved to a new home.\n").repeated(50), 200, false,
         "not a playlist"},
        {"no channel", "#EXTM3U\n#EXTINF:-1,Lost\n", 200, false, "could not be read"},
        {"server error", "oops", 500, false, "could not be refreshed"},
        {"a body without end", "#EXTINF:-1,Again\nhttp://s/again\n", 200, true, "reply too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // For the endless case the reply is kept going without an end, so only the library's cap
        // on reply size can stop the download.
        if (c.endless)
            server.serveEndless("/tv.m3u", "#EXTM3U\n", c.body);
        else
            server.serve("/tv.m3u", c.body, c.status);
        QSignalSpy messages(lib.get(), &PlaylistLibrary::message);
        lib->refresh(address);
        // The long timeout covers the endless case, which streams until the cap is reached.
        ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 120000));
        ASSERT_EQ(messages.size(), 1);
        const QString line = messages[0][0].toString();
        EXPECT_TRUE(line.contains(QLatin1String(c.says))) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String("using the saved copy"))) << line.toStdString();
        // After every failure the rows, the kept bytes and the absence of parts are all as they
        // were before the refresh.
        EXPECT_EQ(channelCount(*lib), 3u);
        EXPECT_EQ(kept(), ThreeChannels);
        EXPECT_TRUE(parts().isEmpty());
    }
}

// An address a list repeats is one channel, at its first place.
TEST_F(PlaylistLibraryTest, RepeatedAddressIndexesItsFirstRow)
{
    const QString path = files.filePath(QStringLiteral("dups.m3u"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Both entries share one address but carry different logos, so the kept extras show which
        // row won.
        f.write("#EXTM3U\n#EXTINF:-1 tvg-logo=\"http://l/a.png\",A\nhttp://s/x\n"
                "#EXTINF:-1 tvg-logo=\"http://l/b.png\",B\nhttp://s/x\n");
    }
    auto lib = library();
    ASSERT_TRUE(lib->add(path));
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
    ASSERT_EQ(lib->channels().size(), 1u);
    // firstRow maps the address to the index of its first row in the list, 0 here.
    EXPECT_EQ(lib->channels()[0]->firstRow.value("http://s/x"), 0);
    ASSERT_NE(lib->extrasFor("http://s/x"), nullptr);
    EXPECT_EQ(lib->extrasFor("http://s/x")->tvgLogo, "http://l/a.png");
}

// Real lists often declare an archive kind with a source and no days: the
// preference's days stand in; declared days (0 too) and no kind stay as
// written.
TEST_F(PlaylistLibraryTest, AnArchiveKindWithoutDaysGetsThePreferencesDays)
{
    const QString path = files.filePath(QStringLiteral("archive.m3u"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n"
                "#EXTINF:-1 catchup=\"xc\",Xc\nhttp://p/live/u/p/1.ts\n"
                "#EXTINF:-1 catchup=\"fs\",Fs\nhttp://f/CH/index.m3u8\n"
                "#EXTINF:-1 catchup=\"default\" catchup-source=\"http://a/{utc}\",Default\nhttp://s/3\n"
                "#EXTINF:-1 catchup=\"default\" catchup-days=\"7\" catchup-source=\"http://a/{utc}\",Seven\nhttp://s/4\n"
                "#EXTINF:-1 catchup=\"default\" catchup-days=\"0\" catchup-source=\"http://a/{utc}\",None\nhttp://s/5\n"
                "#EXTINF:-1,Plain\nhttp://s/6\n");
    }
    auto lib = library();
    ASSERT_TRUE(lib->add(path));
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
    // With no preference set, undeclared days come out as 3. The xc and fs kinds get them with no
    // source, as does default with a source. Declared 7 and 0 stay, and the entry with no kind
    // gets 0.
    const struct
    {
        QByteArray address;
        int days;
    } cases[] = {{"http://p/live/u/p/1.ts", 3}, {"http://f/CH/index.m3u8", 3}, {"http://s/3", 3},
                 {"http://s/4", 7},             {"http://s/5", 0},             {"http://s/6", 0}};
    for (const auto &c : cases) {
        ASSERT_NE(lib->extrasFor(c.address), nullptr) << c.address.constData();
        EXPECT_EQ(lib->extrasFor(c.address)->archiveDays, c.days) << c.address.constData();
    }

    // The new preference takes effect only when the list is read again, so the wait also polls for
    // the changed days.
    lib->setUndeclaredArchiveDays(5);
    lib->refresh(path);
    ASSERT_TRUE(waitUntil([&] { return !lib->busy() && lib->extrasFor("http://s/3")->archiveDays == 5; }, 10000));
    EXPECT_EQ(lib->extrasFor("http://s/3")->catchup->days, 5);
    EXPECT_EQ(lib->extrasFor("http://s/4")->archiveDays, 7);
}

// The catalogue server's playlist reply: its extras are kept beside the
// catalogue (also across a restart), not listed as a source of rows; a later
// reply in the own format drops them and their copy.
TEST_F(PlaylistLibraryTest, CatalogueReplyExtrasAreKeptUntilAnOwnFormatReply)
{
    // The header names one guide with a shift, and the entry's address is relative, to be resolved
    // against the reply's own address.
    const QByteArray reply = "#EXTM3U x-tvg-url=\"http://g.example/epg.xml.gz\" tvg-shift=\"2\"\n"
                             "#EXTINF:-1 tvg-logo=\"http://l/one.png\",One\nrel/1.m3u8\n";
    const QUrl from(QStringLiteral("http://srv.example/list.php?key=secret"));
    {
        auto lib = library();
        QSignalSpy extras(lib.get(), &PlaylistLibrary::extrasChanged);
        lib->setCatalogueReply(reply, from);
        ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
        // Exactly one extrasChanged signal and no rows.
        EXPECT_EQ(extras.size(), 1);
        EXPECT_TRUE(lib->channels().empty());
        ASSERT_NE(lib->extrasFor("http://srv.example/rel/1.m3u8"), nullptr);
        EXPECT_EQ(lib->extrasFor("http://srv.example/rel/1.m3u8")->tvgLogo, "http://l/one.png");
        // Its header names a guide as any playlist's does.
        const auto guides = lib->guideSources();
        ASSERT_EQ(guides.size(), 1u);
        EXPECT_EQ(guides[0].address, QStringLiteral("http://g.example/epg.xml.gz"));
        EXPECT_EQ(guides[0].tvgShift, "2");
    }
    {
        // The server's key stays out of the settings file.
        QFile settings(QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).fileName());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_FALSE(settings.readAll().contains("secret"));
    }
    auto lib = library();
    // After the restart, loadKept() rebuilds both the extras and the guide from the stored
    // catalogue copy.
    lib->loadKept();
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
    ASSERT_NE(lib->extrasFor("http://srv.example/rel/1.m3u8"), nullptr);

    EXPECT_EQ(lib->guideSources().size(), 1u);

    // A reply in the catalogue's own backtick-separated form replaces the playlist reply at once,
    // with no wait needed before the checks.
    lib->setCatalogueReply("One`http://srv.example/rel/1.m3u8``", from);
    EXPECT_EQ(lib->extrasFor("http://srv.example/rel/1.m3u8"), nullptr);
    EXPECT_TRUE(lib->guideSources().empty());
    EXPECT_FALSE(QFile::exists(lib->catalogueCopyPath()));
}

// Guides a header names: relative ones resolve against the playlist; a
// playlist from the web may name web guides only, a local one local files too.
TEST_F(PlaylistLibraryTest, GuideAddressesFollowWhereThePlaylistCameFrom)
{
    // Four guides in one comma-separated header: an absolute path, a file URL, a relative path and
    // a web address.
    const QByteArray header = "#EXTM3U x-tvg-url=\"/etc/passwd,file:///proc/self/environ,epg/guide.xml.gz,"
                              "http://g.example/e.xml\"\n#EXTINF:-1,One\nhttp://s/1\n";
    struct Case
    {
        const char *name;
        bool web;
        QStringList expected;
    };
    const QString dir = files.path();
    // From the web, the file URL is dropped, the absolute path becomes a path on the reply's host,
    // and the relative one resolves under lists/. From a local file every guide is kept, and the
    // relative one resolves against the file's folder.
    const Case cases[] = {
        {"web (the catalogue server's reply)", true,
         {"http://srv.example/etc/passwd", "http://srv.example/lists/epg/guide.xml.gz", "http://g.example/e.xml"}},
        {"local file", false,
         {"/etc/passwd", "/proc/self/environ", dir + "/epg/guide.xml.gz", "http://g.example/e.xml"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto lib = library();
        if (c.web) {
            lib->setCatalogueReply(header, QUrl(QStringLiteral("http://srv.example/lists/list.php?key=k")));
        } else {
            const QString file = files.filePath(QStringLiteral("local.m3u"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(header);
            f.close();
            ASSERT_TRUE(lib->add(file));
        }
        ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
        QStringList got;
        for (const auto &g : lib->guideSources())
            got << g.address;
        EXPECT_EQ(got, c.expected);
        if (!c.web)
            lib->remove(files.filePath(QStringLiteral("local.m3u")));
    }
}

// A playlist named on the command line is added (and fetched) at start; the
// refresh of every playlist once the list shows does not fetch it again.
TEST_F(PlaylistLibraryTest, EachSourceIsFetchedOncePerRun)
{
    LocalHttpServer server;
    server.serve("/tv.m3u", ThreeChannels);
    const QString address = server.base() + QStringLiteral("/tv.m3u");
    auto lib = library();
    // Same order as at start: kept copies loaded, then the command-line address added, which
    // fetches it, then refreshAll(), which must not fetch it again.
    lib->loadKept();
    ASSERT_TRUE(lib->add(address));
    lib->refreshAll();
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
    // A second refreshAll() in the same run still makes no request.
    lib->refreshAll();
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
    int fetched = 0;
    for (const auto &r : server.requests)
        fetched += r.path == "/tv.m3u";
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(channelCount(*lib), 3u);
    // Asked for by the viewer (the playlists window's Refresh): fetched again.
    lib->refresh(address);
    ASSERT_TRUE(waitUntil([&] { return !lib->busy(); }, 10000));
    fetched = 0;
    for (const auto &r : server.requests)
        fetched += r.path == "/tv.m3u";
    // The explicit refresh() adds exactly one more request.
    EXPECT_EQ(fetched, 2);
}
