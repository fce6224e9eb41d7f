// The size check of HLS playlists beside the player, against a server on
// 127.0.0.1: which addresses are asked at all, with the channel's headers,
// and a live playlist that grows past the bound later.
#include "localhttpserver.h"
#include "testsupport.h"
#include "video/playlistcheck.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::LocalHttpServer;
using testsupport::waitUntil;

TEST(PlaylistCheck, AsksOnlyHlsAddresses)
{
    const struct
    {
        const char *address;
        bool hls;
    } cases[] = {
        {"http://h/live/index.m3u8", true},
        {"https://h/a/B.M3U8?token=1", true},
        {"http://h/list.m3u", true},
        {"http://h/live/u/p/7.ts", false},
        {"http://h/live/u/p/7", false},
        {"file:///tmp/x.m3u8", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaylistCheck::looksLikeHls(QString::fromLatin1(c.address)), c.hls) << c.address;
}

TEST(PlaylistCheck, ALivePlaylistThatGrowsPastTheBoundIsReported)
{
    LocalHttpServer server;
    const QByteArray small = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\ns1.ts\n";
    server.serve("/live.m3u8", small);
    PlaylistCheck check;
    check.setRecheckInterval(100);
    QSignalSpy tooLarge(&check, &PlaylistCheck::tooLarge);
    MpvPlayer::FileOptions options;
    options.userAgent = "Box/2";
    options.referrer = "http://portal/";
    check.check(server.base() + QStringLiteral("/live.m3u8"), options);
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() >= 2; }));
    EXPECT_EQ(tooLarge.count(), 0);
    EXPECT_EQ(server.requests.first().headers.value("user-agent"), "Box/2");
    EXPECT_EQ(server.requests.first().headers.value("referer"), "http://portal/");

    server.serve("/live.m3u8", small + QByteArray("#EXTINF:2,\nsN.ts\n").repeated(200000));
    ASSERT_TRUE(waitUntil([&] { return tooLarge.count() == 1; }));
    EXPECT_EQ(tooLarge.first().first().toString(), server.base() + QStringLiteral("/live.m3u8"));
    // Reported once; checking stops with it.
    const qsizetype reported = server.requests.size();
    QTest::qWait(400);
    EXPECT_EQ(server.requests.size(), reported);

    // Named .m3u8 but the stream itself, without end: let go at once.
    server.serveEndless("/ts.m3u8", {}, QByteArray(188, 'G'));
    check.check(server.base() + QStringLiteral("/ts.m3u8"), options);
    ASSERT_TRUE(waitUntil([&] { return check.address().isEmpty(); }, 3000));
    QTest::qWait(300);
    EXPECT_EQ(tooLarge.count(), 1);
    const qsizetype asked = server.requests.size();

    // Another channel that is not HLS: nothing is asked.
    check.check(server.base() + QStringLiteral("/live/u/p/7.ts"), options);
    QTest::qWait(300);
    EXPECT_EQ(server.requests.size(), asked);
}
