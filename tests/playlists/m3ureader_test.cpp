#include "playlists/m3ureader.h"

#include <gtest/gtest.h>

using namespace m3u;

namespace {

const QUrl WebBase(QStringLiteral("http://lists.example.net/tv/all.m3u"));

// Looks like the lists providers and public collections publish: attributes
// in varied order, quotes around commas, non-Latin names, options between
// the #EXTINF and its address.
const QByteArray RealLooking =
    "\xEF\xBB\xBF#EXTM3U x-tvg-url=\"http://g.example/a.xml.gz, http://g.example/b.xml\" tvg-shift=\"-1\"\r\n"
    "#EXTINF:-1 tvg-id=\"news.uk\" tvg-name=\"News UK\" tvg-logo=\"http://l.example/news.png\" group-title=\"News;UK\",News, Weather & Sport\r\n"
    "http://s.example/news/index.m3u8\r\n"
    "\r\n"
    "#EXTINF:0 group-title=\"Кино\" tvg-chno=\"12\" tvg-id=\"kino.ru\",Кино ТВ (720p)\r\n"
    "#EXTVLCOPT:http-user-agent=\"Box/2.0 (Linux)\"\r\n"
    "#EXTVLCOPT:http-referrer=http://s.example/\r\n"
    "#KODIPROP:inputstream.adaptive.license_type=clearkey\r\n"
    "live/kino.m3u8\r\n"
    "#EXTINF:-1 radio=\"true\" tvg-logo=\"logos/r1.png\",Radio One\n"
    "#EXTGRP:Radio\n"
    "http://s.example/r1.aac|User-Agent=Mozilla%2F5.0&Referer=http://s.example/r\n"
    "# a comment\n"
    "#EXTINF:-1,Lost entry without address\n"
    "#EXTINF:-1 http-user-agent=\"Agent, with comma\" tvg-country=\"FR\",France 24\r"
    "https://f.example/24.m3u8|User-Agent=\"Quoted Agent\"|Referer=\"http://f.example/\"\r"
    "rtmp://bare.example/live/stream\n";

QByteArray header(const Entry &e, const QByteArray &name)
{
    for (const Header &h : e.headers)
        if (h.name == name)
            return h.value;
    return {};
}

} // namespace

TEST(M3uReader, ReadsWhatRealFilesHold)
{
    const Playlist p = read(RealLooking, WebBase);
    EXPECT_TRUE(p.hasHeader);
    EXPECT_TRUE(p.error.isEmpty());
    ASSERT_EQ(p.guideAddresses.size(), 2u);
    EXPECT_EQ(p.guideAddresses[0], "http://g.example/a.xml.gz");
    EXPECT_EQ(p.guideAddresses[1], "http://g.example/b.xml");
    EXPECT_EQ(p.tvgShift, "-1");
    ASSERT_EQ(p.entries.size(), 5u);
    EXPECT_EQ(p.skipped, 1); // the #EXTINF without an address

    const Entry &news = p.entries[0];
    EXPECT_EQ(news.name, "News, Weather & Sport");
    EXPECT_EQ(news.address, "http://s.example/news/index.m3u8");
    EXPECT_EQ(news.tvgId, "news.uk");
    EXPECT_EQ(news.tvgName, "News UK");
    EXPECT_EQ(news.tvgLogo, "http://l.example/news.png");
    EXPECT_EQ(news.group, "News"); // first of several groups

    const Entry &kino = p.entries[1];
    EXPECT_EQ(kino.name, QByteArray("Кино ТВ (720p)"));
    EXPECT_EQ(kino.group, QByteArray("Кино"));
    EXPECT_EQ(kino.channelNumber, 12);
    EXPECT_EQ(kino.address, "http://lists.example.net/tv/live/kino.m3u8"); // relative, resolved
    EXPECT_EQ(header(kino, "User-Agent"), "Box/2.0 (Linux)");
    EXPECT_EQ(header(kino, "Referer"), "http://s.example/");

    const Entry &radio = p.entries[2];
    EXPECT_TRUE(radio.radio);
    EXPECT_EQ(radio.group, "Radio");
    EXPECT_EQ(radio.tvgLogo, "http://lists.example.net/tv/logos/r1.png");
    EXPECT_EQ(radio.address, "http://s.example/r1.aac");
    EXPECT_EQ(header(radio, "User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(header(radio, "Referer"), "http://s.example/r");

    const Entry &france = p.entries[3];
    EXPECT_EQ(france.name, "France 24");
    EXPECT_EQ(france.tvgCountry, "FR");
    EXPECT_EQ(france.address, "https://f.example/24.m3u8");
    // The suffix wins over the attribute: it is closer to the address.
    EXPECT_EQ(header(france, "User-Agent"), "Quoted Agent");
    EXPECT_EQ(header(france, "Referer"), "http://f.example/");

    const Entry &bare = p.entries[4];
    EXPECT_EQ(bare.address, "rtmp://bare.example/live/stream");
    EXPECT_EQ(bare.name, "rtmp://bare.example/live/stream");
}

TEST(M3uReader, NamesAndAttributes)
{
    const struct {
        const char *line;
        QByteArray name, group, id;
    } cases[] = {
        {"#EXTINF:-1,Plain", "Plain", "", ""},
        {"#EXTINF:-1 tvg-id=\"a\" group-title=\"G, with comma\",Name", "Name", "G, with comma", "a"},
        {"#EXTINF:-1 group-title=G tvg-id=b,Unquoted values", "Unquoted values", "G", "b"},
        {"#EXTINF:-1 TVG-ID=\"c\" Group-Title=\"Mixed case keys\",N", "N", "Mixed case keys", "c"},
        {"#EXTINF:-1 tvg-name=\"Fallback name\",", "Fallback name", "", ""},
        {"#EXTINF:-1 tvg-name=\"unterminated, quote,Name", "unterminated, quote,Name", "", ""},
        {"#EXTINF:-1 group-title=\"A;B;C\",Several groups", "Several groups", "A", ""},
        {"#EXTINF:-1 group-title=\" Spaced \" ,  Spaced name  ", "Spaced name", "Spaced", ""},
        {"#EXTINF:-1 tvg-id=\"\xE6\x97\xA5\xE6\x9C\xAC\",\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "",
         "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"#EXTINF:-1 tvg-id=\"x\"\tgroup-title=\"tab\",Tabs", "Tabs", "tab", "x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const Playlist p = read(QByteArray("#EXTM3U\n") + c.line + "\nhttp://h/s\n");
        ASSERT_EQ(p.entries.size(), 1u);
        EXPECT_EQ(p.entries[0].name, c.name.isEmpty() ? QByteArray("http://h/s") : c.name);
        EXPECT_EQ(p.entries[0].group, c.group);
        EXPECT_EQ(p.entries[0].tvgId, c.id);
    }
}

TEST(M3uReader, AddressesAndTheirBase)
{
    const QUrl fileBase = QUrl::fromLocalFile(QStringLiteral("/home/v/lists/tv.m3u"));
    const struct {
        QByteArray address;
        QUrl base;
        QByteArray expected; // empty: skipped
    } cases[] = {
        {"http://h/a.m3u8", {}, "http://h/a.m3u8"},
        {"a.m3u8", WebBase, "http://lists.example.net/tv/a.m3u8"},
        {"/abs/a.m3u8", WebBase, "http://lists.example.net/abs/a.m3u8"},
        {"//cdn.example/a.ts", WebBase, "http://cdn.example/a.ts"},
        {"../../../../etc/passwd", WebBase, "http://lists.example.net/etc/passwd"},
        {"a.m3u8", fileBase, ""},               // relative in a local list: would be a local file
        {"a.m3u8", {}, ""},
        {"file:///etc/passwd", WebBase, ""},
        {"FILE:///etc/passwd", {}, ""},
        {"data:text/plain,hi", {}, ""},
        {"udp://@239.0.0.1:1234", {}, "udp://@239.0.0.1:1234"},
        {"http://h/with space.ts", {}, "http://h/with%20space.ts"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const Playlist p = read("#EXTM3U\n#EXTINF:-1,X\n" + c.address + "\n", c.base);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(p.entries.empty());
            EXPECT_EQ(p.skipped, 1);
        } else {
            ASSERT_EQ(p.entries.size(), 1u);
            EXPECT_EQ(p.entries[0].address, c.expected);
        }
    }
}

TEST(M3uReader, LineEndsEncodingsAndHeaders)
{
    const QByteArray body = "#EXTINF:-1,Caf\xC3\xA9\nhttp://h/1\n#EXTINF:-1,Two\nhttp://h/2\n";
    const QByteArray variants[] = {
        "#EXTM3U\n" + body,
        "\xEF\xBB\xBF#EXTM3U\n" + body,
        QByteArray("#EXTM3U\n" + body).replace('\n', "\r\n"),
        QByteArray("#EXTM3U\n" + body).replace('\n', '\r'),
        "  \n\t#EXTM3U\n" + body,
    };
    for (const QByteArray &v : variants) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_TRUE(isPlaylist(v));
        const Playlist p = read(v);
        ASSERT_EQ(p.entries.size(), 2u);
        EXPECT_EQ(p.entries[0].name, "Caf\xC3\xA9");
        EXPECT_EQ(p.entries[1].address, "http://h/2");
    }
    // Not valid UTF-8: read as Windows-1252 and returned as UTF-8.
    const Playlist latin = read("#EXTM3U\n#EXTINF:-1,Caf\xE9 \x80\nhttp://h/1\n");
    ASSERT_EQ(latin.entries.size(), 1u);
    EXPECT_EQ(latin.entries[0].name, "Caf\xC3\xA9 \xE2\x82\xAC");

    EXPECT_FALSE(isPlaylist("http://h/1\n"));
    EXPECT_FALSE(isPlaylist("x#EXTM3U"));
}

TEST(M3uReader, HeadersStayHeaders)
{
    // Values can never smuggle a line break or another option; unknown
    // option lines are not passed on.
    const Playlist p = read("#EXTM3U\n"
                            "#EXTINF:-1 user-agent=\"A\r\",X\n"
                            "#EXTVLCOPT:network-caching=1000\n"
                            "#EXTVLCOPT:http-user-agent=Two\x01Lines\n"
                            "http://h/1|User-Agent=x&X-Forwarded-For=1.2.3.4&Bad Name=v&Referer=\n");
    ASSERT_EQ(p.entries.size(), 1u);
    const Entry &e = p.entries[0];
    EXPECT_EQ(header(e, "User-Agent"), "x");
    EXPECT_EQ(header(e, "X-Forwarded-For"), "1.2.3.4");
    EXPECT_EQ(header(e, "Bad Name"), "");
    EXPECT_EQ(header(e, "Referer"), ""); // empty values are not sent
    for (const Header &h : e.headers) {
        EXPECT_FALSE(h.value.contains('\r'));
        EXPECT_FALSE(h.value.contains('\n'));
        EXPECT_FALSE(h.name.contains(' '));
    }
}

TEST(M3uReader, BadInputIsSkippedOrNamed)
{
    // No header and no address: a one-line reason.
    EXPECT_FALSE(read(QByteArray(4096, '\0')).error.isEmpty());
    EXPECT_FALSE(read("\x1f\x8b\x08\x00binary").error.isEmpty());
    EXPECT_FALSE(read("#EXTM3U\n").error.isEmpty());

    // Bare addresses without any header are still a list.
    EXPECT_EQ(read("http://h/1\nhttp://h/2\n").entries.size(), 2u);

    // An overlong line spoils only its own entry.
    QByteArray longLine = "#EXTM3U\n#EXTINF:-1,Long\nhttp://h/" + QByteArray(MaxLineBytes + 1, 'a') +
                          "\n#EXTINF:-1,Fine\nhttp://h/fine\n";
    Playlist p = read(longLine);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].name, "Fine");
    EXPECT_EQ(p.skipped, 1);

    // An #EXTINF storm without addresses.
    QByteArray storm = "#EXTM3U\n";
    for (int i = 0; i < 20000; ++i)
        storm += "#EXTINF:-1 tvg-id=\"x\",Storm\n";
    storm += "http://h/last\n";
    p = read(storm);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.skipped, 19999);

    // Past the size limit: refused whole, without reading.
    EXPECT_FALSE(read(QByteArray(MaxPlaylistBytes + 1, '#')).error.isEmpty());
}

// Archive declarations: the header's are every entry's defaults, an entry's
// own values win, timeshift and tvg-rec are days of the shift kind.
TEST(M3uReader, CatchupDeclarations)
{
    const Playlist p = read(
        "#EXTM3U catchup=\"Append\" catchup-source=\"?utc={utc}\" catchup-days=\"5\" catchup-correction=\"-1.5\"\n"
        "#EXTINF:-1,Defaults\nhttp://h/1\n"
        "#EXTINF:-1 catchup-type=\"flussonic\" catchup-days=\"2\",Own kind and days\nhttp://h/2/index.m3u8\n"
        "#EXTINF:-1 catchup=\"xc\" catchup-source=\"\" catchup-days=\"x\",Bad days keep the default\nhttp://h/u/p/3.ts\n");
    struct Expected
    {
        const char *kind, *source;
        int days;
        const char *correction;
    } expected[] = {
        {"append", "?utc={utc}", 5, "-1.5"},
        {"flussonic", "?utc={utc}", 2, "-1.5"},
        {"xc", "?utc={utc}", 5, "-1.5"},
    };
    ASSERT_EQ(p.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(p.entries[i].name.toStdString());
        EXPECT_EQ(p.entries[i].catchup.kind, QByteArray(expected[i].kind));
        EXPECT_EQ(p.entries[i].catchup.source, QByteArray(expected[i].source));
        EXPECT_EQ(p.entries[i].catchup.days, expected[i].days);
        EXPECT_EQ(p.entries[i].catchup.correction, QByteArray(expected[i].correction));
    }

    const Playlist q = read("#EXTM3U\n"
                            "#EXTINF:-1 timeshift=\"3\",Shift\nhttp://h/a\n"
                            "#EXTINF:-1 tvg-rec=\"7\" catchup=\"default\" catchup-source=\"http://a/{utc}\",Rec\nhttp://h/b\n"
                            "#EXTINF:-1 timeshift=\"0\",None\nhttp://h/c\n");
    ASSERT_EQ(q.entries.size(), 3u);
    EXPECT_EQ(q.entries[0].catchup.kind, QByteArray("shift"));
    EXPECT_EQ(q.entries[0].catchup.days, 3);
    EXPECT_EQ(q.entries[1].catchup.kind, QByteArray("default"));
    EXPECT_EQ(q.entries[1].catchup.days, 7);
    EXPECT_FALSE(q.entries[2].catchup.declared());
}
