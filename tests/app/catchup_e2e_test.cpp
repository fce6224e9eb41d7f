// Catch-up end to end: a playlist with three channels, each declaring its
// archive in a different way, a guide, and a local archive server that
// checks every address it is asked for and answers with a stream of its
// own colour; the real application object, windows and player under Xvfb.
#include "applicationrun.h"
#include "app/application.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/lastchannel.h"
#include "app/mainwindow.h"
#include "app/statusline.h"
#include "guide/gridwindow.h"
#include "guide/guidewindow.h"
#include "localhttpserver.h"
#include "localstreams.h"
#include "pixelprobe.h"
#include "testsupport.h"
#include "video/videosurface.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QTest>
#include <QTimeZone>
#include <QTreeView>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testsupport;
using applicationrun::run;

namespace {

const bool homeIsolated = isolateUserFolders();

QByteArray xmltvTime(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
           + " +0000";
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An MPEG-TS copy of a test channel, as archives serve them.
QByteArray asTransportStream(const QString &mp4)
{
    const QString ts = mp4 + QStringLiteral(".ts");
    QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                                 QStringLiteral("-y"), QStringLiteral("-i"), mp4, QStringLiteral("-c"),
                                                 QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("mpegts"), ts});
    return readFile(ts);
}

// The colour filling most of the picture: an archive's, or "none" for the
// live channel's test pattern.
QString colourOnScreen(MainWindow *f)
{
    return dominantColour(grabScreenArea(f->videoSurface()));
}

class CatchupEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        live = new LocalStreams(sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 10);
        colours = new LocalStreams(sourceDir() + QStringLiteral("/scripts/make_colour_channels.sh"), 40);
    }
    static void TearDownTestSuite()
    {
        delete live;
        delete colours;
        live = colours = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(homeIsolated);
        // Each case from nothing: no playlists, guides or channels of the last.
        QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).clear();
        for (auto where : {QStandardPaths::GenericDataLocation, QStandardPaths::GenericCacheLocation})
            QDir(QStandardPaths::writableLocation(where) + QStringLiteral("/vistrel")).removeRecursively();
        ASSERT_TRUE(live->isReady()) << qPrintable(live->error());
        ASSERT_TRUE(colours->isReady()) << qPrintable(colours->error());
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
        dir.write(QStringLiteral("uninit.dll"), "\r\n");
        QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).setValue(QStringLiteral("player/resumeLastChannel"), false);

        // Live television: the test pattern, endless, on every channel.
        QByteArray pattern;
        for (int i = 0; QFile::exists(live->folder() + QStringLiteral("/a/seg%1.ts").arg(i, 3, 10, QLatin1Char('0'))); ++i)
            pattern += readFile(live->folder() + QStringLiteral("/a/seg%1.ts").arg(i, 3, 10, QLatin1Char('0')));
        for (const char *path : {"/shift/live.ts", "/fs/CH/index.m3u8", "/def/live.ts", "/real/live.ts"})
            server.serveEndless(path, {}, pattern);
        // The archives: one colour each.
        server.serve("/archive/red.ts", asTransportStream(colours->folder() + QStringLiteral("/red.mp4")));
        server.serve("/archive/green.ts", asTransportStream(colours->folder() + QStringLiteral("/green.mp4")));
        server.serve("/archive/blue.ts", asTransportStream(colours->folder() + QStringLiteral("/blue.mp4")));
        server.serve("/archive/green.m3u8", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:40\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                            "#EXTINF:40.0,\n/archive/green.ts\n#EXT-X-ENDLIST\n");

        // Whole minutes: a film that ended half an hour ago, the news
        // running now, and an older show the archive lost.
        const qint64 now = QDateTime::currentSecsSinceEpoch() / 60 * 60;
        film = {now - 5400, now - 1800};
        news = {now - 1800, now + 1800};
        lost = {now - 9000, now - 5400};
        QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        for (const char *id : {"shift.tv", "fs.tv", "def.tv", "real.tv"}) {
            guide += QByteArray("<channel id=\"") + id + "\"><display-name>" + id + "</display-name></channel>\n";
            auto programme = [&](const Slot &s, const char *title) {
                guide += "<programme start=\"" + xmltvTime(s.start) + "\" stop=\"" + xmltvTime(s.stop) + "\" channel=\"" + id
                         + "\"><title>" + title + "</title></programme>\n";
            };
            programme(lost, "Lost Show");
            programme(film, "Earlier Film");
            programme(news, "Running News");
            programme({news.stop, news.stop + 3600}, "Later Talk");
        }
        guide += "</tv>\n";
        dir.write(QStringLiteral("guide.xml"), guide);

        const QByteArray base = server.base().toUtf8();
        const QByteArray playlist =
            "#EXTM3U catchup-days=\"3\"\n"
            "#EXTINF:-1 tvg-id=\"shift.tv\" catchup=\"shift\",Shift One\n" + base + "/shift/live.ts\n"
            "#EXTINF:-1 tvg-id=\"fs.tv\" catchup=\"flussonic\",Flussonic Two\n" + base + "/fs/CH/index.m3u8\n"
            "#EXTINF:-1 tvg-id=\"def.tv\" catchup=\"default\" catchup-days=\"1\" catchup-source=\"" + base
            + "/dated/{Y}-{m}-{d}/{H}{M}{S}.ts?d={duration}&stop=${end}\",Dated Three\n" + base + "/def/live.ts\n";
        dir.write(QStringLiteral("list.m3u"), playlist);
        // As real lists write it: a kind, a source with dated placeholders
        // in UTC, and no days at all (the preference's three).
        dir.write(QStringLiteral("real.m3u"), "#EXTM3U\n#EXTINF:-1 tvg-id=\"real.tv\" catchup=\"append\" catchup-source=\""
                                                  "?from=${(b)yyyyMMddHHmmss|UTC}&to=${(e)yyyyMMddHHmmss|UTC}&at=${start:yyyy-MM-dd}\",Real Four\n"
                                                  + base + "/real/live.ts\n");
        settings.playlists = {dir.file(QStringLiteral("list.m3u")), dir.file(QStringLiteral("real.m3u"))};
        settings.guides = {dir.file(QStringLiteral("guide.xml"))};

        // Each archive address is checked in full before it is served.
        server.setRoute([this](const QByteArray &path) { return route(path); });
    }

    struct Slot
    {
        qint64 start = 0;
        qint64 stop = 0;
    };

    static bool nearNow(qint64 t) { return qAbs(t - QDateTime::currentSecsSinceEpoch()) <= 60; }

    QByteArray route(const QByteArray &asked)
    {
        const QUrl url(QString::fromUtf8(asked));
        const QUrlQuery query(url);
        if (url.path() == u"/shift/live.ts" && query.hasQueryItem(QStringLiteral("utc"))) {
            // Shift: the live address with utc (the start) and lutc (now).
            const qint64 utc = query.queryItemValue(QStringLiteral("utc")).toLongLong();
            const bool ok = utc >= film.start && utc < film.stop && nearNow(query.queryItemValue(QStringLiteral("lutc")).toLongLong());
            archiveStarts << utc;
            return ok ? "/archive/red.ts" : QByteArray();
        }
        static const QRegularExpression relative(QStringLiteral(R"(^/fs/CH/timeshift_rel-(\d+)\.m3u8$)"));
        if (const auto m = relative.match(url.path()); m.hasMatch()) {
            // Flussonic: seconds from the start to now.
            const qint64 offset = m.captured(1).toLongLong();
            archiveStarts << QDateTime::currentSecsSinceEpoch() - offset;
            return nearNow(film.start + offset) ? "/archive/green.m3u8" : QByteArray();
        }
        if (url.path() == u"/real/live.ts" && query.hasQueryItem(QStringLiteral("from"))) {
            const auto utc = [&](const char *key) {
                const QDateTime t = QDateTime::fromString(query.queryItemValue(QString::fromLatin1(key)), QStringLiteral("yyyyMMddHHmmss"));
                return t.isValid() ? QDateTime(t.date(), t.time(), QTimeZone::utc()).toSecsSinceEpoch() : -1;
            };
            archiveStarts << utc("from");
            const bool ok = utc("from") == film.start && utc("to") == film.stop
                            && query.queryItemValue(QStringLiteral("at")) == QDateTime::fromSecsSinceEpoch(film.start).toString(QStringLiteral("yyyy-MM-dd"));
            return ok ? "/archive/green.ts" : QByteArray();
        }
        if (url.path().startsWith(u"/dated/")) {
            // Dated: the start's local date and time in the path, the length and the end in the query.
            const QDateTime start = QDateTime::fromString(url.path().mid(7), QStringLiteral("yyyy-MM-dd/HHmmss'.ts'"));
            archiveStarts << (start.isValid() ? start.toSecsSinceEpoch() : -1);
            const bool ok = start.isValid() && start.toSecsSinceEpoch() == film.start
                            && query.queryItemValue(QStringLiteral("d")) == QString::number(film.stop - film.start)
                            && query.queryItemValue(QStringLiteral("stop")) == QString::number(film.stop);
            return ok ? "/archive/blue.ts" : QByteArray(); // the lost show: 404
        }
        return asked;
    }

    MainWindow *start() { return applicationrun::start(app, settings, 4); }

    static QByteArray addressOf(MainWindow *f, int row) { return f->channelModel()->channel(row).address; }

    static GuideWindow *guideWindow()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *g = qobject_cast<GuideWindow *>(w))
                return g;
        }
        return nullptr;
    }

    // The guide window's row of a title, going back a day at a time.
    static int rowOf(GuideWindow *g, const QString &title)
    {
        for (int tries = 0; tries < 3; ++tries) {
            for (int r = 0; r < g->programmeModel()->rowCount(); ++r) {
                if (g->programmeModel()->index(r, GuideWindow::TitleColumn).data().toString() == title)
                    return r;
            }
            g->earlierButton()->click();
        }
        return -1;
    }

    // Plays channel row live, opens its guide, and presses Enter on title.
    void enterOnProgramme(MainWindow *f, int row, const QString &title)
    {
        f->playAddress(addressOf(f, row));
        ASSERT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 15000));
        run(f, commands::Guide);
        GuideWindow *g = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (g = guideWindow()) && g->isVisible() && !g->guideId().isEmpty(); }, 15000));
        const int r = rowOf(g, title);
        ASSERT_GE(r, 0) << qPrintable(title);
        const QModelIndex time = g->programmeModel()->index(r, GuideWindow::TimeColumn);
        EXPECT_FALSE(time.data(Qt::DecorationRole).isNull()) << "a programme in the archive has the clock";
        EXPECT_TRUE(time.data(Qt::AccessibleTextRole).toString().endsWith(QLatin1String("in the archive")));
        g->programmeView()->setCurrentIndex(time);
        g->programmeView()->setFocus();
        QTest::keyClick(g->programmeView(), Qt::Key_Return);
        g->close();
    }

    static inline LocalStreams *live = nullptr;
    static inline LocalStreams *colours = nullptr;
    WorkDir dir;
    MessageCatcher messages;
    LocalHttpServer server;
    AppSettings settings;
    std::unique_ptr<Application> app;
    Slot film, news, lost;
    QList<qint64> archiveStarts;
};

} // namespace

// Each kind's address is built as its server expects and its archive plays;
// the guide marks what the archive holds and no more; a seek asks again from
// the new place; Live and Backspace return to the live channel.
TEST_F(CatchupEndToEnd, ThreeKindsPlaySeekAndReturnToLive)
{
    MainWindow *f = start();
    VideoSurface *video = f->videoSurface();

    {
        SCOPED_TRACE("shift");
        enterOnProgramme(f, 0, QStringLiteral("Earlier Film"));
        ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == u"red"; }, 15000)) << qPrintable(colourOnScreen(f));
        ASSERT_EQ(archiveStarts.size(), 1);
        EXPECT_EQ(archiveStarts.last(), film.start);
        EXPECT_TRUE(video->positionText().startsWith(u"Archive · ")) << qPrintable(video->positionText());
        EXPECT_TRUE(video->positionText().contains(u"Earlier Film"));
        EXPECT_EQ(f->currentAddress(), addressOf(f, 0)) << "the channel stays current";

        // The archive's stream cannot seek: the server is asked again from
        // ten seconds on.
        run(f, commands::SeekForward);
        ASSERT_TRUE(waitUntil([&] { return archiveStarts.size() == 2; }, 10000));
        EXPECT_GE(archiveStarts.last(), film.start + 10);
        EXPECT_LE(archiveStarts.last(), film.start + 40);
        ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && colourOnScreen(f) == u"red"; }, 15000));

        run(f, commands::Live);
        ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && colourOnScreen(f) == u"none"; }, 15000));
        EXPECT_EQ(video->currentAddress(), QString::fromUtf8(addressOf(f, 0)));
        EXPECT_TRUE(video->positionText().isEmpty());
    }
    {
        SCOPED_TRACE("flussonic");
        enterOnProgramme(f, 1, QStringLiteral("Earlier Film"));
        ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == u"green"; }, 15000)) << qPrintable(colourOnScreen(f));
        EXPECT_TRUE(qAbs(archiveStarts.last() - film.start) <= 60);
        // Backspace from the archive is live television, not the channel before.
        f->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == f; }, 5000));
        f->setFocus(); // not the country list, which takes keys as it is typed into
        QTest::keyClick(f, Qt::Key_Backspace);
        ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && colourOnScreen(f) == u"none"; }, 15000));
        EXPECT_EQ(f->currentAddress(), addressOf(f, 1));
    }
    {
        SCOPED_TRACE("default with date parts");
        enterOnProgramme(f, 2, QStringLiteral("Earlier Film"));
        ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == u"blue"; }, 15000)) << qPrintable(colourOnScreen(f));
        EXPECT_EQ(archiveStarts.last(), film.start);
        // Another channel: the archive is over.
        f->playAddress(addressOf(f, 0));
        ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && colourOnScreen(f) == u"none"; }, 15000));
        // The archive's line is gone. (The test server sends the live
        // channel faster than real time, so the pause buffer may show how
        // far behind the newest byte the picture is.)
        EXPECT_FALSE(video->positionText().contains(QLatin1String("Archive"))) << qPrintable(video->positionText());
    }

    {
        SCOPED_TRACE("dated placeholders, no days declared");
        enterOnProgramme(f, 3, QStringLiteral("Earlier Film"));
        ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == u"green"; }, 15000)) << qPrintable(colourOnScreen(f));
        EXPECT_EQ(archiveStarts.last(), film.start);
    }

    // What the guide marks: ended programmes within each channel's days;
    // not the running one, not what is yet to come, not beyond the reach.
    GuideWindow *g = guideWindow();
    ASSERT_TRUE(g);
    f->playAddress(addressOf(f, 2));
    run(f, commands::Guide);
    ASSERT_GE(rowOf(g, QStringLiteral("Earlier Film")), 0);
    for (int r = 0; r < g->programmeModel()->rowCount(); ++r) {
        const QString title = g->programmeModel()->index(r, GuideWindow::TitleColumn).data().toString();
        const bool marked = !g->programmeModel()->index(r, GuideWindow::TimeColumn).data(Qt::DecorationRole).isNull();
        if (title == u"Running News" || title == u"Later Talk") {
            EXPECT_FALSE(marked) << qPrintable(title);
        } else if (title == u"Earlier Film") {
            EXPECT_TRUE(marked);
        }
    }
    g->close();

    // The grid: from the running programme one to the left, Enter.
    f->playAddress(addressOf(f, 0));
    ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo(); }, 15000));
    run(f, commands::Grid);
    GridWindow *grid = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        grid = grid ? grid : qobject_cast<GridWindow *>(w);
    ASSERT_TRUE(grid);
    GridView *view = grid->view();
    ASSERT_TRUE(waitUntil([&] { return view->currentProgramme() && view->currentProgramme()->title == u"Running News"; }, 10000));
    EXPECT_EQ(view->currentOffer(), archivemark::Offer::FromStart);
    QTest::keyClick(view, Qt::Key_Left);
    ASSERT_TRUE(view->currentProgramme());
    EXPECT_EQ(view->currentProgramme()->title, QStringLiteral("Earlier Film"));
    EXPECT_EQ(view->currentOffer(), archivemark::Offer::Replay);
    const qsizetype asked = archiveStarts.size();
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return archiveStarts.size() == asked + 1; }, 10000));
    EXPECT_EQ(archiveStarts.last(), film.start);
    grid->close(); // it stands over the picture
    ASSERT_TRUE(waitUntil([&] { return colourOnScreen(f) == u"red"; }, 15000)) << qPrintable(colourOnScreen(f));
}

// An archive that answers 404: one line, the live channel plays on, and
// the channel kept for the next start is the live one.
TEST_F(CatchupEndToEnd, ArchiveErrorKeepsLivePlaying)
{
    MainWindow *f = start();
    VideoSurface *video = f->videoSurface();
    enterOnProgramme(f, 2, QStringLiteral("Lost Show"));
    ASSERT_TRUE(waitUntil([&] { return !archiveStarts.isEmpty(); }, 10000));
    EXPECT_EQ(archiveStarts.last(), lost.start);
    ASSERT_TRUE(waitUntil([&] { return f->findChild<StatusLine *>()->fullText() == u"Archive unavailable for this programme"; },
                          15000));
    ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && colourOnScreen(f) == u"none"; }, 15000));
    EXPECT_EQ(video->currentAddress(), QString::fromUtf8(addressOf(f, 2)));
    EXPECT_TRUE(video->positionText().isEmpty());
    EXPECT_EQ(LastChannel().address(), addressOf(f, 2));

    // The running programme from its start, from the picture's menu command.
    run(f, commands::WatchFromStart);
    ASSERT_TRUE(waitUntil([&] { return archiveStarts.size() == 2; }, 10000));
    EXPECT_EQ(archiveStarts.last(), news.start);
}
