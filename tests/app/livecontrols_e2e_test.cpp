// Live television controls end to end: a live HLS channel served as a
// sliding playlist on 127.0.0.1 (its grey level tells the second it shows),
// a file channel with two audio tracks of different pitch and subtitles, the real application object and
// player under Xvfb, the sound server's monitor, and the real program
// killed with SIGKILL.
#include "applicationrun.h"
#include "app/application.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/mainwindow.h"
#include "livechannel.h"
#include "localhttpserver.h"
#include "localstreams.h"
#include "pixelprobe.h"
#include "startupprocess.h"
#include "testsupport.h"
#include "video/videosurface.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QContextMenuEvent>
#include <QTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace testsupport;
using applicationrun::run;

namespace {

const bool homeIsolated = isolateUserFolders();

// The second the picture shows, modulo 32, from its grey level.
int shownSecond(MainWindow *f)
{
    const QColor c = patch(grabScreenArea(f->videoSurface()), 0.5, 0.5);
    return int(std::lround(c.green() / 8.0)) % 32;
}

// How far the picture is from live, in seconds, by a clock started when
// the live second showed.
struct LiveClock
{
    int liveSecond = 0;
    QElapsedTimer since;
    void start(int second)
    {
        liveSecond = second;
        since.start();
    }
    int off(int shown) const
    {
        const int expected = (liveSecond + int(std::lround(since.elapsed() / 1000.0))) % 32;
        const int d = ((expected - shown) % 32 + 32) % 32;
        return std::min(d, 32 - d);
    }
};

// Pixels of the lower third of the picture itself (inside its black
// borders) far from the picture's own grey (its centre): a subtitle's
// letters and their outline.
int subtitlePixels(VideoSurface *video)
{
    const QJsonObject osd = QJsonDocument::fromJson(video->playerProperty(QStringLiteral("osd-dimensions")).toUtf8()).object();
    const QImage img = grabScreenArea(video).convertToFormat(QImage::Format_RGB32);
    const double scale = osd.value(QLatin1String("h")).toDouble() > 0 ? img.height() / osd.value(QLatin1String("h")).toDouble() : 1;
    const int top = int(osd.value(QLatin1String("mt")).toDouble() * scale);
    const int bottom = img.height() - int(osd.value(QLatin1String("mb")).toDouble() * scale);
    if (img.isNull() || bottom - top < 30)
        return 0;
    const int grey = qGray(img.pixel(img.width() / 2, (top + bottom) / 2));
    int n = 0;
    for (int y = bottom - (bottom - top) / 3; y < bottom - 2; ++y) {
        for (int x = 0; x < img.width(); ++x)
            n += std::abs(qGray(img.pixel(x, y)) - grey) > 60 ? 1 : 0;
    }
    return n;
}

// The entries of the picture's menu, as a right click over the picture
// opens it.
QStringList pictureMenu(MainWindow *f)
{
    QStringList entries;
    // Read as soon as the menu is up, however long a busy machine takes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&entries, &poll] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            poll.stop();
            for (QAction *a : menu->actions())
                entries << a->text();
            menu->close();
        }
    });
    poll.start(20);
    const QPoint at = f->videoSurface()->geometry().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, f->mapToGlobal(at));
    QApplication::sendEvent(f, &event);
    return entries;
}

// Seconds from a to b going back, on the 32-second dial.
int backBy(int from, int to)
{
    return ((from - to) % 32 + 32) % 32;
}

// The pitch the sound server plays now: zero crossings of half a second of
// its monitor.
double playedPitch()
{
    QProcess rec;
    rec.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                                        QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                        QStringLiteral("--rate=16000"), QStringLiteral("--latency-msec=20")});
    if (!rec.waitForStarted(5000))
        return -1;
    QByteArray pcm;
    QElapsedTimer t;
    t.start();
    // The first moments may be the sound of before.
    while (pcm.size() < 16000 * 2 * 7 / 10 && t.elapsed() < 5000) {
        pump(20);
        pcm += rec.readAllStandardOutput();
    }
    rec.kill();
    rec.waitForFinished(2000);
    const qsizetype skip = 16000 * 2 / 5;
    if (pcm.size() <= skip + 2000)
        return -1;
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData() + skip);
    const qsizetype n = (pcm.size() - skip) / 2;
    int crossings = 0;
    int sign = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int now = s[i] > 300 ? 1 : s[i] < -300 ? -1 : 0; // a little hysteresis against noise
        if (now != 0 && sign != 0 && now != sign)
            ++crossings;
        if (now != 0)
            sign = now;
    }
    return crossings / 2.0 / (double(n) / 16000);
}

// Whether process pid holds a file open under folder (one already removed
// from it included).
int filesIn(const QString &pid, const QString &folder)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    int count = 0;
    // Every entry: a removed file's link still reads as a file.
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target, sizeof target - 1);
        if (n > 0 && QFile::decodeName(QByteArray(target, n)).startsWith(folder))
            ++count;
    }
    return count;
}

bool holdsFileIn(const QString &pid, const QString &folder)
{
    return filesIn(pid, folder) > 0;
}

QMenu *openMenu()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            return m;
    }
    return nullptr;
}

class LiveControls : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { streams = new LocalStreams(sourceDir() + QStringLiteral("/scripts/make_live_channel.sh"), 90); }
    static void TearDownTestSuite()
    {
        delete streams;
        streams = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(homeIsolated);
        ASSERT_TRUE(streams->isReady()) << qPrintable(streams->error());
        QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).clear();
        QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).setValue(QStringLiteral("player/resumeLastChannel"), false);
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
        dir.write(QStringLiteral("uninit.dll"), "\r\n");
        live = std::make_unique<LiveChannel>(server, streams->folder());
        // A file the player can seek in: a track chosen later is read from
        // where the picture is.
        QFile mkv(streams->folder() + QStringLiteral("/subtitled.mkv"));
        ASSERT_TRUE(mkv.open(QIODevice::ReadOnly));
        server.serve("/subtitled.mkv", mkv.readAll());
        server.setRangeRequests(true);
        dir.write(QStringLiteral("list.m3u"), "#EXTM3U\n#EXTINF:-1,Live One\n" + server.base().toUtf8() + "/live/index.m3u8\n"
                                                  "#EXTINF:-1,Subtitled\n" + server.base().toUtf8() + "/subtitled.mkv\n"
                                                  "#EXTINF:-1,Live Two\n" + server.base().toUtf8() + "/live/index.m3u8?two\n");
        settings.playlists = {dir.file(QStringLiteral("list.m3u"))};
    }

    MainWindow *start() { return applicationrun::start(app, settings, 3); }

    static QByteArray addressOf(MainWindow *f, int row) { return f->channelModel()->channel(row).address; }

    static LocalStreams *streams;
    WorkDir dir;
    MessageCatcher messages;
    LocalHttpServer server;
    std::unique_ptr<LiveChannel> live;
    AppSettings settings;
    std::unique_ptr<Application> app;
};

LocalStreams *LiveControls::streams = nullptr;

} // namespace

// Space pauses while the stream is still read, resumes behind live, L is
// live again; Left goes back ten seconds of what was shown.
TEST_F(LiveControls, PauseRewindAndBackToLive)
{
    MainWindow *f = start();
    VideoSurface *video = f->videoSurface();
    EXPECT_EQ(video->backBufferMinutes(), 30) << "on by default";
    f->playAddress(addressOf(f, 0));
    ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo(); }, 20000));

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistrel/timeshift");
    EXPECT_TRUE(holdsFileIn(QStringLiteral("self"), folder)) << "the buffer is on disk";
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty()) << "and in no folder";

    // Tuned, it plays where the stream's live is (HLS starts segments back):
    // nothing says it is behind.
    ASSERT_TRUE(waitUntil([&] { return video->liveCache().valid(); }, 10000));
    pump(2500);
    EXPECT_TRUE(video->positionText().isEmpty()) << qPrintable(video->positionText());
    EXPECT_LT(video->behindLive(), LiveBuffer::LiveMarginSeconds);
    // The second live shows now, and the clock from here on.
    LiveClock clock;
    clock.start(shownSecond(f));
    auto offLive = [&] { return clock.off(shownSecond(f)); };

    run(f, commands::Pause);
    ASSERT_TRUE(video->isPaused());
    // Frozen: the same second twice, a quarter of a second apart.
    int frozen = -1;
    ASSERT_TRUE(waitUntil([&] {
        frozen = shownSecond(f);
        pump(250);
        return shownSecond(f) == frozen;
    }, 5000));
    const int fetched = live->segmentRequests;
    // Segments fetched while the picture stands still, for seven seconds:
    // behind by more than the segment live is known to.
    QElapsedTimer paused;
    paused.start();
    ASSERT_TRUE(waitUntil([&] { return live->segmentRequests >= fetched + 3 && paused.elapsed() >= 7000; }, 15000))
        << live->segmentRequests;
    EXPECT_EQ(shownSecond(f), frozen);
    EXPECT_TRUE(waitUntil([&] { return video->positionText().startsWith(u"\u2212"); }, 3000)) << qPrintable(video->positionText());
    EXPECT_GE(video->behindLive(), 3);
    // The picture's menu offers to play on and to go live.
    const QStringList entries = pictureMenu(f);
    EXPECT_TRUE(entries.contains(QStringLiteral("Play"))) << qPrintable(entries.join(u','));
    EXPECT_TRUE(entries.contains(QStringLiteral("Live"))) << qPrintable(entries.join(u','));

    run(f, commands::Pause);
    EXPECT_FALSE(video->isPaused());
    ASSERT_TRUE(waitUntil([&] { return shownSecond(f) != frozen; }, 5000));
    EXPECT_GE(video->behindLive(), 3) << "resumed where it stood, behind live";

    EXPECT_GE(offLive(), 2) << "behind, by the picture too";
    run(f, commands::Live);
    // Within three seconds of live again, by what the picture shows.
    EXPECT_TRUE(waitUntil([&] { return offLive() <= 2; }, 3000)) << offLive() << " s off live";
    ASSERT_TRUE(waitUntil([&] { return video->liveCache().valid() && video->behindLive() < 3; }, 10000)) << video->behindLive();
    EXPECT_TRUE(waitUntil([&] { return video->positionText().isEmpty(); }, 3000)) << qPrintable(video->positionText());

    // Enough kept to go back ten seconds, then Left.
    ASSERT_TRUE(waitUntil([&] { return video->bufferedSeconds() >= 14; }, 30000)) << video->bufferedSeconds();
    const int before = shownSecond(f);
    QElapsedTimer between;
    between.start();
    run(f, commands::SeekBack);
    // What played meanwhile counts forward: the jump itself is the rest.
    int after = -1, back = -1;
    const bool landed = waitUntil([&] {
        after = shownSecond(f);
        back = backBy(before + int(std::lround(between.elapsed() / 1000.0)), after);
        return back >= 8 && back <= 12;
    }, 5000);
    EXPECT_TRUE(landed) << before << " -> " << after << " (" << back << " s back) in " << between.elapsed() << " ms";
    EXPECT_GE(video->behindLive(), 8);
}

// A live neighbour prepared a while ago shows where live is, not where
// its player paused on its first picture.
TEST_F(LiveControls, PreparedLiveNeighbourShowsFromLive)
{
    MainWindow *f = start();
    VideoSurface *video = f->videoSurface();
    f->playAddress(addressOf(f, 0));
    ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && video->liveCache().valid(); }, 20000));
    const QString two = QString::fromUtf8(addressOf(f, 2));
    ASSERT_TRUE(waitUntil([&] { return video->preparedAddresses().contains(two); }, 15000))
        << qPrintable(video->preparedAddresses().join(' '));
    // Only the shown channel's pause buffer is on disk: the neighbours are
    // kept in memory.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistrel/timeshift");
    EXPECT_EQ(filesIn(QStringLiteral("self"), folder), 1);
    pump(2500);
    LiveClock clock;
    clock.start(shownSecond(f));
    // It waits paused while live moves on.
    pump(7000);
    QSignalSpy shown(video, &VideoSurface::firstFrameShown);
    f->playAddress(addressOf(f, 2));
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }, 1000)) << "shown from its prepared player";
    EXPECT_TRUE(waitUntil([&] { return clock.off(shownSecond(f)) <= 2; }, 5000)) << clock.off(shownSecond(f)) << " s off live";
    pump(1500);
    EXPECT_LE(clock.off(shownSecond(f)), 2);
    EXPECT_TRUE(video->positionText().isEmpty()) << qPrintable(video->positionText());
    // The channel left behind gives its buffer file up; the one shown from
    // memory stays there.
    EXPECT_TRUE(waitUntil([&] { return filesIn(QStringLiteral("self"), folder) == 0; }, 5000));
}

// The audio menu switches to the English track (its pitch is heard), the
// choice holds after a restart, and subtitles go on and off.
TEST_F(LiveControls, TracksChosenKeptAndSubtitles)
{
    auto selected = [](VideoSurface *video, const char *lang) {
        for (const auto &t : video->tracks()) {
            if (t.selected && t.type == u"audio" && t.lang == QLatin1String(lang))
                return true;
        }
        return false;
    };
    {
        MainWindow *f = start();
        VideoSurface *video = f->videoSurface();
        f->playAddress(addressOf(f, 1));
        ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && video->tracks().size() == 3; }, 20000));
        EXPECT_TRUE(selected(video, "deu"));
        EXPECT_NEAR(playedPitch(), 440, 40);

        run(f, commands::Tracks);
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = openMenu()) != nullptr; }, 3000));
        QAction *english = nullptr;
        for (QAction *sub : menu->actions()) {
            if (sub->menu() && sub->text() == u"Audio") {
                for (QAction *a : sub->menu()->actions())
                    english = a->text().startsWith(u"English") ? a : english;
            }
        }
        ASSERT_TRUE(english) << qPrintable([&] {
            QStringList all;
            for (const auto &t : video->tracks())
                all << t.type + QLatin1Char(':') + tracklist::label(t);
            return all.join(QLatin1String(" | "));
        }());
        english->trigger();
        menu->close();
        ASSERT_TRUE(waitUntil([&] { return selected(video, "eng"); }, 5000));
        EXPECT_TRUE(waitUntil([&] { return std::abs(playedPitch() - 880) < 60; }, 8000)) << playedPitch();
        app.reset();
    }
    {
        SCOPED_TRACE("after a restart");
        MainWindow *f = start();
        VideoSurface *video = f->videoSurface();
        f->playAddress(addressOf(f, 1));
        ASSERT_TRUE(waitUntil([&] { return video->isShowingVideo() && selected(video, "eng"); }, 20000));
        EXPECT_TRUE(waitUntil([&] { return std::abs(playedPitch() - 880) < 60; }, 8000)) << playedPitch();

        EXPECT_EQ(video->playerProperty(QStringLiteral("sid")), QStringLiteral("no")) << "no subtitle language asked for";
        run(f, commands::Subtitles);
        ASSERT_TRUE(waitUntil([&] { return video->playerProperty(QStringLiteral("sid")) != u"no"; }, 5000));
        EXPECT_TRUE(waitUntil([&] { return video->playerProperty(QStringLiteral("sub-text")).startsWith(u"Untertitel"); }, 5000));
        // Drawn over the picture itself, not in a black border beside it
        // that the banner and the window's own controls share.
        EXPECT_TRUE(waitUntil([&] { return subtitlePixels(video) > 50; }, 5000)) << subtitlePixels(video);
        run(f, commands::Subtitles);
        EXPECT_TRUE(waitUntil([&] { return video->playerProperty(QStringLiteral("sid")) == u"no"; }, 5000));
    }
}

// The buffer's file is gone from the folder while it is in use, so a
// program killed outright leaves nothing behind.
TEST_F(LiveControls, NothingLeftAfterSigkill)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(v);
        QDir().mkpath(path);
        env.insert(QString::fromLatin1(v), path);
    }
    QFile::setPermissions(home.path() + QStringLiteral("/XDG_RUNTIME_DIR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program starts the live channel as the one it played last.
    {
        QSettings state(home.path() + QStringLiteral("/XDG_CONFIG_HOME/vistrel/state.conf"), QSettings::IniFormat);
        state.setValue(QStringLiteral("player/lastChannel"), server.base() + QStringLiteral("/live/index.m3u8"));
    }
    const QString folder = home.path() + QStringLiteral("/XDG_CACHE_HOME/vistrel/timeshift");
    startup::Program program(env);
    ASSERT_TRUE(program.start(dir.path(), {QStringLiteral("--playlist"), dir.file(QStringLiteral("list.m3u"))}));

    // The player holds its buffer open in the folder, removed from it.
    auto openInFolder = [&] { return holdsFileIn(QString::number(program.pid()), folder); };
    ASSERT_TRUE(waitUntil([&] { return live->segmentRequests >= 3 && openInFolder(); }, 30000))
        << "segments fetched: " << live->segmentRequests << "; open: " << qPrintable([&] {
               QStringList targets;
               const QString fds = QStringLiteral("/proc/%1/fd").arg(program.pid());
               for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                   targets << QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
               return targets.join(u' ');
           }()) << "; folder: " << qPrintable(folder);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    ::kill(pid_t(program.pid()), SIGKILL);
    ASSERT_TRUE(program.finish(10000));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        << qPrintable(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).join(u' '));
}
