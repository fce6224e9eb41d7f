// What plays from a channel's archive, against a fake surface and a fixed
// clock: the requests made, seeks inside the stream or by a new request,
// the way back to live, failures.
#include "catchup/archiveplayer.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const qint64 Start = QDateTime(QDate(2026, 12, 14), QTime(20, 0), QTimeZone::utc()).toSecsSinceEpoch();

struct FakeSurface : ArchiveSurface
{
    QStringList played;
    int live = 0;
    double streamAt = -1;
    bool seekable = false;
    QList<double> seeks;
    std::optional<State> state;
    QStringList messages;
    QList<bool> withHeaders;

    void playArchive(const QString &address, bool channelHeaders) override
    {
        played << address;
        withHeaders << channelHeaders;
        streamAt = -1;
    }
    void playLive() override { ++live; }
    double streamPosition() const override { return streamAt; }
    bool canSeekStream() const override { return seekable; }
    void seekStream(double seconds) override
    {
        seeks << seconds;
        streamAt = seconds;
    }
    void showArchiveState(const State &s) override { state = s; }
    void clearArchiveState() override { state.reset(); }
    void showMessage(const QString &line) override { messages << line; }
};

struct Fixture
{
    FakeSurface surface;
    ArchivePlayer player{&surface};
    qint64 now = Start + 5400; // 21:30 UTC

    Fixture()
    {
        player.setClock([this] { return now; });
        player.setViewerZone(QTimeZone("Europe/Berlin"));
    }
};

CatchupDeclaration declared(const char *kind, const char *source = "", int days = 3, const char *zone = "")
{
    return {kind, source, days, 0, zone};
}

} // namespace

TEST(ArchivePlayer, PlaysSeeksAndReturnsToLive)
{
    Fixture f;
    const archiveaddress::Programme film{Start, Start + 3600, {}};
    ASSERT_TRUE(f.player.watch("http://h/ch.m3u8", declared("shift"), film, "Film"));
    EXPECT_TRUE(f.player.isActive());
    EXPECT_EQ(f.surface.played.value(0), "http://h/ch.m3u8?utc=" + QString::number(Start) + "&lutc=" + QString::number(f.now));
    ASSERT_TRUE(f.surface.state);
    EXPECT_EQ(f.surface.state->title, "Film");
    EXPECT_EQ(f.surface.state->length, 3600);
    EXPECT_FALSE(f.surface.state->bar);

    // The stream cannot seek: each seek asks again from the new place.
    f.surface.streamAt = 125;
    EXPECT_EQ(f.player.position(), 125);
    f.player.seekBy(-10);
    EXPECT_EQ(f.surface.played.size(), 2);
    EXPECT_TRUE(f.surface.played.last().contains("utc=" + QString::number(Start + 115) + "&"));
    EXPECT_EQ(f.player.position(), 115);
    EXPECT_TRUE(f.surface.state->bar);
    f.player.seekBy(-3600); // clamped to the start
    EXPECT_TRUE(f.surface.played.last().contains("utc=" + QString::number(Start) + "&"));
    f.player.seekBy(7200); // past the end of an ended programme: its last second, not live
    EXPECT_TRUE(f.surface.played.last().contains("utc=" + QString::number(Start + 3599) + "&"));
    EXPECT_EQ(f.surface.live, 0);

    f.player.goLive();
    EXPECT_FALSE(f.player.isActive());
    EXPECT_EQ(f.surface.live, 1);
    EXPECT_FALSE(f.surface.state);
    EXPECT_TRUE(f.surface.messages.isEmpty());
}

// A programme still running: from its start, its length is what has aired,
// and a seek to now is live television again.
TEST(ArchivePlayer, RunningProgrammeFromTheStartAndSeekToNow)
{
    Fixture f;
    const archiveaddress::Programme news{Start + 3600, Start + 7200, {}};
    ASSERT_TRUE(f.player.watch("http://a/archive", declared("default", "http://a/{utc}/{duration}.ts"), news, "News"));
    EXPECT_EQ(f.surface.played.value(0), "http://a/" + QString::number(Start + 3600) + "/1800.ts");
    EXPECT_EQ(f.player.length(), 1800);
    f.player.seekBy(600);
    EXPECT_EQ(f.surface.played.last(), "http://a/" + QString::number(Start + 4200) + "/1200.ts");
    f.player.seekBy(1200 - 5); // within the live margin
    EXPECT_FALSE(f.player.isActive());
    EXPECT_EQ(f.surface.live, 1);
}

// Addresses with minutes only are asked for at the minute at or before the
// target; an account's dates are in its server's zone, not the viewer's.
TEST(ArchivePlayer, MinutePrecisionInTheServersZone)
{
    Fixture f;
    const archiveaddress::Programme p{Start, Start + 3600, {}};
    ASSERT_TRUE(f.player.watch("http://panel:8080/live/u/p/42.ts", declared("xc", "", 2, "Asia/Tokyo"), p, "Late"));
    EXPECT_EQ(f.player.precision(), 60);
    // 20:00 UTC is 05:00 the next day in Tokyo (21:00 in Berlin).
    EXPECT_EQ(f.surface.played.value(0), "http://panel:8080/timeshift/u/p/60/2026-12-15:05-00/42.ts");
    f.surface.streamAt = 20;
    f.player.seekBy(70); // 90 s in: asked from 05:01
    EXPECT_EQ(f.surface.played.last(), "http://panel:8080/timeshift/u/p/59/2026-12-15:05-01/42.ts");
    EXPECT_EQ(f.player.requestOffset(), 60);

    Fixture viewer;
    ASSERT_TRUE(viewer.player.watch("http://panel:8080/u/p/42", declared("xc", "", 2, "Not/AZone"), p, "Late"));
    EXPECT_EQ(viewer.surface.played.value(0), "http://panel:8080/timeshift/u/p/60/2026-12-14:21-00/42.ts");
}

// A stream that can seek itself is seeked, not asked for again; a source
// that names no start (vod) can only be seeked that way.
TEST(ArchivePlayer, SeeksInsideASeekableStream)
{
    Fixture f;
    f.surface.seekable = true;
    const archiveaddress::Programme p{Start, Start + 3600, "ep-7"};
    ASSERT_TRUE(f.player.watch("http://v/live", declared("vod", "http://v/vod/{catchup-id}.mp4"), p, "Show"));
    EXPECT_EQ(f.surface.played, QStringList{"http://v/vod/ep-7.mp4"});
    EXPECT_EQ(f.player.precision(), 0);
    f.surface.streamAt = 300;
    f.player.seekBy(60);
    EXPECT_EQ(f.surface.seeks, QList<double>{360});
    EXPECT_EQ(f.surface.played.size(), 1);
    EXPECT_EQ(f.player.position(), 360);

    f.surface.seekable = false;
    f.player.seekBy(60); // nothing can move it: it plays on
    EXPECT_EQ(f.surface.played.size(), 1);
    EXPECT_TRUE(f.player.isActive());
}

TEST(ArchivePlayer, FailuresAndRefusals)
{
    Fixture f;
    const archiveaddress::Programme p{Start, Start + 3600, {}};
    ASSERT_TRUE(f.player.watch("http://h/ch.m3u8", declared("shift"), p, "Film"));
    f.player.streamEnded(true);
    EXPECT_FALSE(f.player.isActive());
    EXPECT_EQ(f.surface.messages, QStringList{"Archive unavailable for this programme"});
    EXPECT_EQ(f.surface.live, 1);
    EXPECT_FALSE(f.surface.state);

    // Another channel started: over, and nothing is played for it.
    ASSERT_TRUE(f.player.watch("http://h/ch.m3u8", declared("shift"), p, "Film"));
    f.player.channelChanged();
    EXPECT_FALSE(f.player.isActive());
    EXPECT_EQ(f.surface.live, 1);
    f.player.streamEnded(true); // a late report of the old stream changes nothing
    EXPECT_EQ(f.surface.messages.size(), 1);

    struct Refused
    {
        CatchupDeclaration declaration;
        archiveaddress::Programme programme;
        QString stream;
    } refused[] = {
        {declared("none"), p, "http://h/ch.m3u8"},
        {declared("shift", "", 0), p, "http://h/ch.m3u8"},
        {declared("shift", "", 1), {Start - 2 * 86400, Start - 2 * 86400 + 3600, {}}, "http://h/ch.m3u8"}, // too old
        {declared("shift"), {f.now + 60, f.now + 3600, {}}, "http://h/ch.m3u8"},                           // not yet
        {declared("flussonic"), p, "http://h/ch/playlist.m3u8"}, // not a shape the kind rewrites
        // An archive on a host a third party's guide named.
        {declared("vod", "{catchup-id}"), {Start, Start + 3600, "http://elsewhere/x.ts", "http://epg.example/g.xml"}, "http://h/ch.m3u8"},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.declaration.kind.toStdString() + " " + r.stream.toStdString());
        const int played = f.surface.played.size();
        QString why;
        EXPECT_FALSE(f.player.watch(r.stream, r.declaration, r.programme, "X", &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(f.player.isActive());
        EXPECT_EQ(f.surface.played.size(), played);
    }
    QString why;
    EXPECT_FALSE(f.player.watch("http://h/ch.m3u8", declared("vod", "{catchup-id}"),
                                {Start, Start + 3600, "http://elsewhere/x.ts", {}}, "X", &why));
    EXPECT_EQ(why, QStringLiteral("The guide sends this programme to another server: not asked for"));

    // From the channel's own guide: played, without the channel's headers.
    ASSERT_TRUE(f.player.watch("http://h/ch.m3u8", declared("vod", "{catchup-id}"),
                               {Start, Start + 3600, "http://elsewhere/x.ts", "http://h/xmltv.php"}, "X"));
    EXPECT_EQ(f.surface.played.constLast(), QStringLiteral("http://elsewhere/x.ts"));
    EXPECT_FALSE(f.surface.withHeaders.constLast());
    ASSERT_TRUE(f.player.watch("http://h/ch.m3u8", declared("shift"), p, "Film"));
    EXPECT_TRUE(f.surface.withHeaders.constLast());
}
