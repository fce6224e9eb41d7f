// Archive addresses as providers expect them: each kind's rewrite, every
// placeholder in every occurrence, date parts in the right zone, request
// options kept, and no address at all where a placeholder cannot be filled.
#include "catchup/archiveaddress.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

using namespace archiveaddress;

namespace {

const qint64 S = QDateTime(QDate(2026, 12, 14), QTime(20, 0), QTimeZone::utc()).toSecsSinceEpoch();
const QString s = QString::number(S);
const QString n = QString::number(S + 1800);

} // namespace

TEST(ArchiveAddress, KindsAndPlaceholders)
{
    struct Case
    {
        Kind kind;
        QString stream;
        QString source;
        QString expected;
        qint64 stop = S + 3600;
        qint64 now = S + 1800; // the programme runs: half an hour so far
    } cases[] = {
        {Kind::Append, "http://h/ch/index.m3u8", "?utc={utc}&lutc={lutc}", "http://h/ch/index.m3u8?utc=" + s + "&lutc=" + n},
        {Kind::Shift, "http://h/ch.m3u8?token=1", "", "http://h/ch.m3u8?token=1&utc=" + s + "&lutc=" + n},
        {Kind::Shift, "http://h/ch.m3u8", "", "http://h/ch.m3u8?utc=" + s + "&lutc=" + n},
        {Kind::Shift, "http://h/ch.m3u8|User-Agent=X&Referer=http://r/", "",
         "http://h/ch.m3u8?utc=" + s + "&lutc=" + n + "|User-Agent=X&Referer=http://r/"},
        {Kind::Default, "http://h/live.ts", "http://a/{Y}/{m}/{d}/{H}-{M}-{S}.ts?d={duration}&e=${end}",
         "http://a/2026/12/14/20-00-00.ts?d=1800&e=" + QString::number(S + 3600)},
        {Kind::Default, "http://h/live.ts", "", "http://h/live.ts"},
        {Kind::Flussonic, "http://f/CH/mpegts?token=t", "", "http://f/CH/timeshift_abs-" + s + ".ts?token=t"},
        {Kind::Flussonic, "http://f/CH/index.m3u8", "", "http://f/CH/timeshift_rel-1800.m3u8"},
        {Kind::Flussonic, "http://f/CH/mono.m3u8?a=b", "", "http://f/CH/mono-timeshift_rel-1800.m3u8?a=b"},
        // The panel's archive is MPEG-TS also when the account plays HLS.
        {Kind::Xc, "http://p:8080/live/u/pw/123.m3u8", "", "http://p:8080/timeshift/u/pw/30/2026-12-14:20-00/123.ts"},
        {Kind::Xc, "http://p/u/pw/123", "", "http://p/timeshift/u/pw/30/2026-12-14:20-00/123.ts"},
        {Kind::Vod, "http://h/live.ts", "http://v/{catchup-id}.mp4?x={catchup-id}", "http://v/abc.mp4?x=abc"},
        // Every occurrence, the dollar forms, the formatted forms.
        {Kind::Append, "http://h/a", "?{utc}-{utc}&${start}&${now}&${timestamp}&${duration}",
         "http://h/a?" + s + "-" + s + "&" + s + "&" + n + "&" + n + "&1800"},
        {Kind::Append, "http://h/a", "?b={utc:Y-m-d H:M:S}&e={utcend:YmdHMS}&n={lutc:H.M}",
         "http://h/a?b=2026-12-14 20:00:00&e=20261214210000&n=20.30"},
        // A past programme lasts its length; one without a stop an hour; an
        // offset is never below 0.
        {Kind::Append, "http://h/a", "?d={duration}", "http://h/a?d=3600", S + 3600, S + 7200},
        {Kind::Append, "http://h/a", "?d={duration:60}&e={utcend}", "http://h/a?d=60&e=" + QString::number(S + 3600), 0,
         S + 7200},
        {Kind::Append, "http://h/a", "?o={offset:1}", "http://h/a?o=0", S + 3600, S - 100},
        // Date patterns with a begin, end or now mark and a zone after the
        // bar; start and end with a format.
        {Kind::Default, "http://h/live.ts", "http://a/ch/${(b)yyyyMMddHHmmss|UTC}-${(e)HHmmss}.ts",
         "http://a/ch/20261214200000-210000.ts"},
        {Kind::Default, "http://h/live.ts", "http://a/?from=${(b)yyyy-MM-dd HH:mm|+03:00}&to=${(e)yyMMdd-HH|GMT-5}&n=${(n)HHmm}",
         "http://a/?from=2026-12-14 23:00&to=261214-16&n=2030"},
        {Kind::Default, "http://h/live.ts", "http://a/${(b)yyyyMMdd|Europe/Berlin}/${(b)HH}.m3u8", "http://a/20261214/20.m3u8"},
        {Kind::Default, "http://h/live.ts", "http://a/${start:yyyyMMddHHmmss}/${end:Y-m-d H:M:S}/${now:%Y%m%d%H%M}",
         "http://a/20261214200000/2026-12-14 21:00:00/202612142030"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.stream + QLatin1Char(' ') + c.source));
        Times t;
        t.now = c.now;
        t.zone = QTimeZone::utc();
        QString problem;
        EXPECT_EQ(build(c.kind, c.stream, c.source, {S, c.stop, QStringLiteral("abc")}, t, &problem), c.expected);
        EXPECT_TRUE(problem.isEmpty()) << qPrintable(problem);
    }
}

// The channel's options (a secret Referer) never travel to a host a guide's
// catchup-id names; such a host is asked at all only when that guide came
// from the channel's own hosts.
TEST(ArchiveAddress, AGuidesHostGetsNoHeadersAndOnlyFromTheChannelsOwnGuide)
{
    const QString stream = QStringLiteral("http://tv.example:8000/ch/7.m3u8|Referer=http://tv.example/secret-token");
    const struct
    {
        QString source;
        QString catchupId;
        QString guide;
        QString expected; // empty: refused
        bool foreign;
    } cases[] = {
        // On the channel's own host, or one catchup-source writes out: as ever.
        {"http://tv.example:8000/archive/{catchup-id}", "a1", "", "http://tv.example:8000/archive/a1|Referer=http://tv.example/secret-token", false},
        {"https://vod.example/{catchup-id}.m3u8", "a1", "", "https://vod.example/a1.m3u8|Referer=http://tv.example/secret-token", false},
        {"{catchup-id}", "http://TV.example:8000/x.ts", "", "http://TV.example:8000/x.ts|Referer=http://tv.example/secret-token", false},
        // Another host from a guide of the channel's host: without headers.
        {"{catchup-id}", "http://other.example/x.ts", "http://tv.example:8000/xmltv.php", "http://other.example/x.ts", true},
        // From a third party's guide, or one of unknown origin: refused.
        {"{catchup-id}", "http://other.example/x.ts", "http://epg.example/guide.xml", "", true},
        {"{catchup-id}", "http://other.example/x.ts", "", "", true},
        // Same host, another port or scheme: another origin.
        {"{catchup-id}", "http://tv.example:9000/x.ts", "http://epg.example/g.xml", "", true},
        {"{catchup-id}", "https://tv.example:8000/x.ts", "http://epg.example/g.xml", "", true},
        // A placeholder in the host is the guide's doing too.
        {"http://{catchup-id}/x.ts", "other.example", "http://epg.example/g.xml", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.source + QLatin1Char(' ') + c.catchupId + QLatin1Char(' ') + c.guide));
        Times t;
        t.now = S + 1800;
        Programme p{S, S + 3600, c.catchupId};
        p.guideAddress = c.guide;
        QString problem;
        bool foreign = !c.foreign;
        EXPECT_EQ(build(Kind::Vod, stream, c.source, p, t, &problem, &foreign), c.expected);
        EXPECT_EQ(foreign, c.foreign);
        EXPECT_EQ(problem.isEmpty(), !c.expected.isEmpty()) << qPrintable(problem);
    }
}

TEST(ArchiveAddress, ZoneCorrectionAndFaults)
{
    // 20:00 UTC is 21:00 in Berlin in December; a correction of 1.5 hours
    // makes it 22:30.
    Times t;
    t.now = S + 1800;
    t.zone = QTimeZone("Europe/Berlin");
    t.correctionHours = 1.5;
    EXPECT_EQ(expand(QStringLiteral("{H}-{M}"), {S, S + 3600, {}}, t), QStringLiteral("22-30"));

    // A zone of its own wins over the archive's.
    EXPECT_EQ(expand(QStringLiteral("${(b)HHmm}/${(b)HHmm|UTC}"), {S, S + 3600, {}}, t), QStringLiteral("2230/2130"));

    // A bad divisor stays as text and is named.
    QString problem;
    EXPECT_EQ(expand(QStringLiteral("a{duration:0}b{offset:x}"), {S, S + 3600, {}}, t, &problem),
              QStringLiteral("a{duration:0}b{offset:x}"));
    EXPECT_FALSE(problem.isEmpty());

    // Whatever cannot be filled gives no address, never a request with the
    // placeholder in it.
    for (const char *source : {"?d={duration:0}", "?x={nothing}", "?y=${what}", "?z=${(b)yyyyMMdd|Mars/Base}",
                               "?q=${(q)HHmm}", "?e=${(e)}", "?f=${start:}", "?g=${(b)yyyy", "?h={utc:Y}{weird(x)}"}) {
        problem.clear();
        EXPECT_TRUE(build(Kind::Append, QStringLiteral("http://h/a"), QString::fromLatin1(source), {S, S + 3600, {}}, t,
                          &problem)
                        .isEmpty())
            << source;
        EXPECT_FALSE(problem.isEmpty()) << source;
    }

    // A correction no zone needs (or not a number) gives none either.
    for (const double hours : {25.0, -1e9, std::nan("")}) {
        Times bad = t;
        bad.correctionHours = hours;
        problem.clear();
        EXPECT_TRUE(build(Kind::Shift, QStringLiteral("http://h/a"), {}, {S, S + 3600, {}}, bad, &problem).isEmpty()) << hours;
        EXPECT_FALSE(problem.isEmpty());
    }

    // Shapes a kind cannot rewrite give no address.
    for (auto [kind, stream] : {std::pair{Kind::Flussonic, "http://f/CH/other.m3u8"}, {Kind::Xc, "http://p/only/two"},
                                {Kind::None, "http://h/a"}}) {
        problem.clear();
        EXPECT_TRUE(build(kind, QString::fromLatin1(stream), {}, {S, S + 3600, {}}, t, &problem).isEmpty()) << stream;
        EXPECT_FALSE(problem.isEmpty());
    }

    // Names without regard to case.
    const std::pair<const char *, Kind> names[] = {{"Flussonic-HLS", Kind::Flussonic}, {"fs", Kind::Flussonic},
                                                   {"flussonic-ts", Kind::Flussonic}, {"XC", Kind::Xc},
                                                   {" Append ", Kind::Append}, {"shift", Kind::Shift},
                                                   {"default", Kind::Default}, {"VOD", Kind::Vod}, {"", Kind::None},
                                                   {"other", Kind::None}};
    for (const auto &[name, kind] : names)
        EXPECT_EQ(kindOf(QString::fromLatin1(name)), kind) << name;
}

// How precisely a new request can name where to start decides where a seek
// lands; a source that names no start cannot be asked again at all.
TEST(ArchiveAddress, StartPrecision)
{
    const struct
    {
        Kind kind;
        QString source;
        int seconds;
    } cases[] = {
        {Kind::Shift, "", 1},
        {Kind::Flussonic, "", 1},
        {Kind::Xc, "", 60},
        {Kind::Default, "http://a/{utc}.ts", 1},
        {Kind::Default, "http://a/${start}-${end}.ts", 1},
        {Kind::Append, "?t={offset:60}", 60},
        {Kind::Default, "http://a/{Y}{m}{d}/{H}{M}.ts", 60},
        {Kind::Default, "http://a/{utc:Y-m-d H:M:S}.ts", 1},
        {Kind::Default, "http://a/{utc:Ymd-H}.ts?d={duration}", 3600},
        {Kind::Default, "http://a/${(b)yyyyMMddHHmmss|UTC}.ts", 1},
        {Kind::Default, "http://a/${(b)yyyyMMdd}/${(b)HH}-${(e)HHmm}.ts", 3600},
        {Kind::Default, "http://a/${start:yyyy-MM-dd HH:mm}.ts", 60},
        {Kind::Default, "http://a/${(b)yyyyMMdd}.ts", 0},
        {Kind::Default, "http://a/{lutc}.ts", 0},
        {Kind::Default, "", 0},
        {Kind::Vod, "http://v/{catchup-id}.mp4", 0},
        {Kind::None, "http://a/{utc}", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(startPrecision(c.kind, c.source), c.seconds) << c.source.toStdString();
}
