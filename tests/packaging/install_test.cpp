// The installed layout, and the installed program started from a folder that
// is not its working folder: window shown, catalogue fetched into the
// per-user working folder, no file error, clean exit on close.

#include "testsupport.h"
#include "xwindowfinder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using testsupport::waitUntil;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one; where that difference matters the test checks existence separately.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One installation for the whole suite: installing is the slow part.
class InstallTest : public ::testing::Test
{
protected:
    // Installs the build tree into a fresh temporary prefix once for the whole suite, waiting up
    // to 60 s. The merged output is kept so every test can print it if installation failed.
    // Success needs both a normal exit and exit code 0.
    static void SetUpTestSuite()
    {
        // The temporary folder owns the whole installed tree, so deleting it in TearDownTestSuite
        // removes the prefix and everything under it.
        s_root = new QTemporaryDir;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(VISTREL_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(VISTREL_BINARY_DIR), QStringLiteral("--prefix"),
                       prefix()});
        install.waitForFinished(60000);
        // Kept on the heap so the log outlives this function and SetUp can print it in every test.
        s_installLog = new QByteArray(install.readAll());
        s_installed = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        delete s_installLog;
    }
    // A failed install stops each test at once and shows the install log, instead of a run of file
    // checks that all fail.
    void SetUp() override { ASSERT_TRUE(s_installed) << s_installLog->constData(); }

    // The prefix is a subfolder of the temporary folder. installed() joins a relative path with
    // '/', so "bin/vistrel" becomes "<tmp>/prefix/bin/vistrel".
    static QString prefix() { return s_root->filePath(QStringLiteral("prefix")); }
    static QString installed(const QString &rel) { return prefix() + QLatin1Char('/') + rel; }

    static QTemporaryDir *s_root;
    static QByteArray *s_installLog;
    static bool s_installed;
};

// Filled by SetUpTestSuite before any test runs and freed by TearDownTestSuite.
QTemporaryDir *InstallTest::s_root = nullptr;
QByteArray *InstallTest::s_installLog = nullptr;
bool InstallTest::s_installed = false;

TEST_F(InstallTest, LaysOutProgramFolderAssetsDesktopEntryAndIcons)
{
    struct Case
    {
        const char *path;
        bool executable;
    };
    // Each entry is a path under the prefix and whether it must carry execute permission. Data
    // files must not be executable, so the flag is compared both ways.
    static const Case cases[] = {
        {"bin/vistrel", true},
        {"lib/vistrel/vistrel", true},
        {"lib/vistrel/vistrel-launch", true},
        {"lib/vistrel/v.swf", false},
        {"lib/vistrel/progress_bar.gif", false},
        {"share/vistrel/progress_bar.gif", false},
        {"share/applications/vistrel.desktop", false},
        {"share/icons/hicolor/48x48/apps/vistrel.png", false},
        {"share/icons/hicolor/128x128/apps/vistrel.png", false},
        {"share/icons/hicolor/256x256/apps/vistrel.png", false},
        {"share/icons/hicolor/scalable/apps/vistrel.svg", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QFileInfo info(installed(QString::fromLatin1(c.path)));
        // isFile fails for a missing path and for a folder of that name.
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.isExecutable(), c.executable);
    }
    const QString src = QStringLiteral(VISTREL_SOURCE_DIR);
    // Compares byte for byte with the source assets. Both sides reading empty would also match,
    // but the isFile checks above already catch a missing installed copy.
    EXPECT_EQ(readAll(installed(QStringLiteral("lib/vistrel/v.swf"))), readAll(src + QStringLiteral("/assets/v.swf")));
    EXPECT_EQ(readAll(installed(QStringLiteral("lib/vistrel/progress_bar.gif"))),
              readAll(src + QStringLiteral("/assets/progress_bar.gif")));

    const QByteArray desktop = readAll(installed(QStringLiteral("share/applications/vistrel.desktop")));
    for (const char *line : {"[Desktop Entry]", "Type=Application", "Name=Vistrel", "Exec=vistrel", "Icon=vistrel",
                             "Terminal=false", "Categories=AudioVideo;Video;TV;Player;"}) {
        SCOPED_TRACE(line);
        // Splitting on '\n' requires each key to be an exact whole line, so "Name=Vistrel Player"
        // would not satisfy "Name=Vistrel".
        EXPECT_TRUE(desktop.split('\n').contains(QByteArray(line)));
    }
    // Only checks that a Comment key starts some line after the first; its value is not checked.
    EXPECT_TRUE(desktop.contains("\nComment="));
}

// The command on PATH must reach the program however it is called: directly,
// through a link elsewhere (as ~/bin often holds), or via the launcher.
TEST_F(InstallTest, EveryEntryPointReachesTheProgram)
{
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("vistrel"));
    // The link lives in a separate temporary folder that is also the working folder, so the
    // program cannot rely on its own folder being the current one.
    ASSERT_TRUE(QFile::link(installed(QStringLiteral("bin/vistrel")), link));
    for (const QString &entry : {installed(QStringLiteral("bin/vistrel")), link,
                                 installed(QStringLiteral("lib/vistrel/vistrel-launch"))}) {
        SCOPED_TRACE(entry.toStdString());
        QProcess p;
        p.setWorkingDirectory(elsewhere.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Per-user data goes into the temporary folder, and VISTREL_BIN is taken out so an
        // inherited value cannot steer any of the entry points.
        env.insert(QStringLiteral("XDG_DATA_HOME"), elsewhere.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("VISTREL_BIN"));
        p.setProcessEnvironment(env);
        // Each entry point must exit within 10 s with code 0 and print something containing "1.0".
        p.start(entry, {QStringLiteral("--version")});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_TRUE(p.readAllStandardOutput().contains("1.0"));
    }
}

TEST_F(InstallTest, InstalledProgramFetchesIntoPerUserFolderAndClosesCleanly)
{
    XWindowFinder x;
    // Needs a running X display. Without one the test fails rather than being skipped.
    ASSERT_TRUE(x.isOpen()) << "needs DISPLAY";

    QTemporaryDir run;
    const QString elsewhere = run.filePath(QStringLiteral("elsewhere"));
    const QString dataHome = run.filePath(QStringLiteral("data"));
    const QString work = dataHome + QStringLiteral("/vistrel");
    ASSERT_TRUE(QDir().mkpath(elsewhere));

    // Served verbatim by the script. The test only compares these bytes against what the program
    // saves.
    const QByteArray served = "Harbour News;Norway`http://127.0.0.1:9/news.mp4``}"
                              "Fjord Sport;Norway`http://127.0.0.1:9/sport.mp4``1}"
                              "Andes Uno;Chile`http://127.0.0.1:9/uno.m3u8``";
    const QString catalogue = run.filePath(QStringLiteral("catalogue.txt"));
    {
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(served);
    }

    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral("python3"),
                 {QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/scripts/catalogue_server.py"),
                  QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--catalogue"), catalogue});
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }, 10000));
    const QByteArray portLine = server.readLine().trimmed();
    ASSERT_TRUE(portLine.startsWith("PORT="));
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(portLine.mid(5));

    QProcess app;
    app.setWorkingDirectory(elsewhere);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("HOME"), run.filePath(QStringLiteral("home")));
    // Removed so settings from the calling shell cannot override the addresses and key given on
    // the command line.
    for (const char *name : {"VISTREL_BIN", "VISTREL_PRIMARY", "VISTREL_FALLBACK", "VISTREL_KEY"})
        env.remove(QString::fromLatin1(name));
    app.setProcessEnvironment(env);
    app.start(installed(QStringLiteral("bin/vistrel")),
              {QStringLiteral("--primary"), base, QStringLiteral("--fallback"), base, QStringLiteral("--key"),
               QStringLiteral("TEST")});
    ASSERT_TRUE(app.waitForStarted(5000));
    // Launcher and wrapper exec, so the program keeps this process id.
    const qint64 pid = app.processId();
    // Runs on every way out of the test, including a failing ASSERT, so neither the program nor
    // the server outlives it.
    const auto stop = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
        server.kill();
        server.waitForFinished(5000);
    });

    std::vector<unsigned long> mainWindows;
    // Polls for up to 15 s for a window titled "Vistrel" owned by this pid. Assigning inside the
    // lambda keeps the last result. Standard error is printed on timeout.
    ASSERT_TRUE(waitUntil([&] { return !(mainWindows = x.find(pid, QStringLiteral("Vistrel"))).empty(); }, 15000))
        << app.readAllStandardError().constData();

    // The update window fetches two seconds in and writes the catalogue with
    // a line end.
    const QString saved = work + QStringLiteral("/uninit.dll");
    // The saved file must equal the served bytes plus "\r\n". The file is polled because it
    // appears only after the fetch.
    EXPECT_TRUE(waitUntil([&] { return readAll(saved) == served + "\r\n"; }, 15000)) << readAll(saved).constData();
    EXPECT_EQ(readAll(work + QStringLiteral("/progress_bar.gif")),
              readAll(QStringLiteral(VISTREL_SOURCE_DIR) + QStringLiteral("/assets/progress_bar.gif")));
    // Nothing may be written relative to the working folder, hidden files included.
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/uninit.dll")));
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // No window titled "File Error" may belong to the program.
    EXPECT_TRUE(x.find(pid, QStringLiteral("File Error")).empty());

    // Looked up again, since windows may have changed since the first find. Exactly one main
    // window makes sure the close request reaches the right one.
    mainWindows = x.find(pid, QStringLiteral("Vistrel"));
    ASSERT_EQ(mainWindows.size(), 1u);
    x.requestClose(mainWindows.front());
    // The program must end on its own within 5 s of the close request, with a normal exit and code
    // 0.
    ASSERT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    // Closing saves the catalogue again; it must still be whole.
    EXPECT_EQ(readAll(saved), served + "\r\n");
}

// A new user starts the installed program from the menu with no server
// configured: an empty catalogue is there from the start, so neither the
// broken-install message nor, at closing, the missing-file message comes.
TEST_F(InstallTest, FirstStartWithoutServerShowsNoMessage)
{
    XWindowFinder x;
    ASSERT_TRUE(x.isOpen()) << "needs DISPLAY";

    QTemporaryDir run;
    const QString dataHome = run.filePath(QStringLiteral("data"));
    const QString saved = dataHome + QStringLiteral("/vistrel/uninit.dll");
    QProcess app;
    app.setWorkingDirectory(run.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("HOME"), run.filePath(QStringLiteral("home")));
    // Keeps runtime files inside the temporary folder, like the data and home folders.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.path());
    for (const char *name : {"VISTREL_BIN", "VISTREL_PRIMARY", "VISTREL_FALLBACK", "VISTREL_KEY"})
        env.remove(QString::fromLatin1(name));
    app.setProcessEnvironment(env);
    // Started with no arguments, so no server address is given.
    app.start(installed(QStringLiteral("bin/vistrel")), {});
    ASSERT_TRUE(app.waitForStarted(5000));
    const qint64 pid = app.processId();
    const auto stop = qScopeGuard([&] {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    });

    // Message boxes carry the program's name as their title, like the main
    // window; the splash is left out by the finder.
    ASSERT_TRUE(waitUntil([&] { return !x.find(pid, QStringLiteral("Vistrel")).empty(); }, 15000))
        << app.readAllStandardError().constData();
    // Checked as soon as the window is up: the catalogue file already holds just a line end.
    EXPECT_EQ(readAll(saved), "\r\n");
    // No catalogue server: no update window (it would only fail), the
    // file is listed with the window.
    testsupport::pump(4000);
    // After 4 s of event pumping, no update window may have appeared.
    EXPECT_TRUE(x.find(pid, QStringLiteral("Updating Vistrel")).empty());
    const std::vector<unsigned long> windows = x.find(pid, QStringLiteral("Vistrel"));
    ASSERT_EQ(windows.size(), 1u);

    // A message at closing would hold the program open.
    x.requestClose(windows.front());
    ASSERT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    // Needed because readAll cannot tell a removed file from an empty one.
    EXPECT_TRUE(QFileInfo::exists(saved));
}

} // namespace
