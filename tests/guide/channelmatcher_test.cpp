#include "guide/channelmatcher.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

ChannelMatcher guide()
{
    ChannelMatcher m;
    m.add(QStringLiteral("One.uk"), {QStringLiteral("BBC One"), QStringLiteral("One HD")});
    m.add(QStringLiteral("arte.fr"), {QStringLiteral("Arte")});
    m.add(QStringLiteral("tf1.fr"), {QStringLiteral("TF1 Séries Films")});
    m.add(QStringLiteral("ch1.ru"), {QStringLiteral("Первый канал")});
    m.add(QStringLiteral("nhk.jp"), {QStringLiteral("NHK総合")});
    m.add(QStringLiteral("zdf.de"), {QStringLiteral("ZDF"), QStringLiteral("Zweites Deutsches Fernsehen")});
    m.add(QStringLiteral("cnn.us"), {QStringLiteral("CNN International")});
    m.add(QStringLiteral("ch4.uk"), {QStringLiteral("Channel 4")});
    // A second guide channel with a name already taken: the first keeps it.
    m.add(QStringLiteral("arte.de"), {QStringLiteral("ARTE")});
    return m;
}

} // namespace

TEST(ChannelMatcher, Matches)
{
    const ChannelMatcher m = guide();
    const struct {
        const char *tvgId, *tvgName, *title, *expected;
    } cases[] = {
        // By id: exact, then ignoring case; an id wins over the name.
        {"One.uk", "", "Something else", "One.uk"},
        {"one.UK", "", "", "One.uk"},
        {"arte.de", "Arte", "", "arte.de"},
        // An unknown id falls back to the names.
        {"nothing.tv", "BBC One", "", "One.uk"},
        // tvg-name first, then the title without its group.
        {"", "", "BBC One;United Kingdom", "One.uk"},
        {"", "zdf", "Arte;Germany", "zdf.de"},
        {"", "Unknown", "Arte;France", "arte.fr"},
        {"", "", "Arte;France;Culture", ""}, // only the part after the last ';' is the group
        // Case, accents, spaces and punctuation.
        {"", "bbc-one", "", "One.uk"},
        {"", "tf1 series films", "", "tf1.fr"},
        {"", "TF1 SÉRIES-FILMS", "", "tf1.fr"},
        {"", "Zweites  Deutsches Fernsehen!", "", "zdf.de"},
        // Quality tags, alone or stacked, bracketed or not.
        {"", "BBC One HD", "", "One.uk"},
        {"", "BBC One (720p)", "", "One.uk"},
        {"", "BBC One FHD [Not 24/7]", "", "One.uk"},
        {"", "Arte (1080p) [Geo-blocked]", "", "arte.fr"},
        {"", "Arte UHD 4K", "", "arte.fr"},
        {"", "ZDF SD", "", "zdf.de"},
        {"", "CNN International (HD, 50fps)", "", "cnn.us"},
        // Numbers that are part of the name stay.
        {"", "Channel 4 HD", "", "ch4.uk"},
        {"", "Channel 5", "", ""},
        // Other scripts.
        {"", "ПЕРВЫЙ КАНАЛ HD", "", "ch1.ru"},
        {"", "", "Первый Канал (1080p);Россия", "ch1.ru"},
        {"", "NHK総合", "", "nhk.jp"},
        // Nothing to go by, or only a tag.
        {"", "", "", ""},
        {"", "HD", "(720p)", ""},
        {"", "BBC", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tvgId) + " | " + c.tvgName + " | " + c.title);
        EXPECT_EQ(m.match(QString::fromUtf8(c.tvgId), QString::fromUtf8(c.tvgName), QString::fromUtf8(c.title)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ChannelMatcher, Normalises)
{
    const struct {
        const char *name, *expected;
    } cases[] = {
        {"Çanal+ Sport", "canalsport"},
        {"  Sky   News  HD ", "skynews"},
        {"Sport 1 HD HEVC", "sport1"},
        {"Kanal (Backup)", "kanal"},
        {"Kanal (East)", "kanaleast"},      // not a quality tag: kept
        {"HD", "hd"},                       // never the whole name
        {"Ελληνικά HD", "ελληνικα"},
        {"", ""},
        {"!!!", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChannelMatcher::normalise(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    }
}

TEST(ChannelMatcher, LargeListsMatchInOnePass)
{
    // 10,000 guide channels, 200,000 list channels: hashes, not a search per channel.
    ChannelMatcher m;
    for (int i = 0; i < 10000; ++i)
        m.add(QStringLiteral("c%1.tv").arg(i), {QStringLiteral("Channel %1").arg(i)});
    int matched = 0;
    for (int i = 0; i < 200000; ++i) {
        const QString name = QStringLiteral("channel %1 HD").arg(i % 20000);
        if (!m.match({}, name, name).isEmpty())
            ++matched;
    }
    EXPECT_EQ(matched, 100000);
}
