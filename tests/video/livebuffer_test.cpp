// The back buffer's rules without a player: its length, the bytes it may
// take at a channel's rate, a full disk, where seeks land, what the
// picture says, and mpv's report of its cache.
#include "video/livebuffer.h"

#include <gtest/gtest.h>

namespace {

LiveBuffer::Cache cache(double start, double position, double end, qint64 bytes, qint64 freeDisk = -1)
{
    LiveBuffer::Cache c;
    c.start = start;
    c.position = position;
    c.end = end;
    c.bytes = bytes;
    c.freeDisk = freeDisk;
    return c;
}

} // namespace

TEST(LiveBuffer, LengthAndPlayerOptions)
{
    const struct
    {
        int asked, kept;
    } lengths[] = {{0, 0}, {15, 15}, {30, 30}, {29, 30}, {45, 30}, {50, 60}, {120, 120}, {999, 120}, {-5, 0}};
    for (const auto &l : lengths) {
        LiveBuffer b(l.asked);
        EXPECT_EQ(b.minutes(), l.kept) << l.asked;
    }

    LiveBuffer off(0);
    EXPECT_FALSE(off.enabled());
    EXPECT_EQ(off.playerOptions("/c").size(), 1); // nothing on disk

    LiveBuffer b(30);
    const auto options = b.playerOptions("/home/v/.cache/vistrel/timeshift");
    auto value = [&](const char *name) {
        for (const auto &o : options) {
            if (o.first == QLatin1String(name))
                return o.second;
        }
        return QString();
    };
    EXPECT_EQ(value("cache-on-disk"), "yes");
    EXPECT_EQ(value("cache-dir"), "/home/v/.cache/vistrel/timeshift");
    EXPECT_EQ(value("cache-unlink-files"), "immediate");
    EXPECT_EQ(value("cache-secs"), "1800");
    // 30 minutes at the assumed 8 Mbit/s and a tenth more.
    EXPECT_EQ(value("demuxer-max-back-bytes"), QString::number(qint64(1'000'000) * 1800 * 11 / 10));
    EXPECT_EQ(value("demuxer-max-back-bytes"), value("demuxer-max-bytes"));
}

// The byte bound follows the channel's measured rate, but not every wobble
// of it; a disk about to fill stops the growth once, with one report.
TEST(LiveBuffer, BoundFollowsTheRateAndStopsAtAFullDisk)
{
    LiveBuffer b(15);
    EXPECT_EQ(b.update(cache(0, 5, 5, 2'000'000)).bound, -1) << "too little read to know the rate";

    // 3 Mbit/s: 375,000 bytes a second for 60 s.
    LiveBuffer::Step s = b.update(cache(0, 60, 60, 22'500'000));
    EXPECT_EQ(s.bound, qint64(375'000.0 * 900 * 1.1));
    EXPECT_EQ(b.update(cache(0, 70, 70, 26'500'000)).bound, -1) << "within a twentieth";
    EXPECT_GT(b.update(cache(0, 70, 70, 35'000'000)).bound, s.bound);

    s = b.update(cache(0, 80, 100, 40'000'000, LiveBuffer::ReserveBytes - 1));
    EXPECT_TRUE(s.diskFull);
    EXPECT_EQ(s.bound, 40'000'000);
    EXPECT_TRUE(b.diskFull());
    s = b.update(cache(0, 85, 105, 40'100'000, LiveBuffer::ReserveBytes - 1));
    EXPECT_FALSE(s.diskFull) << "said once";
    EXPECT_EQ(s.bound, -1);
    EXPECT_EQ(b.update(cache(0, 90, 110, 40'000'000, qint64(10) << 30)).bound, -1) << "stays stopped until the next channel";

    b.reset();
    EXPECT_FALSE(b.diskFull());
    EXPECT_GT(b.update(cache(0, 60, 60, 22'500'000, qint64(10) << 30)).bound, 0);
    EXPECT_EQ(LiveBuffer(0).update(cache(0, 60, 60, 22'500'000)).bound, -1) << "off: nothing to bound";
}

// Kept in memory (a full disk, a channel that was kept ready) the buffer is
// smaller, and the disk no longer stops it.
TEST(LiveBuffer, InMemoryItIsBoundedByMemory)
{
    LiveBuffer b(120);
    EXPECT_GT(b.byteBound(0), LiveBuffer::MemoryBytes);
    b.setInMemory(true);
    EXPECT_EQ(b.byteBound(0), LiveBuffer::MemoryBytes);
    EXPECT_EQ(b.byteBound(1000), qint64(1000.0 * 7200 * 1.1)) << "a slow channel's whole length fits";
    const LiveBuffer::Step s = b.update(cache(0, 60, 60, 60'000'000, LiveBuffer::ReserveBytes - 1));
    EXPECT_FALSE(s.diskFull);
    EXPECT_EQ(s.bound, LiveBuffer::MemoryBytes);
}

TEST(LiveBuffer, SeeksAndWhatThePictureSays)
{
    const LiveBuffer::Cache c = cache(100, 400, 460, 1);
    EXPECT_DOUBLE_EQ(LiveBuffer::behind(c), 60);
    EXPECT_FALSE(LiveBuffer::isLive(c));
    EXPECT_DOUBLE_EQ(LiveBuffer::seekTarget(c, -10), 390);
    EXPECT_DOUBLE_EQ(LiveBuffer::seekTarget(c, -600), 100) << "no further back than the buffer";
    EXPECT_DOUBLE_EQ(LiveBuffer::seekTarget(c, 600), 460) << "no further on than live";
    EXPECT_TRUE(LiveBuffer::isLive(cache(100, 458.5, 460, 1)));
    EXPECT_LT(LiveBuffer::seekTarget(LiveBuffer::Cache{}, 10), 0) << "nothing reported: nowhere";

    // A channel that plays 6 s from its newest data when tuned (HLS): that
    // is live, and live is where a return goes.
    LiveBuffer::Cache hls = cache(100, 454, 460, 1);
    hls.lag = 6;
    EXPECT_DOUBLE_EQ(LiveBuffer::behind(hls), 0);
    EXPECT_TRUE(LiveBuffer::isLive(hls));
    EXPECT_DOUBLE_EQ(LiveBuffer::liveTarget(hls), 454);
    EXPECT_DOUBLE_EQ(LiveBuffer::seekTarget(hls, 60), 454) << "no further on than its live";
    hls.position = 440;
    EXPECT_DOUBLE_EQ(LiveBuffer::behind(hls), 14);
    EXPECT_DOUBLE_EQ(LiveBuffer::lagOf(cache(100, 454, 460, 1)), 6);
    EXPECT_DOUBLE_EQ(LiveBuffer::lagOf(cache(0, 100, 460, 1)), LiveBuffer::MaxLagSeconds) << "minutes back is behind";
    EXPECT_DOUBLE_EQ(LiveBuffer::liveTarget(cache(100, 400, 460, 1)), 459) << "a second inside the newest data";

    EXPECT_EQ(LiveBuffer::behindText(155), QStringLiteral("\u22122:35"));
    EXPECT_EQ(LiveBuffer::behindText(9.6), QStringLiteral("\u22120:10"));
    EXPECT_EQ(LiveBuffer::behindText(3727), QStringLiteral("\u22121:02:07"));
    EXPECT_EQ(LiveBuffer::behindText(-3), QStringLiteral("\u22120:00"));
}

TEST(LiveBuffer, ReadsThePlayersCacheReport)
{
    LiveBuffer::Cache c;
    ASSERT_TRUE(LiveBuffer::readCacheState(
        R"({"seekable-ranges":[{"start":2.5,"end":40.0},{"start":100.0,"end":160.5}],"bof-cached":false,)"
        R"("eof-cached":false,"fw-bytes":123,"cache-end":161.0,"total-bytes":9876543,"idle":false})",
        &c));
    EXPECT_DOUBLE_EQ(c.start, 100.0);
    EXPECT_DOUBLE_EQ(c.end, 160.5) << "where a seek can land, not what was read past it";
    EXPECT_EQ(c.bytes, 9876543);

    ASSERT_TRUE(LiveBuffer::readCacheState(R"({"seekable-ranges":[],"cache-end":12.0,"total-bytes":10})", &c));
    EXPECT_DOUBLE_EQ(c.start, 12.0);
    EXPECT_DOUBLE_EQ(c.end, 12.0);
    for (const char *bad : {"", "[]", "{}", "not json", R"({"seekable-ranges":"x"})"})
        EXPECT_FALSE(LiveBuffer::readCacheState(bad, &c)) << bad;
}
