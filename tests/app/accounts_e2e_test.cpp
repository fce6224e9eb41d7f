// Provider accounts end to end: the real application object, windows on the
// test display, a real player, and a mock panel on 127.0.0.1 that checks
// the user agent and counts open streams.
#include "accounts/accountdialog.h"
#include "app/application.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/mainwindow.h"
#include "app/statusline.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "platform/logging.h"
#include "playlists/playlistswindow.h"
#include "video/videosurface.h"
#include "localstreams.h"
#include "providerserver.h"
#include "platform/messagebox.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <QApplication>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const bool homeIsolated = isolateUserFolders();

// Every log line, as the program writes it (through the masking handler).
QMutex logLock;
QStringList logLines;
QtMessageHandler plainHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&logLock);
        logLines << message;
    }
    if (plainHandler)
        plainHandler(type, context, message);
}

class AccountsEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A private session bus: the desktop's player controls are read
        // for the password too, and no secret store answers on it.
        bus = new QProcess;
        bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (bus->waitForStarted(5000) && waitUntil([] { return bus->canReadLine(); }, 10000))
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus->readLine().trimmed());
        plainHandler = qInstallMessageHandler(capture);
        logging::installMaskingHandler();
        // Detail on: the player's "loading <address>" lines are written too.
        QLoggingCategory::setFilterRules(QStringLiteral("vistrel.*.debug=true"));
    }

    static void TearDownTestSuite()
    {
        bus->kill();
        bus->waitForFinished();
        delete bus;
    }

    // Everything the desktop's player controls say of the playing channel.
    static QString mprisMetadata()
    {
        QProcess p;
        p.start(QStringLiteral("playerctl"), {QStringLiteral("--player=vistrel"), QStringLiteral("metadata")});
        if (!p.waitForStarted(5000))
            return {};
        // The program answers the bus on this thread: the loop runs meanwhile.
        waitUntil([&] { return p.state() == QProcess::NotRunning; }, 10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    void SetUp() override
    {
        ASSERT_TRUE(homeIsolated);
        ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
        QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).clear();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vistrel/accounts"))
            .removeRecursively();
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/vistrel/secrets.conf"));
        dir.write(QStringLiteral("uninit.dll"), "\r\n");
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
        // A real picture behind every /live/ address: the test channel's
        // segments joined are one MPEG-TS stream.
        QByteArray ts;
        for (int i = 0; QFile::exists(streams.folder() + QStringLiteral("/a/seg%1.ts").arg(i, 3, 10, QLatin1Char('0'))); ++i) {
            QFile f(streams.folder() + QStringLiteral("/a/seg%1.ts").arg(i, 3, 10, QLatin1Char('0')));
            f.open(QIODevice::ReadOnly);
            ts += f.readAll();
        }
        server.setStreamBody(ts);
        server.setEndlessStreams(true);
        server.setRequirePlayerAgent(true);
    }

    std::unique_ptr<Application> start(const AppSettings &settings = {})
    {
        auto app = std::make_unique<Application>(settings, nullptr);
        app->start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
        return app;
    }

    // Waits for a status line text containing part, noting every text seen.
    bool waitForLine(MainWindow *f, const QString &part, int ms = 15000)
    {
        auto *status = f->findChild<StatusLine *>();
        return waitUntil([&] {
            if (!status)
                return false;
            const QString text = status->fullText();
            if (!text.isEmpty() && statusTexts.value(statusTexts.size() - 1) != text)
                statusTexts << text;
            return text.contains(part);
        }, ms);
    }

    void addFromTheMenu(MainWindow *f, const QString &server, const QString &user, const QString &password)
    {
        f->commands()->action(QLatin1String(commands::AddAccount))->trigger();
        AccountDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = f->findChild<AccountDialog *>()) && dialog->isVisible(); }));
        dialog->findChild<QLineEdit *>(QStringLiteral("server"))->setText(server);
        dialog->findChild<QLineEdit *>(QStringLiteral("user"))->setText(user);
        dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
        dialog->accept();
    }

    static QStringList captions(MainWindow *f)
    {
        QStringList out;
        for (int i = 0; i < f->channels().viewCount; ++i)
            out << QString::fromUtf8(f->channels().viewTable[size_t(i)].title);
        return out;
    }

    // Nothing the viewer or a log reader sees holds the password.
    void expectNoPassword(MainWindow *f)
    {
        const QString password = server.password();
        // Asked first: the program logs while it answers.
        const QString metadata = mprisMetadata();
        EXPECT_FALSE(metadata.contains(password)) << qPrintable(metadata);
        QMutexLocker lock(&logLock);
        EXPECT_FALSE(logLines.isEmpty());
        for (const QString &line : std::as_const(logLines))
            EXPECT_FALSE(line.contains(password)) << qPrintable(line);
        for (const QString &line : std::as_const(statusTexts))
            EXPECT_FALSE(line.contains(password)) << qPrintable(line);
        for (auto *label : f->findChildren<QLabel *>())
            EXPECT_FALSE(label->text().contains(password)) << qPrintable(label->text());
        if (auto *window = f->findChild<PlaylistsWindow *>()) {
            auto *list = window->findChild<QListWidget *>(QStringLiteral("sources"));
            for (int i = 0; list && i < list->count(); ++i)
                EXPECT_FALSE(list->item(i)->text().contains(password)) << qPrintable(list->item(i)->text());
        }
    }

    // Every file the program wrote (in its folders and extraRoots) that
    // holds the password, in whatever spelling, is the viewer's alone (mode
    // 0600). clean() says a text holds none; by default the program's own
    // masking finds nothing to mask.
    void expectPasswordOnlyInPrivateFiles(std::function<bool(const QString &)> clean = {}, const QStringList &extraRoots = {},
                                          int atLeast = 4)
    {
        if (!clean)
            clean = [](const QString &text) { return logging::masked(text) == text; };
        QStringList roots = extraRoots;
        for (const auto where : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation,
                                 QStandardPaths::GenericCacheLocation})
            roots << QStandardPaths::writableLocation(where) + QStringLiteral("/vistrel");
        int scanned = 0;
        for (const QString &root : std::as_const(roots)) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024)
                    continue;
                ++scanned;
                if (clean(QString::fromLatin1(file.readAll())))
                    continue;
                const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
                EXPECT_EQ(QFile::permissions(path) & others, QFile::Permissions()) << qPrintable(path);
            }
        }
        EXPECT_GE(scanned, atLeast);
    }

    static inline QProcess *bus = nullptr;
    LocalStreams streams{sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 6};
    WorkDir dir;
    MessageCatcher messages;
    ProviderServer server;
    QStringList statusTexts;
};

} // namespace

// Added from the panel's menu: the categories fill the selector, the guide's
// now/next the tips, a channel plays from its /live/ address with a player's
// agent (the panel refuses any other), the playlists window shows status and
// expiry, and a restart with the server down shows the kept channels.
TEST_F(AccountsEndToEnd, AddedFromTheMenuPlaysAndOutlivesTheServer)
{
    {
        auto app = start();
        MainWindow *f = app->mainWindow();
        addFromTheMenu(f, server.base() + QStringLiteral("/player_api.php?username=x"), server.user(), server.password());
        ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 20000)) << f->channels().viewCount;
        EXPECT_EQ(captions(f).first(), QStringLiteral("News 24;News"));
        EXPECT_GE(f->countrySelector()->findText(QStringLiteral("News")), 1);
        EXPECT_GE(f->countrySelector()->findText(QStringLiteral("Кино & Film")), 1);
        // One request for all streams, never one per channel.
        int streamLists = 0;
        for (const auto &r : server.requests)
            streamLists += r.value("action") == QLatin1String("get_live_streams");
        EXPECT_EQ(streamLists, 1);

        // The account's guide, fetched once with the account's agent.
        ASSERT_TRUE(waitUntil([&] { return f->channelButtons()[0]->toolTip().contains(QStringLiteral("Programme 2 on News 24")); },
                              20000))
            << qPrintable(f->channelButtons()[0]->toolTip());

        QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));
        const auto live = std::find_if(server.requests.cbegin(), server.requests.cend(),
                                       [](const auto &r) { return r.path.startsWith("/live/"); });
        ASSERT_NE(live, server.requests.cend());
        EXPECT_EQ(live->path, "/live/viewer/s3cret/1001.m3u8");
        EXPECT_TRUE(live->userAgent.contains("Vistrel")) << live->userAgent.constData();
        // The panel's API, guide and streams with the account's agent (logos
        // come from anywhere and are fetched as any other picture).
        for (const auto &r : server.requests) {
            if (!r.path.startsWith("/logos/")) {
                EXPECT_TRUE(r.userAgent.contains("Vistrel")) << r.path.constData() << " " << r.userAgent.constData();
            }
        }

        f->commands()->action(QLatin1String(commands::Playlists))->trigger();
        PlaylistsWindow *window = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (window = f->findChild<PlaylistsWindow *>()) && window->isVisible(); }));
        auto *list = window->findChild<QListWidget *>(QStringLiteral("sources"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return list->count() == 1 && !list->item(0)->text().contains(QStringLiteral("Refreshing")); }));
        const QString row = list->item(0)->text();
        EXPECT_TRUE(row.contains(QStringLiteral("Active"))) << qPrintable(row);
        EXPECT_TRUE(row.contains(QStringLiteral("expires 20"))) << qPrintable(row);
        EXPECT_TRUE(row.contains(QStringLiteral("of 2"))) << qPrintable(row);
        EXPECT_TRUE(row.contains(QStringLiteral("5 channels"))) << qPrintable(row);
        // The desktop's player controls are read too (below), and do name the channel.
        EXPECT_TRUE(mprisMetadata().contains(QStringLiteral("News 24")));
        expectNoPassword(f);
        expectPasswordOnlyInPrivateFiles();
    }
    // The password was kept (no secret store here: the private file).
    const QString secrets =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vistrel/secrets.conf");
    ASSERT_TRUE(QFile::exists(secrets));
    EXPECT_EQ(QFile::permissions(secrets) & 0x0077, QFileDevice::Permissions());
    QFile conf(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vistrel/vistrel.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_FALSE(conf.readAll().contains(server.password().toUtf8()));

    server.stop();
    auto app = start();
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 20000)) << f->channels().viewCount;
    EXPECT_EQ(captions(f).first(), QStringLiteral("News 24;News"));
    EXPECT_TRUE(waitForLine(f, QStringLiteral("the kept channels stay"))) << qPrintable(statusTexts.join('|'));
    expectNoPassword(f);
}

// Every spelling an address gives a password: raw, percent-encoded in
// either case (fully, or as a URL's path or query leaves it), '+' for space.
QStringList spellingsOf(const QString &password)
{
    const QByteArray full = QUrl::toPercentEncoding(password);
    QUrl path;
    path.setPath(QLatin1Char('/') + password);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("password"), password);
    QStringList out{password,
                    QString::fromLatin1(full),
                    QString::fromLatin1(full).toLower(),
                    QString::fromLatin1(QUrl::toPercentEncoding(password, " ")).replace(QLatin1Char(' '), QLatin1Char('+')),
                    path.path(QUrl::FullyEncoded).mid(1),
                    path.toString(QUrl::PrettyDecoded).mid(1),
                    query.query(QUrl::FullyEncoded).mid(9),
                    query.query(QUrl::PrettyDecoded).mid(9)};
    out.removeDuplicates();
    return out;
}

// A password with every character an address treats specially: the
// account plays, records, fails a guide fetch and shows its stream
// information with the player's own log on, and not one spelling of the
// password is in the output, on the screen or in a file others may read.
TEST_F(AccountsEndToEnd, APasswordOfSpecialCharactersIsNeverShownNorWritten)
{
    const QString password = QStringLiteral("p@ss: w/o%rd?#& x");
    server.setAccount(server.user(), password);
    server.setEndlessStreams(false);
    server.setGuideStatus(500);
    const QStringList spellings = spellingsOf(password);
    ASSERT_GE(spellings.size(), 4);
    auto clean = [&](const QString &text) {
        for (const QString &s : spellings) {
            if (text.contains(s, Qt::CaseInsensitive))
                return false;
        }
        return true;
    };
    QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).setValue(QStringLiteral("recording/folder"), dir.file(QStringLiteral("videos")));
    qputenv("VISTREL_MPV_LOG", "v");
    auto app = start();
    qunsetenv("VISTREL_MPV_LOG");
    MainWindow *f = app->mainWindow();
    addFromTheMenu(f, server.base(), server.user(), password);
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 20000)) << f->channels().viewCount;

    QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));
    const auto live = std::find_if(server.requests.cbegin(), server.requests.cend(),
                                   [](const auto &r) { return r.path.startsWith("/live/"); });
    ASSERT_NE(live, server.requests.cend());
    EXPECT_EQ(live->path, "/live/viewer/" + QUrl::toPercentEncoding(password) + "/1001.m3u8");

    // Stream information over the picture.
    f->commands()->action(QLatin1String(commands::StreamInfo))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !f->videoSurface()->infoText().isEmpty(); }, 5000));
    const QString info = f->videoSurface()->infoText();
    EXPECT_TRUE(info.contains(QStringLiteral("1001"))) << qPrintable(info);
    EXPECT_TRUE(clean(info)) << qPrintable(info);

    // Recorded: the segment is fetched under the address's own spelling.
    f->commands()->action(QLatin1String(commands::Record))->trigger();
    const QString videos = dir.file(QStringLiteral("videos"));
    ASSERT_TRUE(waitUntil([&] { return !QDir(videos).entryList({QStringLiteral("*.ts")}, QDir::Files).isEmpty(); }, 15000));
    const QString file = videos + QLatin1Char('/') + QDir(videos).entryList({QStringLiteral("*.ts")}, QDir::Files).first();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; }, 15000));

    // The guide fetch failed and said so.
    EXPECT_TRUE(waitUntil([&] {
        QMutexLocker lock(&logLock);
        return std::any_of(logLines.cbegin(), logLines.cend(), [](const QString &l) { return l.contains(QLatin1String("xmltv.php")); });
    }, 20000));

    const QString metadata = mprisMetadata();
    EXPECT_TRUE(clean(metadata)) << qPrintable(metadata);
    {
        QMutexLocker lock(&logLock);
        for (const QString &line : std::as_const(logLines))
            EXPECT_TRUE(clean(line)) << qPrintable(line);
    }
    auto *status = f->findChild<StatusLine *>();
    ASSERT_TRUE(status);
    statusTexts << status->fullText() << status->toolTip();
    for (const QString &line : std::as_const(statusTexts))
        EXPECT_TRUE(clean(line)) << qPrintable(line);
    for (QWidget *w : QApplication::allWidgets()) {
        EXPECT_TRUE(clean(w->toolTip())) << qPrintable(w->toolTip());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            EXPECT_TRUE(clean(label->text())) << qPrintable(label->text());
        }
    }
    for (const QString &m : messages.texts())
        EXPECT_TRUE(clean(m)) << qPrintable(m);

    f->commands()->action(QLatin1String(commands::Record))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !f->videoSurface()->recordingMark(); }, 10000));
    app.reset();
    // Every file written: a spelling of the password only in files of mode 0600.
    expectPasswordOnlyInPrivateFiles(clean, {dir.path()}, 6);
}

// The same account added again with a mistyped password: asked first, then
// refused by the panel, it never replaces the working one, whose channels
// play on.
TEST_F(AccountsEndToEnd, AddedAgainWithAWrongPasswordKeepsTheWorkingOne)
{
    auto app = start();
    MainWindow *f = app->mainWindow();
    addFromTheMenu(f, server.base(), server.user(), server.password());
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 20000)) << f->channels().viewCount;
    QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));

    QStringList asked;
    MessageBox::setQuestionHandler([&asked](const MessageBox::Message &m) {
        asked << m.text;
        return true;
    });
    addFromTheMenu(f, server.base(), server.user(), QStringLiteral("typo"));
    MessageBox::setQuestionHandler({});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QLatin1String("Replace"))) << qPrintable(asked.first());
    EXPECT_TRUE(waitForLine(f, QStringLiteral("not changed: Wrong user name or password"))) << qPrintable(statusTexts.join('|'));
    EXPECT_TRUE(f->videoSurface()->isShowingVideo());

    // Another channel of the account still opens with the working password.
    const QString first = f->videoSurface()->currentAddress();
    QTest::mouseClick(f->channelButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo() && f->videoSurface()->currentAddress() != first; }, 15000))
        << qPrintable(f->videoSurface()->currentAddress());
    EXPECT_TRUE(f->videoSurface()->currentAddress().contains(QStringLiteral("/live/viewer/s3cret/")));
}

// An account given on the command line that the panel says has expired
// (status "Expired", date passed): the line says so, the kept channels stay.
TEST_F(AccountsEndToEnd, ExpiredAccountSaysSoAndKeepsItsChannels)
{
    AppSettings settings;
    settings.accounts << server.base() + QStringLiteral("/?username=viewer&password=s3cret");
    {
        auto app = start(settings);
        ASSERT_TRUE(waitUntil([&] { return app->mainWindow()->channels().viewCount == 5; }, 20000));
    }
    server.setStatus(ProviderServer::Status::Expired);
    auto app = start();
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 20000)) << f->channels().viewCount;
    EXPECT_TRUE(waitForLine(f, QStringLiteral("Account expired on 2023-11-14"))) << qPrintable(statusTexts.join('|'));
    EXPECT_EQ(f->channels().viewCount, 5);
    expectNoPassword(f);
}

// With max_connections 1 nothing is prepared beside the shown channel, and
// changing channels never holds two streams open at once.
TEST_F(AccountsEndToEnd, OneConnectionAccountNeverOpensASecondStream)
{
    server.setMaxConnections(1);
    AppSettings settings;
    settings.accounts << server.base() + QStringLiteral("/get.php?username=viewer&password=s3cret&type=m3u_plus");
    auto app = start(settings);
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 20000));
    QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));
    QAction *next = f->commands()->action(QLatin1String(commands::NextChannel));
    for (int i = 0; i < 3; ++i) {
        QSignalSpy shown(f->videoSurface(), &VideoSurface::firstFrameShown);
        next->trigger();
        // Neighbours are asked for as the first picture shows: none is
        // prepared for this account.
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 15000));
        EXPECT_TRUE(f->videoSurface()->preparedAddresses().isEmpty())
            << qPrintable(f->videoSurface()->preparedAddresses().join('|'));
    }
    EXPECT_EQ(server.maxLiveConnections(), 1);
    EXPECT_EQ(server.refusedLiveConnections(), 0);
    expectNoPassword(f);
}
