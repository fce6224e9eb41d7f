// The programme guide end to end: a playlist and the gzip guide its header
// names, served over HTTP on 127.0.0.1; the real application object, windows
// and player under Xvfb; the guide kept in the real SQLite file across runs.
#include "applicationrun.h"
#include "app/application.h"
#include "app/mainwindow.h"
#include "guidefixtures.h"
#include "guide/guidestore.h"
#include "guide/guidewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "localhttpserver.h"
#include "localstreams.h"
#include "video/videosurface.h"
#include "testsupport.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeZone>
#include <QTreeView>
#include <gtest/gtest.h>

// Readable failures; found by gtest through the argument's namespace.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using guidefixtures::gzip;
using namespace testsupport;

namespace {

const QString HarbourId = QStringLiteral("harbour.news");
const QString FjordId = QStringLiteral("fjord.sport");

// A programme of the test guide, its times in UTC seconds.
struct Slot
{
    QString channel;
    qint64 start;
    qint64 stop;
    QString title;
};

QByteArray xmltvTime(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           " +0000";
}

const QByteArray GuideChannels = "<channel id=\"harbour.news\"><display-name>Harbour News</display-name></channel>\n"
                                 "<channel id=\"fjord.sport\"><display-name>Fjord Sport</display-name></channel>\n"
                                 "<channel id=\"aurora.docs\"><display-name>Aurora Docs</display-name></channel>\n";

QByteArray guideXml(const QList<Slot> &programmes, const QByteArray &channels = GuideChannels)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + channels;
    for (const Slot &s : programmes) {
        xml += "<programme start=\"" + xmltvTime(s.start) + "\" stop=\"" + xmltvTime(s.stop) + "\" channel=\"" +
               s.channel.toUtf8() + "\"><title>" + s.title.toUtf8() + "</title><desc>About " + s.title.toUtf8() +
               ".</desc></programme>\n";
    }
    return xml + "</tv>\n";
}

QString hm(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc).toString(QStringLiteral("HH:mm"));
}

void xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
    pump(50);
}

// The vistrel.guide warnings while the object lives.
class GuideLog
{
public:
    GuideLog()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&GuideLog::handler);
    }
    ~GuideLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type >= QtWarningMsg && qstrcmp(context.category, "vistrel.guide") == 0)
            s_lines << text;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class GuideEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
        dir.write(QStringLiteral("uninit.dll"), "\r\n");

        // Whole minutes around now: the running programme has 40 minutes left.
        const qint64 now = QDateTime::currentSecsSinceEpoch() / 60 * 60;
        running = now - 20 * 60;
        next = running + 3600;
        good = {
            {HarbourId, running - 3600, running, QStringLiteral("Dawn Bulletin")},
            {HarbourId, running, next, QStringLiteral("Morning Tide")},
            {HarbourId, next, next + 1800, QStringLiteral("Harbour Weather")},
            {FjordId, running - 1800, running + 1800, QStringLiteral("Cup Highlights")},
            {FjordId, running + 1800, running + 5400, QStringLiteral("Ski Jumping")},
        };
        server.serve("/guide.xml.gz", gzip(guideXml(good)));
        // By tvg-id (the name would not match), by name without its "HD",
        // and one the guide does not know.
        const QByteArray playlist = "#EXTM3U x-tvg-url=\"" + server.base().toUtf8() + "/guide.xml.gz\"\n"
                                    "#EXTINF:-1 tvg-id=\"harbour.news\",HN Live\n" + streams.url("a.mp4").toUtf8() + "\n"
                                    "#EXTINF:-1,Fjord Sport HD\n" + streams.url("b/index.m3u8").toUtf8() + "\n"
                                    "#EXTINF:-1 tvg-id=\"quiet.valley\",Quiet Valley\n" + streams.url("short.mp4").toUtf8() + "\n";
        server.serve("/list.m3u", playlist);
        settings.playlists = {server.base() + QStringLiteral("/list.m3u")};
    }

    MainWindow *start() { return applicationrun::start(app, settings, 3); }

    // What the page's tool tips should say while the good guide is stored.
    QStringList expectedTips() const
    {
        return {QStringLiteral("Now: Morning Tide (%1-%2)\nNext: Harbour Weather (%2)").arg(hm(running), hm(next)),
                QStringLiteral("Now: Cup Highlights (%1-%2)\nNext: Ski Jumping (%2)")
                    .arg(hm(running - 1800), hm(running + 1800)),
                QString()};
    }

    static QStringList tips(MainWindow *f)
    {
        QStringList out;
        for (int k = 0; k < 3; ++k)
            out << f->channelButtons()[k]->toolTip();
        return out;
    }

    int guideRequests() const
    {
        int n = 0;
        for (const auto &r : server.requests)
            n += r.path == "/guide.xml.gz";
        return n;
    }

    LocalStreams streams{sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 4};
    WorkDir dir;
    MessageCatcher messages;
    LocalHttpServer server;
    AppSettings settings;
    std::unique_ptr<Application> app;
    QList<Slot> good;
    qint64 running = 0;
    qint64 next = 0;
};

} // namespace

// First run: the playlist's guide is fetched and read; the buttons say what
// is on and the guide window opens on the playing channel. A later refresh
// that gets a broken guide keeps the stored one and says so once; a run
// with the server gone shows the stored guide at once.
TEST_F(GuideEndToEnd, PlaylistGuideShownKeptThroughABrokenRefreshAndAServerDown)
{
    {
        SCOPED_TRACE("first run");
        MainWindow *f = start();
        ASSERT_TRUE(waitUntil([&] { return tips(f) == expectedTips(); }, 15000)) << qPrintable(tips(f).join('|'));
        EXPECT_EQ(guideRequests(), 1);

        // Shift+G on the playing channel: its programmes from now, the running one
        // current and highlighted; the list of channels with a guide follows.
        QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 10000));
        f->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == f; }, 3000));
        xdotool({"key", "shift+g"});
        GuideWindow *window = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (window = f->findChild<GuideWindow *>()) && window->isVisible(); }, 3000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Over the main window, not at the screen's corner.
        EXPECT_TRUE(waitUntil([&] { return f->frameGeometry().contains(window->frameGeometry().center()); }, 3000))
            << window->frameGeometry().x() << "," << window->frameGeometry().y();
        EXPECT_EQ(window->guideId(), HarbourId);
        const QModelIndex current = window->programmeView()->currentIndex();
        const QStandardItemModel *model = window->programmeModel();
        const QModelIndex title = model->index(current.row(), GuideWindow::TitleColumn);
        EXPECT_EQ(title.data().toString(), QStringLiteral("Morning Tide"));
        EXPECT_TRUE(title.data(Qt::FontRole).value<QFont>().bold());
        EXPECT_TRUE(title.data(Qt::BackgroundRole).isValid());
        EXPECT_EQ(model->index(current.row(), GuideWindow::TimeColumn).data().toString(),
                  hm(running) + QLatin1Char('-') + hm(next));
        auto listed = [&] {
            QStringList out;
            for (int i = 0; i < window->channelList()->count(); ++i)
                out << window->channelList()->item(i)->text();
            return out;
        };
        ASSERT_TRUE(waitUntil([&] { return listed().size() == 2; }, 5000)) << qPrintable(listed().join('|'));
        EXPECT_EQ(listed(), (QStringList{"HN Live", "Fjord Sport HD"}));
        EXPECT_EQ(window->channelList()->currentRow(), 0);
        // Another channel from the list.
        window->channelList()->setCurrentRow(1);
        EXPECT_EQ(window->guideId(), FjordId);
        EXPECT_EQ(model->index(window->programmeView()->currentIndex().row(), GuideWindow::TitleColumn).data().toString(),
                  QStringLiteral("Cup Highlights"));

        // A guide file added from the menu while the window is open: the
        // channel it knows joins the list and gets its tip; removed, both go.
        const QString valley = dir.file(QStringLiteral("valley.xml"));
        dir.write(QStringLiteral("valley.xml"),
                  guideXml({{QStringLiteral("quiet.valley"), running, next, QStringLiteral("Valley Walk")}},
                           "<channel id=\"quiet.valley\"><display-name>Valley</display-name></channel>\n"));
        emit f->addGuideRequested(valley);
        ASSERT_TRUE(waitUntil([&] { return listed().size() == 3; }, 10000)) << qPrintable(listed().join('|'));
        EXPECT_EQ(listed().last(), QStringLiteral("Quiet Valley"));
        EXPECT_EQ(tips(f).last(), QStringLiteral("Now: Valley Walk (%1-%2)").arg(hm(running), hm(next)));
        EXPECT_EQ(window->guideId(), FjordId);
        emit f->removeGuideRequested(valley);
        ASSERT_TRUE(waitUntil([&] { return listed().size() == 2; }, 10000)) << qPrintable(listed().join('|'));
        EXPECT_EQ(tips(f), expectedTips());
        app.reset();
    }

    // Half a day on: the guide is due again, and the server now sends one
    // that breaks off inside the gzip stream. What arrived of it before the
    // break (other titles for the same channels) must not replace anything.
    // Its size makes the reading outlast the playlist's refresh, whose end
    // would clear the status line.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aging"));
        db.setDatabaseName(GuideStore::defaultPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE sources SET fetched_at = fetched_at - 13 * 3600")));
        EXPECT_EQ(q.numRowsAffected(), 1);
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("aging"));
    QList<Slot> broken;
    for (int i = 0; i < 20000; ++i) {
        const qint64 start = running - 3600 + i * 600;
        broken.append({i % 2 ? FjordId : HarbourId, start, start + 600, QStringLiteral("Broken %1").arg(i)});
    }
    const QByteArray brokenGzip = gzip(guideXml(broken));
    server.serve("/guide.xml.gz", brokenGzip.left(brokenGzip.size() * 3 / 5));
    {
        SCOPED_TRACE("broken refresh");
        GuideLog log;
        MainWindow *f = start();
        EXPECT_EQ(tips(f), expectedTips());
        QLabel *status = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            status = f->findChild<QLabel *>(QStringLiteral("statusLine"));
            return guideRequests() == 2 && status && status->isVisible() && status->toolTip().startsWith("Guide ");
        }, 15000)) << guideRequests() << qPrintable(status ? status->toolTip() : QString());
        EXPECT_TRUE(status->toolTip().contains("could not be refreshed")) << qPrintable(status->toolTip());
        EXPECT_TRUE(status->toolTip().endsWith("the previous guide stays.")) << qPrintable(status->toolTip());
        EXPECT_EQ(log.lines().size(), 1) << qPrintable(log.lines().join('|'));
        f->refreshGuideTips();
        EXPECT_EQ(tips(f), expectedTips());
        app.reset();
    }

    // The server gone: the stored guide at once, before anything is fetched.
    server.stop();
    {
        SCOPED_TRACE("server down");
        MainWindow *f = start();
        EXPECT_EQ(tips(f), expectedTips());
        app.reset();
    }

    // The stored guide is the first one, whole.
    GuideStore store;
    for (const QString &channel : {HarbourId, FjordId}) {
        QStringList stored, expected;
        for (const auto &p : store.programmes(channel, running - 86400, running + 86400))
            stored << p.title;
        for (const Slot &s : std::as_const(good))
            if (s.channel == channel)
                expected << s.title;
        EXPECT_EQ(stored, expected) << qPrintable(channel);
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << qPrintable(messages.texts().join('|'));
}

// A catalogue server answering a playlist whose header names a guide: the
// guide is fetched and stored as for any playlist, and the buttons' tips
// say what is on.
TEST_F(GuideEndToEnd, CatalogueServersPlaylistBringsItsGuide)
{
    // Nothing of the other tests: no remembered playlist, an empty store.
    settings.playlists.clear();
    QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).remove(QStringLiteral("playlists"));
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(GuideStore::defaultPath() + QLatin1String(suffix));
    settings.primary = server.base();
    const QByteArray playlist = "#EXTM3U url-tvg=\"" + server.base().toUtf8() + "/guide.xml.gz\"\n"
                                "#EXTINF:-1 tvg-id=\"harbour.news\",HN Live\n" + streams.url("a.mp4").toUtf8() + "\n"
                                "#EXTINF:-1,Fjord Sport HD\n" + streams.url("b/index.m3u8").toUtf8() + "\n";
    server.serve("/list.php?key=", playlist);
    app = std::make_unique<Application>(settings, nullptr);
    app->start();
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 2; }, 15000)) << f->channels().viewCount;
    ASSERT_TRUE(waitUntil([&] { return guideRequests() == 1; }, 15000));
    ASSERT_TRUE(waitUntil([&] {
        f->refreshGuideTips();
        return tips(f).mid(0, 2) == expectedTips().mid(0, 2);
    }, 15000)) << qPrintable(tips(f).join('|'));
    app.reset();
    GuideStore store;
    EXPECT_FALSE(store.programmes(HarbourId, running - 86400, running + 86400).isEmpty());
}
