// HLS playlists as a recording reads them: variants, segments in order,
// what cannot be copied into MPEG-TS, and hostile playlists.
#include "recording/hlsplaylist.h"

#include <gtest/gtest.h>

namespace {

// The base carries a query: relative segments resolve against its folder and do not inherit it, as
// seg1041.ts shows.
const QUrl Base(QStringLiteral("http://tv.example/live/chan/index.m3u8?token=abc"));

TEST(HlsPlaylist, ReadsMediaPlaylists)
{
    // CRLF line endings, a title holding a comma and a key of METHOD=NONE: none of these stops
    // parsing or marks the list unsupported.
    const QByteArray text = "\xEF\xBB\xBF#EXTM3U\r\n#EXT-X-VERSION:3\r\n#EXT-X-TARGETDURATION:6\r\n"
                            "#EXT-X-MEDIA-SEQUENCE:1041\r\n#EXT-X-KEY:METHOD=NONE\r\n"
                            "#EXTINF:6.006,Title, with comma\r\nseg1041.ts\r\n"
                            "#EXT-X-DISCONTINUITY\r\n#EXTINF:5.5,\r\n/abs/seg1042.ts?x=1\r\n"
                            "#EXTINF:6,\r\nhttps://cdn.example/seg1043.ts\r\n";
    const hlsplaylist::Playlist p = hlsplaylist::parse(text, Base);
    ASSERT_TRUE(p.valid);
    EXPECT_FALSE(p.isMaster());
    EXPECT_FALSE(p.ended);
    EXPECT_TRUE(p.unsupported.isEmpty());
    EXPECT_DOUBLE_EQ(p.targetSeconds, 6);
    ASSERT_EQ(p.segments.size(), 3);
    EXPECT_EQ(p.segments[0].url.toString(), QStringLiteral("http://tv.example/live/chan/seg1041.ts"));
    // Sequence numbers start at MEDIA-SEQUENCE and rise by one per segment, so the third segment
    // is 1043.
    EXPECT_EQ(p.segments[0].sequence, 1041);
    EXPECT_DOUBLE_EQ(p.segments[0].seconds, 6.006);
    EXPECT_FALSE(p.segments[0].discontinuity);
    // A root-relative address replaces the base's path and keeps its own query.
    EXPECT_EQ(p.segments[1].url.toString(), QStringLiteral("http://tv.example/abs/seg1042.ts?x=1"));
    // The discontinuity tag belongs to the segment that follows it.
    EXPECT_TRUE(p.segments[1].discontinuity);
    EXPECT_EQ(p.segments[2].url.host(), QStringLiteral("cdn.example"));
    EXPECT_EQ(p.segments[2].sequence, 1043);

    EXPECT_TRUE(hlsplaylist::parse("#EXTM3U\n#EXTINF:2,\na.ts\n#EXT-X-ENDLIST\n", Base).ended);
}

TEST(HlsPlaylist, ChoosesTheWidestVariant)
{
    // Widest means highest BANDWIDTH; attribute order and a quoted comma inside CODECS do not
    // matter, so high at 5000000 wins.
    const QByteArray text = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,CODECS=\"avc1.4d401e,mp4a.40.2\"\n"
                            "low/index.m3u8\n#EXT-X-STREAM-INF:CODECS=\"a,b\",BANDWIDTH=5000000\nhigh/index.m3u8\n"
                            "#EXT-X-STREAM-INF:BANDWIDTH=2000000\nmid/index.m3u8\n";
    const hlsplaylist::Playlist p = hlsplaylist::parse(text, Base);
    ASSERT_TRUE(p.isMaster());
    ASSERT_EQ(p.variants.size(), 3);
    ASSERT_NE(hlsplaylist::best(p), nullptr);
    EXPECT_EQ(hlsplaylist::best(p)->url.toString(), QStringLiteral("http://tv.example/live/chan/high/index.m3u8"));
    // A playlist with no variants gives a null pointer.
    EXPECT_EQ(hlsplaylist::best(hlsplaylist::parse("#EXTM3U\n", Base)), nullptr);
}

TEST(HlsPlaylist, SaysWhatCannotBeCopied)
{
    const struct
    {
        const char *text;
        bool unsupported;
    } cases[] = {
        {"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"key\"\n#EXTINF:2,\na.ts\n", true},
        {"#EXTM3U\n#EXT-X-KEY:METHOD=SAMPLE-AES,URI=\"key\"\n#EXTINF:2,\na.ts\n", true},
        {"#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:2,\na.m4s\n", true},
        {"#EXTM3U\n#EXT-X-BYTERANGE:1000@0\n#EXTINF:2,\na.ts\n", true},
        {"#EXTM3U\n#EXT-X-KEY:METHOD=NONE\n#EXTINF:2,\na.ts\n", false},
    };
    // Encryption, an init map and byte ranges each leave unsupported non-empty; METHOD=NONE does
    // not.
    for (const auto &c : cases)
        EXPECT_EQ(!hlsplaylist::parse(c.text, Base).unsupported.isEmpty(), c.unsupported) << c.text;
}

TEST(HlsPlaylist, BoundsHostilePlaylists)
{
    // Not a playlist at all.
    EXPECT_FALSE(hlsplaylist::parse("<html>", Base).valid);
    EXPECT_FALSE(hlsplaylist::parse("", Base).valid);
    // Addresses that are not the web's are left out; the count goes on.
    const hlsplaylist::Playlist p = hlsplaylist::parse(
        "#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:-5\n#EXTINF:nan,\nfile:///etc/passwd\n#EXTINF:1e300,\nb.ts\n"
        "#EXTINF:2,\n\n#EXT-X-MEDIA-SEQUENCE:99999999999999999999\n#EXTINF:2,\nc.ts\n",
        QUrl(QStringLiteral("http://h/p.m3u8")));
    // Only b.ts and c.ts remain, because the file address and the empty address line are dropped.
    // The dropped file entry still takes sequence 0, so b.ts is 1 despite the negative start. The
    // huge duration is bounded to a day, and the overflowing sequence stays non-negative.
    ASSERT_EQ(p.segments.size(), 2);
    EXPECT_EQ(p.segments[0].url.toString(), QStringLiteral("http://h/b.ts"));
    EXPECT_EQ(p.segments[0].sequence, 1);
    EXPECT_LE(p.segments[0].seconds, 86400);
    EXPECT_GE(p.segments[1].sequence, 0);
    // A playlist of a million segments keeps the newest ones, bounded.
    QByteArray huge = "#EXTM3U\n";
    // 50000 one-second segments, more than MaxSegments; the oldest are dropped, so the last one
    // kept is still sequence 49999.
    for (int i = 0; i < 50000; ++i)
        huge += "#EXTINF:1,\ns" + QByteArray::number(i) + ".ts\n";
    const hlsplaylist::Playlist big = hlsplaylist::parse(huge, Base);
    EXPECT_EQ(big.segments.size(), hlsplaylist::MaxSegments);
    EXPECT_EQ(big.segments.constLast().sequence, 49999);
    QByteArray variants = "#EXTM3U\n";
    for (int i = 0; i < 500; ++i)
        variants += "#EXT-X-STREAM-INF:BANDWIDTH=" + QByteArray::number(i) + "\nv" + QByteArray::number(i) + ".m3u8\n";
    // 500 variants are cut to MaxVariants.
    EXPECT_EQ(hlsplaylist::parse(variants, Base).variants.size(), hlsplaylist::MaxVariants);
}

} // namespace
