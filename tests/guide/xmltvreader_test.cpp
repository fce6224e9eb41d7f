/*
 * Tests XMLTV time parsing, episode-number formatting and the streaming Reader, which hands each
 * channel and programme to callbacks. Times become UTC seconds, with a flag for zone names the
 * parser does not know. The reader is fed in slices and then finished. Programmes with a bad time,
 * no channel or a stop before their start are skipped and counted, and the rest of the document
 * still reads. Malformed XML, a root that is not XMLTV, undefined entities and entity expansion
 * make the reader fail with an error.
 */
#include "guide/xmltvreader.h"
#include "guide/xmltvtime.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <vector>

using namespace xmltv;

namespace {

// Expected values are built in UTC, so the results do not depend on the zone of the machine
// running the tests.
qint64 utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

// The reader's callbacks move each item into these vectors. The vectors are declared before
// reader, so they exist before the callbacks that capture this can run.
struct Collected
{
    std::vector<Channel> channels;
    std::vector<Programme> programmes;
    Reader reader{[this](Channel &&c) { channels.push_back(std::move(c)); },
                  [this](Programme &&p) { programmes.push_back(std::move(p)); }};
};

// Two channels and six programmes. Three programmes are invalid: the one with a bad time, the one
// with an empty channel, and the one whose stop comes before its start. The programme in zone XYZ
// is kept but counted as having an unknown zone.
const QByteArray Guide = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tv SYSTEM "xmltv.dtd">
<tv generator-info-name="x">
  <channel id="one.uk">
    <display-name lang="en">One HD</display-name>
    <display-name>BBC-ish One</display-name>
    <icon src="http://l.example/one.png"/>
    <url>http://one.example</url>
  </channel>
  <channel id="kino.ru"><display-name>Кино ТВ</display-name></channel>
  <programme start="20261213200000 +0100" stop="20261213210000 +0100" channel="one.uk">
    <title lang="en">News &amp; Weather</title>
    <title lang="fr">Infos</title>
    <sub-title>Late</sub-title>
    <desc>Headlines.</desc>
    <category>News</category>
    <credits><actor>Someone</actor></credits>
  </programme>
  <programme start="202612132100" channel="one.uk"><title>No stop, minutes only</title></programme>
  <programme start="20261213220000 CET" stop="20261213210000 CET" channel="one.uk"><title>Stop before start</title></programme>
  <programme start="garbage" channel="one.uk"><title>Bad time</title></programme>
  <programme start="20261213220000" channel=""><title>No channel</title></programme>
  <programme start="20261213230000 XYZ" channel="kino.ru"><title>Фильм</title></programme>
</tv>
)";

} // namespace

TEST(XmltvTime, Forms)
{
    // Offsets are subtracted to get UTC: 20:00 at +0100 is 19:00, and 20:00 at -0530 is 01:30 on
    // the next day. A time without a zone, or with a zone the parser does not know, is read as
    // UTC. The invalid rows cover an impossible date, hour 25, an odd number of digits, an empty
    // string, text that is not a time and an out-of-range offset.
    const struct { const char *text; bool valid; qint64 expected; bool unknownZone; } cases[] = {
        {"20261213200000 +0100", true, utc(2026, 12, 13, 19, 0), false},
        {"20261213200000 -0530", true, utc(2026, 12, 14, 1, 30), false},
        {"20261213200000 +01:00", true, utc(2026, 12, 13, 19, 0), false},
        {"20261213200000", true, utc(2026, 12, 13, 20, 0), false},     // no zone: UTC
        {"202612132000", true, utc(2026, 12, 13, 20, 0), false},       // minutes only
        {"2026121320", true, utc(2026, 12, 13, 20, 0), false},
        {"20261213", true, utc(2026, 12, 13, 0, 0), false},
        {"20261213200000 CEST", true, utc(2026, 12, 13, 18, 0), false},
        {"20261213200000 gmt", true, utc(2026, 12, 13, 20, 0), false},
        {"20261213200000 XYZ", true, utc(2026, 12, 13, 20, 0), true},  // unknown: UTC, flagged
        {"20260230120000", false, 0, false},                            // no 30 February
        {"20261213250000", false, 0, false},
        {"2026121320000", false, 0, false},                             // odd length
        {"", false, 0, false},
        {"garbage", false, 0, false},
        {"20261213200000 +9999", false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Time t = parseTime(QByteArrayView(c.text));
        EXPECT_EQ(t.valid, c.valid);
        // The UTC value and the zone flag are only meaningful for times that parsed.
        if (c.valid) {
            EXPECT_EQ(t.utc, c.expected);
            EXPECT_EQ(t.unknownZone, c.unknownZone);
        }
    }
}

TEST(XmltvReader, ReadsChannelsAndProgrammes)
{
    // Fed in small pieces, as a download arrives.
    Collected c;
    // Seven-byte slices can cut tags, attributes and multi-byte UTF-8 characters across calls to
    // addData.
    for (qsizetype i = 0; i < Guide.size(); i += 7)
        ASSERT_TRUE(c.reader.addData(Guide.mid(i, 7))) << c.reader.error().toStdString();
    ASSERT_TRUE(c.reader.finish()) << c.reader.error().toStdString();

    ASSERT_EQ(c.channels.size(), 2u);
    EXPECT_EQ(c.channels[0].id, "one.uk");
    // Display names keep their document order.
    EXPECT_EQ(c.channels[0].displayNames, (QStringList{"One HD", "BBC-ish One"}));
    EXPECT_EQ(c.channels[0].icon, "http://l.example/one.png");
    EXPECT_EQ(c.channels[1].displayNames, QStringList{QStringLiteral("Кино ТВ")});

    // Three of the six programmes survive.
    ASSERT_EQ(c.programmes.size(), 3u);
    const Programme &news = c.programmes[0];
    EXPECT_EQ(news.channel, "one.uk");
    // The start 20:00 +0100 is stored as 19:00 UTC.
    EXPECT_EQ(news.start, utc(2026, 12, 13, 19, 0));
    EXPECT_EQ(news.stop, utc(2026, 12, 13, 20, 0));
    EXPECT_EQ(news.title, "News & Weather"); // the first language given
    EXPECT_EQ(news.subTitle, "Late");
    EXPECT_EQ(news.description, "Headlines.");
    EXPECT_EQ(news.category, "News");
    EXPECT_EQ(c.programmes[1].stop, 0);      // none given
    // A stop before its start is a broken programme: dropped, not stretched
    // over the next one.
    EXPECT_EQ(c.programmes[2].title, QStringLiteral("Фильм"));
    EXPECT_EQ(c.reader.skipped(), 3);        // bad time, no channel, stop before start
    // The programme in zone XYZ is counted here but is not dropped.
    EXPECT_EQ(c.reader.unknownZones(), 1);
}

// Episode numbers as guides write them: the counted form (from 0) wins
// over on-screen text, whatever their order.
TEST(XmltvReader, EpisodeNumbers)
{
    // xmltv_ns counts from zero, so "0.1." becomes S01E02. Totals such as "/24" and the spaces
    // around them are ignored. A part given alone yields only that part, as in ".6." giving E07.
    // On-screen text that is not in an S/E form passes through as written. dd_progid and text that
    // is only blank give nothing.
    const struct
    {
        const char *system;
        const char *text;
        const char *shown;
    } forms[] = {
        {"xmltv_ns", "0.1.", "S01E02"},         {"xmltv_ns", " 4 . 11/24 . 0/1 ", "S05E12"},
        {"xmltv_ns", ".6.", "E07"},             {"xmltv_ns", "2..", "S03"},
        {"xmltv_ns", "..", ""},                 {"xmltv_ns", "x.y.", ""},
        {"onscreen", "S1 E2", "S01E02"},        {"onscreen", "s03e10", "S03E10"},
        {"onscreen", "Folge 12", "Folge 12"},   {"dd_progid", "EP01234567.0001", ""},
        {"SxxExx", "S2E5", "S02E05"},           {"onscreen", "   ", ""},
    };
    for (const auto &f : forms)
        EXPECT_EQ(episodeText(QString::fromLatin1(f.system), QString::fromLatin1(f.text)), QString::fromUtf8(f.shown))
            << f.system << " " << f.text;

    // A counted number wins whatever its position: A shows S01E02, not "Ep. 2", and B shows
    // S02E05, not S9E9. C has only on-screen text, which is normalised to S01E03, and D has no
    // number, so its episode stays empty.
    Collected c;
    ASSERT_TRUE(c.reader.addData(R"(<tv>
      <programme start="20261213200000 +0000" channel="a"><title>A</title>
        <episode-num system="onscreen">Ep. 2</episode-num><episode-num system="xmltv_ns">0.1.</episode-num></programme>
      <programme start="20261213210000 +0000" channel="a"><title>B</title>
        <episode-num system="xmltv_ns">1.4.</episode-num><episode-num system="onscreen">S9E9</episode-num></programme>
      <programme start="20261213220000 +0000" channel="a"><title>C</title>
        <episode-num system="onscreen">S1E3</episode-num></programme>
      <programme start="20261213230000 +0000" channel="a"><title>D</title></programme>
    </tv>)"));
    ASSERT_TRUE(c.reader.finish()) << c.reader.error().toStdString();
    ASSERT_EQ(c.programmes.size(), 4u);
    EXPECT_EQ(c.programmes[0].episode, "S01E02");
    EXPECT_EQ(c.programmes[1].episode, "S02E05");
    EXPECT_EQ(c.programmes[2].episode, "S01E03");
    EXPECT_TRUE(c.programmes[3].episode.isEmpty());
}

TEST(XmltvReader, BrokenInputSaysWhy)
{
    const struct { const char *what; QByteArray doc; } cases[] = {
        {"unclosed", "<tv><channel id=\"a\"><display-name>A</display-name>"},
        {"bad entity", "<tv><programme start=\"20261213\" channel=\"a\"><title>&nope;</title></programme></tv>"},
        {"not xmltv", "<html><body/></html>"},
        {"not xml", "\x1f\x8b\x08\x00 binary"},
        {"empty", ""},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<tv><programme start=\"20261213\" channel=\"a\"><title>&x;</title></programme></tv>"},
        {"entity bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
         "<tv><programme start=\"20261213\" channel=\"a\"><title>&e;&e;&e;&e;</title></programme></tv>"},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.what);
        Collected c;
        const bool ok = c.reader.addData(cs.doc) && c.reader.finish();
        // This case may succeed or fail; it only requires that the external entity's target never
        // appears in a title.
        if (QByteArray(cs.what) == "external entity") {
            // Never resolved: the title holds no file contents whatever happens.
            for (const Programme &p : c.programmes)
                EXPECT_FALSE(p.title.contains(QStringLiteral("root")));
            continue;
        }
        // In the entity bomb case each level multiplies the text by ten: a is 10 characters, so e
        // is 100,000 and four copies of it would make 400,000.
        EXPECT_FALSE(ok);
        EXPECT_FALSE(c.reader.error().isEmpty());
        // Any programme delivered before the failure still has its title capped at MaxTextChars.
        for (const Programme &p : c.programmes)
            EXPECT_LE(p.title.size(), MaxTextChars);
    }
}
