// The update window driven through the real main window: MainWindow opens it,
// and its typed link makes MainWindow load what the update stored.
#include "catalogue/cataloguefile.h"
#include "app/mainwindow.h"
#include "update/updatewindow.h"
#include "catalogueserver.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMutex>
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
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

const QByteArray OldFile = "Old One;Peru`http://127.0.0.1:9/old.mp4``1\r\n";

QByteArray sampleCatalogue()
{
    QProcess p;
    p.start("python3", {"-c", "import sys; sys.path.insert(0, sys.argv[1]); import catalogue_server as c; "
                              "sys.stdout.buffer.write(c.sample_catalogue(sys.argv[2]))",
                        QString(VISTREL_SOURCE_DIR) + "/scripts", "http://127.0.0.1:8000"});
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

// Channels a load admits from the catalogue file as it is now.
int channelsInFile()
{
    QFile f(cataloguefile::FileName);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    for (const QByteArray &record : cataloguefile::records(cataloguefile::readItem(f.readAll())))
        n += cataloguefile::fields(record).size() >= 4 ? 1 : 0;
    return n;
}

// A real main window that opens its update window as its updateTimer does.
struct UpdateRun {
    WorkDir dir;
    MessageCatcher messages;
    std::unique_ptr<MainWindow> main;
    UpdateWindow *form = nullptr;
    // Right after the main window's load, and when the update said it was
    // finished.
    int channelsAtLoad = -1;
    bool timer2AtLoad = true;
    int channelsAtFinish = -1;
    bool timer2AtFinish = false;
    QList<bool> finished;

    UpdateRun(const CatalogueServers &servers, bool withOldFile)
    {
        QFile::copy(QString(VISTREL_SOURCE_DIR) + "/assets/progress_bar.gif", dir.file("progress_bar.gif"));
        if (withOldFile)
            dir.write(cataloguefile::FileName, OldFile);
        AppSettings settings;
        settings.primary = servers.primary;
        settings.fallback = servers.fallback;
        settings.key = servers.key;
        main = std::make_unique<MainWindow>(settings);
        // As the main window's load leaves the selector.
        main->countrySelector()->addItem(QStringLiteral(" All"));
        main->countrySelector()->setCurrentIndex(0);
    }
    // Has the main window open the update window (updateTimer without its
    // second of waiting); the fetch follows one second later.
    UpdateWindow *open()
    {
        main->updateTimer()->setInterval(0);
        main->updateTimer()->start();
        if (!waitUntil([&] { return main->updateWindow() != nullptr; }, 3000))
            return nullptr;
        form = main->updateWindow();
        // Short bounds so that silent servers fail fast in tests.
        form->fetch()->setConnectTimeout(700);
        form->fetch()->setTransferTimeout(1500);
        form->fetch()->setMaxReplySize(256 * 1024);
        // Connected after the main window's own slot, so this runs after its load.
        QObject::connect(form, &UpdateWindow::loadRequested, [this] {
            channelsAtLoad = main->channels().viewCount;
            timer2AtLoad = form->hideTimer()->isActive();
        });
        QObject::connect(form, &UpdateWindow::updateFinished, [this](bool updated) {
            finished << updated;
            channelsAtFinish = main->channels().viewCount;
            timer2AtFinish = form->hideTimer()->isActive();
        });
        return form;
    }
    // Opens the window and waits for the update to end; false on time-out.
    bool update(int timeoutMs = 15000)
    {
        if (!form && !open())
            return false;
        return waitUntil([&] { return !finished.isEmpty(); }, timeoutMs);
    }
    // The main window loaded the file (loadChannelsFromFile) and then
    // showed its first page (loadChannels), before the hide timer started and the
    // update finished.
    void expectLoadedFromFile(int channels) const
    {
        EXPECT_EQ(main->channels().masterCount, channels);
        EXPECT_EQ(main->channels().viewCount, channels);
        EXPECT_EQ(channelsAtLoad, channels);
        EXPECT_FALSE(timer2AtLoad);
        EXPECT_EQ(channelsAtFinish, channels);
        EXPECT_TRUE(timer2AtFinish);
        EXPECT_EQ(main->numberLabels()[0]->text(), QStringLiteral("1"));
        EXPECT_EQ(finished.size(), 1);
    }
};

} // namespace

struct FallbackCase {
    const char *name;
    const char *primaryMode; // nullptr: primary refuses connections
    const char *fallbackMode;
    bool primaryConfigured;
    bool fallbackContacted;
    bool updated;
};

class UpdateWindowUpdate : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P(UpdateWindowUpdate, PrimaryThenFallback)
{
    const FallbackCase &c = GetParam();
    CatalogueServer server({"--primary-mode", c.primaryMode ? c.primaryMode : "ok",
                            "--fallback-mode", c.fallbackMode, "--huge-size", "3000000"});
    ASSERT_TRUE(server.running());
    CatalogueServers servers;
    servers.primary = !c.primaryConfigured ? QString() : c.primaryMode ? server.base() : refusedBase();
    servers.fallback = server.base();
    UpdateRun run(servers, true);
    ASSERT_TRUE(run.update());

    EXPECT_EQ(server.contacted("/list.php"), c.primaryConfigured && c.primaryMode != nullptr);
    EXPECT_EQ(server.contacted("/Vistrel/list.php"), c.fallbackContacted);
    if (c.updated) {
        EXPECT_EQ(run.form->statusText(), UpdateWindow::updatedText());
        EXPECT_EQ(run.dir.read(cataloguefile::FileName), sampleCatalogue() + "\r\n");
    } else {
        EXPECT_EQ(run.form->statusText(), UpdateWindow::failedText());
        EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    }
    EXPECT_EQ(run.finished.value(0), c.updated);
    // The main window loads whatever file there is, after it was stored.
    run.expectLoadedFromFile(channelsInFile());
    EXPECT_EQ(run.main->channels().masterCount, c.updated ? 9 : 1);
    EXPECT_TRUE(run.messages.messages.isEmpty()) << run.messages.texts().join('|').toStdString();
    EXPECT_TRUE(run.form->hideTimer()->isActive());
}

INSTANTIATE_TEST_SUITE_P(Servers, UpdateWindowUpdate, ::testing::Values(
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

TEST(UpdateWindow, NothingConfiguredKeepsTheFileAndMakesNoRequest)
{
    UpdateRun run({}, true);
    ASSERT_TRUE(run.update());
    EXPECT_EQ(run.form->statusText(), UpdateWindow::failedText());
    EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    run.expectLoadedFromFile(1);

    // Without any file the loads still run (the main window falls back to
    // its test rows and says so) and no empty catalogue appears.
    UpdateRun fresh({}, false);
    ASSERT_TRUE(fresh.update());
    EXPECT_FALSE(QFile::exists(fresh.dir.file(cataloguefile::FileName)));
    fresh.expectLoadedFromFile(2);
    EXPECT_EQ(fresh.messages.messages.size(), 1);
}

TEST(UpdateWindow, ReplyWithoutChannelIsAFailedUpdate)
{
    QTemporaryDir tmp;
    QFile f(tmp.filePath("cat.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body>maintenance</body></html>\n");
    f.close();
    CatalogueServer server({"--catalogue", f.fileName()});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), {}}, true);
    ASSERT_TRUE(run.update());
    // The primary's useless reply sends the request to the fallback.
    EXPECT_TRUE(server.contacted("/Vistrel/list.php"));
    EXPECT_EQ(run.form->statusText(), UpdateWindow::failedText());
    EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    EXPECT_EQ(run.finished, QList<bool>{false});
    run.expectLoadedFromFile(1);
}

TEST(UpdateWindow, WindowLooksAndHidesTwoSecondsAfterSuccess)
{
    CatalogueServer server;
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), "k"}, false);
    // Before the main window's updateTimer there is no update window.
    EXPECT_EQ(run.main->updateWindow(), nullptr);
    EXPECT_EQ(run.main->numberLabels()[0]->text(), QStringLiteral("0"));
    ASSERT_NE(run.open(), nullptr);
    EXPECT_EQ(run.form->windowTitle(), "Updating Vistrel");
    EXPECT_EQ(run.form->statusText(), "Perfoming database update, please be patient.");
    EXPECT_EQ(run.form->waitTimer()->interval(), 1000);
    EXPECT_EQ(run.form->hideTimer()->interval(), 2000);
    EXPECT_FALSE(run.form->hideTimer()->isActive());

    ASSERT_TRUE(waitUntil([&] { return run.form->isVisible(); }));
    // The animation sits right of the text and runs while the window waits.
    EXPECT_GT(run.form->progressFrames()[0]->x(), run.form->statusGeometry().right());
    EXPECT_GT(run.form->progressFrames().size(), 1);
    EXPECT_TRUE(run.form->animationTimer()->isActive());

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return run.form->statusText() == UpdateWindow::updatedText(); }, 10000));
    const qint64 shownAt = clock.elapsed();
    ASSERT_TRUE(waitUntil([&] { return run.form->isHidden(); }, 6000));
    const qint64 hiddenAfter = clock.elapsed() - shownAt;
    EXPECT_GE(hiddenAfter, 1900);
    EXPECT_LE(hiddenAfter, 4000);
    EXPECT_FALSE(run.form->hideTimer()->isActive());
    run.expectLoadedFromFile(9);

    // Once per run: a second show fetches nothing more.
    run.form->show();
    pump(1300);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(run.finished.size(), 1);

    // The first load filled the selector with the catalogue's countries in
    // file order, and shows the first page.
    QStringList items;
    for (int i = 0; i < run.main->countrySelector()->count(); ++i)
        items << run.main->countrySelector()->itemText(i);
    EXPECT_EQ(items, (QStringList{" All", "Norway", "Chile", "Japan"}));
    EXPECT_EQ(run.main->channelButtons()[0]->Caption(), QStringLiteral("Harbour News;Norway"));
    EXPECT_EQ(run.main->numberLabels()[6]->text(), QStringLiteral("7"));
}

TEST(UpdateWindow, KeyIsPercentEncoded)
{
    CatalogueServer server({"--primary-mode", "empty"});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), "a&b c#1/é"}, false);
    ASSERT_TRUE(run.update());
    EXPECT_EQ(server.requests(), (QStringList{"/list.php?key=a%26b%20c%231%2F%C3%A9",
                                              "/Vistrel/list.php?key=a%26b%20c%231%2F%C3%A9"}));
}

TEST(UpdateWindow, ReplyWithCommaIsStoredQuoted)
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
    EXPECT_EQ(stored, '"' + catalogue + "\"\r\n");
    EXPECT_EQ(cataloguefile::readItem(stored), catalogue);
    run.expectLoadedFromFile(2);
    EXPECT_EQ(run.main->channelButtons()[0]->Caption(), QStringLiteral("One, Two;Chile"));
}

TEST(UpdateWindow, FailedWriteIsNotSuccess)
{
    CatalogueServer server;
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), {}}, false);
    // A folder in the file's place: the write cannot succeed, even as root.
    ASSERT_TRUE(QDir(run.dir.path()).mkdir(cataloguefile::FileName));
    ASSERT_TRUE(run.update());
    EXPECT_EQ(run.finished, QList<bool>{false});
    EXPECT_EQ(run.form->statusText(), UpdateWindow::saveFailedText());
    EXPECT_TRUE(QFileInfo(run.dir.file(cataloguefile::FileName)).isDir());
    // The same disk would refuse the fallback's reply too.
    EXPECT_FALSE(server.contacted("/Vistrel/list.php"));
    // The main window still loads (and finds nothing it can read).
    run.expectLoadedFromFile(0);
}

TEST(UpdateWindow, FetchFailuresAreLoggedWithoutCredentials)
{
    struct Line {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static QList<Line> lines;
    static QMutex lock;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &c, const QString &m) {
        const QMutexLocker locked(&lock);
        lines.append({t, c.category, m});
    });
    CatalogueServer server({"--primary-mode", "error"});
    ASSERT_TRUE(server.running());
    auto withCredentials = [](const QString &base) { return base.left(7) + "viewer:s3cret@" + base.mid(7); };
    UpdateRun run({withCredentials(server.base()), withCredentials(refusedBase()), "k"}, true);
    const bool ended = run.update();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ended);

    QStringList warnings;
    for (const Line &l : lines) {
        EXPECT_FALSE(l.text.contains("s3cret")) << l.text.toStdString();
        if (l.category == "vistrel.update" && l.type == QtWarningMsg)
            warnings << l.text;
    }
    // One for each server, with its address and the reason.
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("http://***@127.0.0.1"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("/list.php?key=k"));
    EXPECT_TRUE(warnings[0].contains("HTTP status 500")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains("/Vistrel/list.php?key=k"));
    EXPECT_TRUE(warnings[1].contains("refused"));
}

TEST(UpdateWindow, AbortWhileWaitingEndsAtOnceAndWritesNothing)
{
    CatalogueServer server({"--primary-mode", "hang"});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), {}}, true);
    ASSERT_NE(run.open(), nullptr);
    // Real bounds: only the abort can end this wait early.
    run.form->fetch()->setConnectTimeout(20000);
    run.form->fetch()->setTransferTimeout(20000);

    // While the fetch waits, the animation must go on; then the window closes.
    auto shownFrames = [&] {
        int n = 0;
        for (QLabel *l : run.form->progressFrames())
            n += l->isHidden() ? 0 : 1;
        return n;
    };
    QElapsedTimer sinceContact, sinceAbort;
    int lastShown = 0, changesWhileWaiting = 0;
    QTimer watcher;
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
    ASSERT_TRUE(waitUntil([&] { return sinceAbort.isValid(); }, 10000));
    EXPECT_LT(sinceAbort.elapsed(), 1000);
    EXPECT_GE(changesWhileWaiting, 2);
    pump(300);
    EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    // Nothing was loaded: the main window still shows its design captions.
    EXPECT_EQ(run.main->channels().masterCount, 0);
    EXPECT_EQ(run.main->numberLabels()[0]->text(), QStringLiteral("0"));
    EXPECT_TRUE(run.finished.isEmpty());
    EXPECT_FALSE(server.contacted("/Vistrel/list.php"));
    EXPECT_EQ(run.form->statusText(), UpdateWindow::workingText());
    EXPECT_FALSE(run.form->hideTimer()->isActive());
}

TEST(UpdateWindow, DestroyedWhileWaitingDoesNotCrash)
{
    CatalogueServer server({"--primary-mode", "hang"});
    ASSERT_TRUE(server.running());
    UpdateRun run({server.base(), server.base(), {}}, true);
    ASSERT_NE(run.open(), nullptr);
    run.form->fetch()->setConnectTimeout(20000);
    run.form->fetch()->setTransferTimeout(20000);

    QElapsedTimer sinceDelete;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!sinceDelete.isValid() && server.contacted("/list.php")) {
            sinceDelete.start();
            delete run.main->updateWindow(); // the window keeps a guarded pointer
        }
    });
    watcher.start(20);
    ASSERT_TRUE(waitUntil([&] { return sinceDelete.isValid(); }, 10000));
    EXPECT_LT(sinceDelete.elapsed(), 1000);
    pump(200);
    EXPECT_EQ(run.dir.read(cataloguefile::FileName), OldFile);
    EXPECT_EQ(run.main->channels().masterCount, 0);
    EXPECT_EQ(run.main->numberLabels()[0]->text(), QStringLiteral("0"));
}
