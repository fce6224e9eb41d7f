/*
 * Tests the catalogue update window against a local catalogue server, checking which servers are
 * asked, what ends up in the catalogue file and what the main window is told. A fake main window
 * logs the invokable calls made on it and snapshots the file when asked to load it. UpdateRun
 * builds a work directory, the window and short network bounds; update shows the window and waits
 * for updateFinished. The parameterised cases pair primary and fallback server behaviours; the
 * other tests cover the key encoding, storage quoting, a failed write, and abort or deletion
 * mid-fetch.
 */
#include "cataloguefile.h"
#include "form5.h"
#include "catalogueserver.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

namespace {

// A port on which nothing listens.
QString refusedBase()
{
    // Port 0 gets a free port from the system; closing the probe at once leaves nothing listening
    // there, so a connect is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Stands in for the main window: records the calls made on it by name and
// what the catalogue file held at the time.
class FakeMainWindow : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    QByteArray fileAtLoad;
    bool fileExistedAtLoad = false;

    // Reads the catalogue file at the moment of the call, so tests can check the file was written
    // before the load was asked for.
    Q_INVOKABLE void loadChannelsFromFile()
    {
        calls << "loadChannelsFromFile";
        QFile f(cataloguefile::FileName);
        fileExistedAtLoad = f.open(QIODevice::ReadOnly);
        fileAtLoad = fileExistedAtLoad ? f.readAll() : QByteArray();
    }
    // Logged with its argument, so BothLoads can tell the false form apart.
    Q_INVOKABLE void loadChannels(bool showFavorites)
    {
        calls << QStringLiteral("loadChannels(%1)").arg(showFavorites ? "true" : "false");
    }
};

// The main window is expected to get both calls, in this order, whether or not the update
// succeeds.
const QStringList BothLoads{"loadChannelsFromFile", "loadChannels(false)"};
// A catalogue already on disk; a failed update must leave it byte for byte.
const QByteArray OldFile = "Old One;Peru`http://127.0.0.1:9/old.mp4``1\r\n";

QByteArray sampleCatalogue()
{
    // Runs the server script's own sample generator, so the expected file is built from the same
    // data the server sends, for a fixed base URL.
    QProcess p;
    p.start("python3", {"-c", "import sys; sys.path.insert(0, sys.argv[1]); import catalogue_server as c; "
                              "sys.stdout.buffer.write(c.sample_catalogue(sys.argv[2]))",
                        QString(VISTREL_SOURCE_DIR) + "/scripts", "http://127.0.0.1:8000"});
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

struct UpdateRun {
    WorkDir dir;
    FakeMainWindow main;
    MessageCatcher messages;
    std::unique_ptr<Form5> form;

    UpdateRun(const CatalogueServers &servers, bool withOldFile)
    {
        // The window loads its progress animation from the working directory, so the shipped
        // picture is copied in first.
        QFile::copy(QString(VISTREL_SOURCE_DIR) + "/assets/progress_bar.gif", dir.file("progress_bar.gif"));
        if (withOldFile)
            dir.write(cataloguefile::FileName, OldFile);
        // main is passed as the window's main-window object; form is a unique_ptr so a test can
        // destroy it mid-fetch.
        form = std::make_unique<Form5>(&main, servers);
        // Short bounds so that silent servers fail fast in tests.
        form->Inet1->setConnectTimeout(700);
        form->Inet1->setTransferTimeout(1500);
        form->Inet1->setMaxReplySize(256 * 1024);
    }
    // Shows the window and waits for the update to end; false on time-out.
    bool update(int timeoutMs = 15000)
    {
        // The spy is made before show, so an update that ends during show is still caught.
        QSignalSpy finished(form.get(), &Form5::updateFinished);
        form->show();
        return waitUntil([&] { return finished.count() > 0; }, timeoutMs);
    }
};

} // namespace

struct FallbackCase {
    const char *name;
    // A null mode makes the primary a port where nothing listens.
    const char *primaryMode; // nullptr: primary refuses connections
    const char *fallbackMode;
    bool primaryConfigured;
    bool fallbackContacted;
    bool updated;
};

class Form5Update : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P(Form5Update, PrimaryThenFallback)
{
    const FallbackCase &c = GetParam();
    CatalogueServer server({"--primary-mode", c.primaryMode ? c.primaryMode : "ok",
                            "--fallback-mode", c.fallbackMode, "--huge-size", "3000000"});
    ASSERT_TRUE(server.running());
    CatalogueServers servers;
    // Three primaries: none configured, the live server, or a refused port; the fallback is always
    // the live server.
    servers.primary = !c.primaryConfigured ? QString() : c.primaryMode ? server.base() : refusedBase();
    servers.fallback = server.base();
    UpdateRun run(servers, true);
    ASSERT_TRUE(run.update());

    // The primary is asked on /list.php only when configured and reachable; the fallback path is
    // /Vistrel/list.php.
    EXPECT_EQ(server.contacted("/list.php"), c.primaryConfigured && c.primaryMode != nullptr);
    EXPECT_EQ(server.contacted("/Vistrel/list.php"), c.fallbackContacted);
    if (c.updated) {
        EXPECT_EQ(run.form->Label1->text(), Form5::UpdatedText);
        // A stored catalogue is the sample followed by CRLF.
        EXPECT_EQ(run.dir.read(cataloguefile::FileName), sampleCatalogue() + "\r\n");
    } else {
        EXPECT_EQ(run.form->Label1->text(), Form5::FailedText);
        EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    }
    // The main window loads whatever file there is, after it was stored.
    EXPECT_EQ(run.main.calls, BothLoads);
    // Whether the update worked or not, the load sees the final file, not an earlier state.
    EXPECT_EQ(run.main.fileAtLoad, run.dir.read(cataloguefile::FileName));
    EXPECT_TRUE(run.messages.messages.isEmpty()) << run.messages.texts().join('|').toStdString();
    // Timer2 runs after an update ends either way, which hides the window.
    EXPECT_TRUE(run.form->Timer2->isActive());
}

// huge replies are 3,000,000 bytes, past the 256 KiB reply limit UpdateRun sets, so a huge server
// counts as a failure and the fallback is tried.
INSTANTIATE_TEST_SUITE_P(Servers, Form5Update, ::testing::Values(
    FallbackCase{"primary_answers", "ok", "ok", true, false, true},
    FallbackCase{"primary_empty", "empty", "ok", true, true, true},
    FallbackCase{"primary_500", "error", "ok", true, true, true},
    FallbackCase{"primary_refused", nullptr, "ok", true, true, true},
    FallbackCase{"primary_silent", "hang", "ok", true, true, true},
    FallbackCase{"primary_trickles", "slow", "ok", true, true, true},
    FallbackCase{"primary_huge", "huge", "ok", true, true, true},
    FallbackCase{"primary_not_configured", "ok", "ok", false, true, true},
    FallbackCase{"both_empty", "empty", "empty", true, true, false},
    FallbackCase{"error_then_silent", "error", "hang", true, true, false},
    FallbackCase{"huge_then_500", "huge", "error", true, true, false},
    FallbackCase{"refused_then_huge", nullptr, "huge", true, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Form5, NothingConfiguredKeepsTheFileAndMakesNoRequest)
{
    // No servers at all: the update fails without a request but still asks the main window for
    // both loads.
    UpdateRun run({}, true);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(run.update());
    EXPECT_EQ(run.form->Label1->text(), Form5::FailedText);
    EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    EXPECT_EQ(run.main.calls, BothLoads);

    // Without any file the loads still run and no empty catalogue appears.
    UpdateRun fresh({}, false);
    ASSERT_TRUE(fresh.update());
    EXPECT_FALSE(QFile::exists(fresh.dir.file(cataloguefile::FileName)));
    EXPECT_FALSE(fresh.main.fileExistedAtLoad);
    EXPECT_EQ(fresh.main.calls, BothLoads);
}

TEST(Form5, WindowLooksAndHidesTwoSecondsAfterSuccess)
{
    CatalogueServer server;
    ASSERT_TRUE(server.running());
    // Primary and fallback are both the live server, with key "k".
    UpdateRun run({server.base(), server.base(), "k"}, false);
    EXPECT_EQ(run.form->windowTitle(), "Updating Vistrel");
    EXPECT_EQ(run.form->Label1->text(), "Perfoming database update, please be patient.");
    EXPECT_EQ(run.form->Timer1->interval(), 1000);
    EXPECT_EQ(run.form->Timer2->interval(), 2000);
    EXPECT_FALSE(run.form->Timer2->isActive());

    run.form->show();
    ASSERT_TRUE(waitUntil([&] { return run.form->isVisible(); }));
    // The animation sits right of the text and runs while the window waits.
    EXPECT_GT(run.form->AnimatedGIF[0]->x(), run.form->Label1->geometry().right());
    EXPECT_GT(run.form->AnimatedGIF.size(), 1);
    EXPECT_TRUE(run.form->AnimationTimer->isActive());

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return run.form->Label1->text() == Form5::UpdatedText; }, 10000));
    const qint64 shownAt = clock.elapsed();
    EXPECT_EQ(run.main.calls, BothLoads);
    ASSERT_TRUE(waitUntil([&] { return run.form->isHidden(); }, 6000));
    const qint64 hiddenAfter = clock.elapsed() - shownAt;
    // Timer2 is 2000 ms; the bounds allow a little early firing and a loaded machine.
    EXPECT_GE(hiddenAfter, 1900);
    EXPECT_LE(hiddenAfter, 4000);
    EXPECT_FALSE(run.form->Timer2->isActive());

    // Once per run: a second show fetches nothing more.
    run.form->show();
    // Waits past Timer1's 1000 ms interval; a second show must send no second request.
    pump(1300);
    EXPECT_EQ(server.requests().size(), 1);

    // The stored catalogue carries the sample's countries in file order.
    QStringList countries;
    for (const QByteArray &record : cataloguefile::records(cataloguefile::readItem(run.main.fileAtLoad))) {
        const QString country = cataloguefile::countryOf(cataloguefile::fields(record).value(0));
        if (!country.isEmpty() && !countries.contains(country))
            countries << country;
    }
    // Countries in the order first met in the stored file, each counted once.
    EXPECT_EQ(countries, (QStringList{"Norway", "Chile", "Japan"}));
}

TEST(Form5, KeyIsPercentEncoded)
{
    CatalogueServer server({"--primary-mode", "empty"});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), "a&b c#1/é"}, false);
    ASSERT_TRUE(run.update());
    // The key is percent-encoded as UTF-8: & becomes %26, space %20, # %23, / %2F and é %C3%A9.
    // The empty primary makes the fallback get the same key.
    EXPECT_EQ(server.requests(), (QStringList{"/list.php?key=a%26b%20c%231%2F%C3%A9",
                                              "/Vistrel/list.php?key=a%26b%20c%231%2F%C3%A9"}));
}

TEST(Form5, ReplyWithCommaIsStoredQuoted)
{
    QTemporaryDir tmp;
    const QByteArray catalogue = "One, Two;Chile`http://127.0.0.1:8000/a.mp4``}Three;Peru`http://127.0.0.1:8000/b.mp4``";
    QFile f(tmp.filePath("cat.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(catalogue);
    f.close();
    CatalogueServer server({"--catalogue", f.fileName()});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), {}, {}}, true);
    ASSERT_TRUE(run.update());
    const QByteArray stored = run.dir.read(cataloguefile::FileName);
    // The reply holds a comma, so the stored item is wrapped in quotes before the CRLF, and
    // readItem gives back the exact reply.
    EXPECT_EQ(stored, '"' + catalogue + "\"\r\n");
    EXPECT_EQ(cataloguefile::readItem(stored), catalogue);
}

TEST(Form5, FailedWriteIsNotSuccess)
{
    CatalogueServer server;
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), {}, {}}, false);
    // A folder in the file's place: the write cannot succeed, even as root.
    ASSERT_TRUE(QDir(run.dir.path()).mkdir(cataloguefile::FileName));
    QSignalSpy finished(run.form.get(), &Form5::updateFinished);
    ASSERT_TRUE(run.update());
    // updateFinished carries false, the window shows the save-failed text, and both loads still
    // run.
    EXPECT_EQ(finished.first().first().toBool(), false);
    EXPECT_EQ(run.form->Label1->text(), Form5::SaveFailedText);
    EXPECT_TRUE(QFileInfo(run.dir.file(cataloguefile::FileName)).isDir());
    EXPECT_EQ(run.main.calls, BothLoads);
}

TEST(Form5, AbortWhileWaitingEndsAtOnceAndWritesNothing)
{
    CatalogueServer server({"--primary-mode", "hang"});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), {}}, true);
    // Real bounds: only the abort can end this wait early.
    run.form->Inet1->setConnectTimeout(20000);
    run.form->Inet1->setTransferTimeout(20000);

    // While the fetch waits, the animation must go on; then the window closes.
    auto shownFrames = [&] {
        int n = 0;
        for (QLabel *l : run.form->AnimatedGIF)
            n += l->isHidden() ? 0 : 1;
        return n;
    };
    QElapsedTimer sinceContact, sinceAbort;
    int lastShown = 0, changesWhileWaiting = 0;
    QTimer watcher;
    // Every 20 ms: wait for the server to be reached, then count changes in visible frames, and
    // 700 ms after contact call abortUpdate once.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (sinceAbort.isValid())
            return;
        if (!sinceContact.isValid()) {
            if (server.contacted("/list.php")) {
                sinceContact.start();
                lastShown = shownFrames();
            }
            return;
        }
        if (shownFrames() != lastShown) {
            lastShown = shownFrames();
            ++changesWhileWaiting;
        }
        if (sinceContact.elapsed() > 700) {
            sinceAbort.start();
            run.form->abortUpdate();
        }
    });
    watcher.start(20);
    run.form->show();
    // The update's tick runs inside this wait and returns only after the abort.
    ASSERT_TRUE(waitUntil([&] { return sinceAbort.isValid(); }, 10000));
    EXPECT_LT(sinceAbort.elapsed(), 1000);
    // At least two frame changes during the 700 ms wait show the animation was not blocked by the
    // fetch.
    EXPECT_GE(changesWhileWaiting, 2);
    pump(300);
    // An abort writes nothing, calls neither load, skips the fallback and leaves the working text
    // with Timer2 stopped.
    EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    EXPECT_TRUE(run.main.calls.isEmpty());
    EXPECT_FALSE(server.contacted("/Vistrel/list.php"));
    EXPECT_EQ(run.form->Label1->text(), Form5::WorkingText);
    EXPECT_FALSE(run.form->Timer2->isActive());
}

TEST(Form5, DestroyedWhileWaitingDoesNotCrash)
{
    CatalogueServer server({"--primary-mode", "hang"});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), {}}, true);
    run.form->Inet1->setConnectTimeout(20000);
    run.form->Inet1->setTransferTimeout(20000);

    QElapsedTimer sinceDelete;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!sinceDelete.isValid() && server.contacted("/list.php")) {
            sinceDelete.start();
            // Deletes the window while its fetch is pending; the next checks show nothing is
            // written or loaded after it is gone.
            run.form.reset();
        }
    });
    watcher.start(20);
    run.form->show();
    ASSERT_TRUE(waitUntil([&] { return sinceDelete.isValid(); }, 10000));
    EXPECT_LT(sinceDelete.elapsed(), 1000);
    pump(200);
    EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    EXPECT_TRUE(run.main.calls.isEmpty());
}

#include "form5_test.moc"
