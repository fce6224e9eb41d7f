/*
 * Tests the stream address checks, the settings file parser and the surface's behaviour without a
 * display, with no network and no window. StreamAddress must accept only network-stream schemes
 * written with :// and refuse control characters, NUL and over-long addresses, and it lower-cases
 * nothing but the scheme. MovieSettings reads key=value text: only known keys are taken, values
 * outside their range or set fall back to the default, and options come out in one fixed order.
 * load falls back to the defaults for files that are missing or too large.
 */
#include "video/moviesettings.h"
#include "video/videosurface.h"
#include "video/streamaddress.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char *address;
    bool playable;
};

TEST(StreamAddress, OnlyNetworkStreamSchemesArePlayable)
{
    // The scheme must open the address: a leading space, a digit first, a missing // or nothing
    // after // is refused, and so is any newline or tab inside.
    const AddressCase cases[] = {
        { "http://example.com/live.m3u8", true },
        { "HTTPS://example.com/a.mp4", true },
        { "Rtmp://host/app/stream", true },
        { "rtmpe://host/app", true },
        { "rtsp://10.0.0.1:554/ch1", true },
        { "mmsh://host/stream", true },
        { "udp://@239.0.0.1:1234", true },
        { "rtp://239.0.0.1:5004", true },
        { "file:///etc/passwd", false },
        { "FILE:///etc/passwd", false },
        { "lavfi://testsrc", false },
        { "edl://a.mp4,0,10", false },
        { "memory://abc", false },
        { "av://v4l2:/dev/video0", false },
        { "fd://0", false },
        { "ytdl://something", false },
        { "/etc/passwd", false },
        { "a.mp4", false },
        { "", false },
        { "http:", false },
        { "http://", false },
        { "http:/host/a", false },
        { " http://host/a", false },
        { "ht tp://host/a", false },
        { "1http://host/a", false },
        { "http://host/a\nloadfile file:///etc/passwd", false },
        { "http://host/a\tb", false },
    };
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(StreamAddress::isPlayable(QString::fromUtf8(c.address)), c.playable);
    }
}

TEST(StreamAddress, RefusesEmbeddedNulAndOversizedAddresses)
{
    QString withNul = QStringLiteral("http://host/a");
    // A NUL after an otherwise valid address is refused, whatever follows it.
    withNul.append(QChar(0)).append(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(StreamAddress::isPlayable(withNul));
    EXPECT_TRUE(StreamAddress::isPlayable(QStringLiteral("http://host/") + QString(8000, QLatin1Char('x'))));
    EXPECT_FALSE(StreamAddress::isPlayable(QStringLiteral("http://host/") + QString(9000, QLatin1Char('x'))));
}

TEST(StreamAddress, SchemeIsLowerCasedAndNeedsSlashes)
{
    EXPECT_EQ(StreamAddress::scheme(QStringLiteral("RTMPT://h/a")), QStringLiteral("rtmpt"));
    // A + belongs to the scheme and is kept.
    EXPECT_EQ(StreamAddress::scheme(QStringLiteral("hls+http://h/a")), QStringLiteral("hls+http"));
    // Without :// there is no scheme, and an empty scheme before :// is none either.
    EXPECT_TRUE(StreamAddress::scheme(QStringLiteral("mailto:x@y")).isEmpty());
    EXPECT_TRUE(StreamAddress::scheme(QStringLiteral("://h/a")).isEmpty());
}

TEST(StreamAddress, NormalisedSchemeIsLowerCaseAndTheRestStays)
{
    // Only the scheme is lower-cased; host, path and query keep their case, and strings that are
    // no address pass through unchanged.
    const struct { const char *given, *expected; } cases[] = {
        {"HTTP://Host.Example/Live/A.m3u8", "http://Host.Example/Live/A.m3u8"},
        {"Rtsp://h/x?Token=AbC", "rtsp://h/x?Token=AbC"},
        {"http://h/a", "http://h/a"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(StreamAddress::normalised(QString::fromLatin1(c.given)), QString::fromLatin1(c.expected));
    }
}

TEST(MovieSettings, DefaultsKeepTheTimeoutUnderTenSeconds)
{
    const MovieSettings s;
    // A default of seven seconds stays under the ten-second status deadline.
    EXPECT_EQ(s.value(QStringLiteral("network-timeout")), QStringLiteral("7"));
    EXPECT_EQ(s.value(QStringLiteral("vo")), QStringLiteral("auto"));
    EXPECT_EQ(s.value(QStringLiteral("hwdec")), QStringLiteral("auto-safe"));
    // ytdl has no default, so its value is empty.
    EXPECT_TRUE(s.value(QStringLiteral("ytdl")).isEmpty());
}

struct ParseCase {
    const char *name;
    const char *text;
    const char *key;
    const char *expected;
};

TEST(MovieSettings, ParsesWhitelistedKeysAndIgnoresTheRest)
{
    // A rejected or unknown entry leaves the default (7, 100, auto) or an empty value for keys
    // without one; keys are trimmed and matched without case, CRLF endings are read, and the last
    // of repeated keys wins.
    const ParseCase cases[] = {
        { "plain", "network-timeout=3\n", "network-timeout", "3" },
        { "spaces and case", "  Network-Timeout =  5  \r\n", "network-timeout", "5" },
        { "last one wins", "volume=10\nvolume=20\n", "volume", "20" },
        { "out of range", "network-timeout=0\n", "network-timeout", "7" },
        { "too large", "network-timeout=600\n", "network-timeout", "7" },
        { "not a number", "volume=loud\n", "volume", "100" },
        { "hash comment", "#volume=5\n", "volume", "100" },
        { "semicolon comment", "; volume=5\n", "volume", "100" },
        { "vo", "vo=x11\n", "vo", "x11" },
        { "vo outside the set", "vo=image\n", "vo", "auto" },
        { "vo fallback lists are not taken", "vo=gpu,x11\n", "vo", "auto" },
        { "hwdec", "hwdec=vaapi\n", "hwdec", "vaapi" },
        { "audio languages", "alang=de,en\n", "alang", "de,en" },
        { "subtitle language", "slang=fra\n", "slang", "fra" },
        { "a language name is not a code", "alang=german\n", "alang", "" },
        { "one letter is not a code", "slang=d\n", "slang", "" },
        { "languages are not options", "alang=de --script=x\n", "alang", "" },
        { "unknown key", "ytdl=yes\nscript=/tmp/x.lua\n", "ytdl", "" },
        { "no equals sign", "volume 5\n", "volume", "100" },
        { "no key", "=5\n", "volume", "100" },
        { "flash movie", "FWS\x09volume=5\n", "volume", "100" },
        { "compressed flash movie", "CWS\x0avolume=5\n", "volume", "100" },
    };
    // Each case parses its own text from scratch, so no entry carries over to the next.
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const MovieSettings s = MovieSettings::parse(QByteArray(c.text));
        EXPECT_EQ(s.value(QString::fromLatin1(c.key)), QString::fromLatin1(c.expected));
    }
}

TEST(MovieSettings, OptionsKeepAFixedOrderWithoutDuplicates)
{
    // volume appears twice and comes before network-timeout, yet the option order still matches
    // the defaults and the last volume wins.
    const MovieSettings s = MovieSettings::parse("volume=5\nnetwork-timeout=2\nvolume=6\n");
    QStringList keys, defaultKeys;
    for (const auto &o : s.options())
        keys << o.first;
    const MovieSettings defaults;
    for (const auto &o : defaults.options())
        defaultKeys << o.first;
    EXPECT_EQ(keys, defaultKeys);
    // removeDuplicates returns how many it removed, so 0 proves every key is there only once.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    EXPECT_EQ(keys.first(), QStringLiteral("network-timeout"));
    EXPECT_EQ(s.value(QStringLiteral("volume")), QStringLiteral("6"));
}

TEST(MovieSettings, LoadFallsBackToDefaultsForMissingOrOversizedFiles)
{
    testsupport::WorkDir dir;
    // A missing file yields exactly the default options.
    EXPECT_EQ(MovieSettings::load(dir.file(QStringLiteral("v.swf"))).options(), MovieSettings().options());

    dir.write(QStringLiteral("v.swf"), "network-timeout=4\n");
    EXPECT_EQ(MovieSettings::load(dir.file(QStringLiteral("v.swf"))).value(QStringLiteral("network-timeout")),
              QStringLiteral("4"));

    // At over 70000 bytes the file is too large for load, so even its valid first line is dropped
    // and the default of 7 stays.
    dir.write(QStringLiteral("big.swf"), QByteArray("network-timeout=4\n") + QByteArray(70000, '#'));
    EXPECT_EQ(MovieSettings::load(dir.file(QStringLiteral("big.swf"))).value(QStringLiteral("network-timeout")),
              QStringLiteral("7"));
}

TEST(MovieSettings, ShippedFileParsesToTheBuiltInDefaults)
{
    // The shipped file and the built-in defaults must match: a change to one needs the same change
    // in the other.
    const MovieSettings shipped = MovieSettings::load(testsupport::sourceDir() + QStringLiteral("/assets/v.swf"));
    EXPECT_EQ(shipped.options(), MovieSettings().options());
}

// Without an X window there is nothing to embed a player into: every
// channel reports itself unavailable and no player is started.
TEST(VideoSurfaceOffscreen, ChannelsFailAtOnceWithoutAPlayer)
{
    testsupport::MessageCatcher messages;
    // The surface has no parent and is never shown, so there is no window to embed a player into.
    VideoSurface surface;
    QStringList commands;
    QObject::connect(&surface, &VideoSurface::playbackEnded,
                     [&](const QString &, bool failed) { commands << (failed ? QStringLiteral("failed") : QStringLiteral("ended")); });
    surface.loadSettings(testsupport::sourceDir() + QStringLiteral("/assets/v.swf"));
    surface.play(QStringLiteral("http://127.0.0.1:1/a.mp4"));
    surface.play(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(surface.player(), nullptr);
    // Both addresses fail with the failed flag, the network one and the refused one alike, and no
    // player is ever created.
    EXPECT_EQ(commands, (QStringList { QStringLiteral("failed"), QStringLiteral("failed") }));
    EXPECT_EQ(surface.statusText(), VideoSurface::unavailableText());
    // The last address is still recorded, even when it was refused.
    EXPECT_EQ(surface.currentAddress(), QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

} // namespace
