#include "localhttpserver.h"
#include "localstreams.h"
#include "platform/logging.h"
#include "platform/mpvplayer.h"
#include "pixelprobe.h"
#include "testsupport.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitUntil;

namespace {

struct Ended {
    qint64 id;
    MpvPlayer::EndReason reason;
};

// Everything a player reported, for assertions after the fact.
struct Recorder {
    explicit Recorder(MpvPlayer *p)
    {
        QObject::connect(p, &MpvPlayer::fileStarted, [this](qint64 id) { started << id; });
        QObject::connect(p, &MpvPlayer::playbackRestarted, [this] { ++restarts; });
        QObject::connect(p, &MpvPlayer::fileEnded,
                         [this](qint64 id, MpvPlayer::EndReason r, int, qint64) { ended.append({ id, r }); });
        QObject::connect(p, &MpvPlayer::videoOutputChanged, [this](bool on) { voConfigured = on; });
    }
    bool endedWith(qint64 id, MpvPlayer::EndReason r) const
    {
        for (const Ended &e : ended) {
            if (e.id == id && e.reason == r)
                return true;
        }
        return false;
    }
    QList<qint64> started;
    QList<Ended> ended;
    int restarts = 0;
    bool voConfigured = false;
};

class MpvPlayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        streams = new LocalStreams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"));
    }
    static void TearDownTestSuite()
    {
        delete streams;
        streams = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(streams->isReady()) << streams->error().toStdString();
        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_NativeWindow);
        host->setStyleSheet(QStringLiteral("background: black"));
        host->resize(640, 360);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    void TearDown() override
    {
        player.reset();
        host.reset();
    }

    MpvPlayer *startPlayer()
    {
        player = std::make_unique<MpvPlayer>();
        recorder = std::make_unique<Recorder>(player.get());
        EXPECT_TRUE(player->setWindow(qint64(host->winId())));
        const char *options[][2] = { { "config", "no" }, { "ytdl", "no" }, { "force-window", "yes" },
                                     { "idle", "yes" }, { "network-timeout", "5" }, { "vo", "x11" },
                                     { "input-default-bindings", "no" } };
        for (const auto &o : options)
            EXPECT_TRUE(player->setOption(QString::fromLatin1(o[0]), QString::fromLatin1(o[1]))) << o[0];
        EXPECT_TRUE(player->start());
        return player.get();
    }

    static LocalStreams *streams;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<MpvPlayer> player;
    std::unique_ptr<Recorder> recorder;
};

LocalStreams *MpvPlayerTest::streams = nullptr;

TEST_F(MpvPlayerTest, LoadReportsItsEntryAndTheFirstFrameReachesTheScreen)
{
    MpvPlayer *p = startPlayer();
    const qint64 id = p->load(streams->url(QStringLiteral("a.mp4")));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil([&] { return recorder->restarts > 0; }, 10000));
    EXPECT_TRUE(recorder->started.contains(id));
    EXPECT_TRUE(waitUntil([&] { return recorder->voConfigured; }, 2000));
    EXPECT_TRUE(waitUntil([&] { return showsTestsrc(grabScreenArea(host.get())); }, 5000));
}

TEST_F(MpvPlayerTest, ReplacingAFileStopsTheOldEntryOnTheSameHandle)
{
    MpvPlayer *p = startPlayer();
    const int handles = MpvPlayer::handlesCreated();
    const qint64 first = p->load(streams->url(QStringLiteral("a/index.m3u8")));
    ASSERT_TRUE(waitUntil([&] { return recorder->restarts == 1; }, 10000));
    const qint64 second = p->load(streams->url(QStringLiteral("b/index.m3u8")));
    ASSERT_GT(second, first);
    ASSERT_TRUE(waitUntil([&] { return recorder->restarts == 2; }, 10000));
    EXPECT_TRUE(recorder->endedWith(first, MpvPlayer::EndReason::Stop));
    EXPECT_TRUE(recorder->started.contains(second));
    EXPECT_EQ(MpvPlayer::handlesCreated(), handles);
    EXPECT_TRUE(waitUntil([&] { return showsBars(grabScreenArea(host.get())); }, 5000));
}

TEST_F(MpvPlayerTest, BadAddressesEndWithAnErrorWellWithinTenSeconds)
{
    MpvPlayer *p = startPlayer();
    const QString cases[] = { streams->url(QStringLiteral("missing.mp4")), streams->url(QStringLiteral("junk.mp4")),
                              LocalStreams::deadUrl() };
    for (const QString &url : cases) {
        SCOPED_TRACE(url.toStdString());
        QElapsedTimer t;
        t.start();
        const qint64 id = p->load(url);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(waitUntil([&] { return recorder->endedWith(id, MpvPlayer::EndReason::Error); }, 10000));
        EXPECT_LT(t.elapsed(), 10000);
    }
    EXPECT_EQ(recorder->restarts, 0);
}

TEST_F(MpvPlayerTest, OsdTextIsVisibleWithoutVideoAndGoesAwayWhenCleared)
{
    MpvPlayer *p = startPlayer();
    ASSERT_TRUE(p->showOsdText(QStringLiteral("Status {\\b1} text")));
    const QRect middle(160, 140, 320, 80);
    EXPECT_TRUE(waitUntil([&] { return whiteShare(grabScreenArea(host.get()), middle) > 0.002; }, 5000));
    ASSERT_TRUE(p->clearOsdText());
    EXPECT_TRUE(waitUntil([&] { return whiteShare(grabScreenArea(host.get()), middle) == 0.0; }, 5000));
}

TEST_F(MpvPlayerTest, CallsOutsideTheRunningLifetimeAreRefusedQuietly)
{
    auto p = std::make_unique<MpvPlayer>();
    EXPECT_TRUE(p->isValid());
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(p->load(streams->url(QStringLiteral("a.mp4"))), -1);
    EXPECT_FALSE(p->showOsdText(QStringLiteral("x")));
    EXPECT_FALSE(p->setProperty(QStringLiteral("volume"), QStringLiteral("50")));
    EXPECT_TRUE(p->propertyString(QStringLiteral("volume")).isEmpty());
    p->stop();

    ASSERT_TRUE(p->setOption(QStringLiteral("vo"), QStringLiteral("null")));
    ASSERT_TRUE(p->start());
    EXPECT_FALSE(p->start());
    EXPECT_FALSE(p->setOption(QStringLiteral("ytdl"), QStringLiteral("yes")));
    EXPECT_TRUE(p->setProperty(QStringLiteral("volume"), QStringLiteral("50")));
    EXPECT_EQ(p->propertyString(QStringLiteral("volume")), QStringLiteral("50.000000"));

    p->release();
    p->release();
    EXPECT_FALSE(p->isValid());
    EXPECT_EQ(p->load(streams->url(QStringLiteral("a.mp4"))), -1);
    EXPECT_FALSE(p->clearOsdText());
}

} // namespace

namespace {

// Request headers of a playlist's channel (Origin, Cookie, any other) reach
// the server with the request, commas inside values included.
TEST_F(MpvPlayerTest, HeaderFieldsAreSentWithTheRequest)
{
    testsupport::LocalHttpServer server;
    server.serve("/live.ts", QByteArray(4096, '\x47'));
    MpvPlayer *p = startPlayer();
    MpvPlayer::FileOptions options;
    options.userAgent = "Vistrel-Test/2.0";
    options.headerFields = {"Origin: http://origin.example", "Cookie: session=a1; theme=dark",
                            "X-List: one, two\\three"};
    ASSERT_GT(p->load(server.base() + QStringLiteral("/live.ts"), options), 0);
    QHash<QByteArray, QByteArray> seen;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &r : server.requests)
            if (r.path == "/live.ts")
                seen = r.headers;
        return !seen.isEmpty();
    }, 10000));
    EXPECT_EQ(seen.value("origin"), "http://origin.example");
    EXPECT_EQ(seen.value("cookie"), "session=a1; theme=dark");
    EXPECT_EQ(seen.value("x-list"), "one, two\\three");
    EXPECT_EQ(seen.value("user-agent"), "Vistrel-Test/2.0");
}

QStringList g_logged;
void keepLine(QtMsgType, const QMessageLogContext &, const QString &line)
{
    g_logged << line;
}

// The player's own messages, when asked for, reach stderr only through the
// masking every other line takes: an account's password in a failing
// address is never printed, in whatever spelling the player uses.
TEST_F(MpvPlayerTest, EchoedPlayerMessagesAreMasked)
{
    logging::addSecret(QStringLiteral("s3cr@t:pa/ss"));
    g_logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepLine);
    logging::installMaskingHandler();
    player = std::make_unique<MpvPlayer>();
    recorder = std::make_unique<Recorder>(player.get());
    for (const char *o : {"config", "ytdl"})
        player->setOption(QString::fromLatin1(o), QStringLiteral("no"));
    player->setOption(QStringLiteral("idle"), QStringLiteral("yes"));
    player->setOption(QStringLiteral("vo"), QStringLiteral("null"));
    player->setLogEcho("warn");
    ASSERT_TRUE(player->start());
    // A server that answers 404 at once: the player names the address.
    testsupport::LocalHttpServer server;
    const QString address = server.base() + QStringLiteral("/live/viewer/s3cr%40t%3Apa%2Fss/9002.ts");
    const qint64 id = player->load(address);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(waitUntil([&] { return recorder->endedWith(id, MpvPlayer::EndReason::Error); }, 10000));
    testsupport::pump(300);
    qInstallMessageHandler(before);
    const QString all = g_logged.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QLatin1String("/live/viewer/***/9002.ts"))) << qPrintable(all);
    for (const char *spelling : {"s3cr", "%40t", "pa%2F", "pa/ss"})
        EXPECT_FALSE(all.contains(QLatin1String(spelling), Qt::CaseInsensitive)) << spelling << "\n" << qPrintable(all);
}

} // namespace
