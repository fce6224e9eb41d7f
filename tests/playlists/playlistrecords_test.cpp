/*
 * Checks the path from an m3u playlist to catalogue records. toCatalogueText turns the entries
 * into catalogue text, and cataloguefile encodes it as one item and reads it back. Each distinct
 * address must come out as a record of title, address and two empty fields.
 */
#include "catalogue/cataloguefile.h"
#include "playlists/playlistrecords.h"

#include <gtest/gtest.h>

using namespace playlistrecords;

// Whatever a playlist holds, its records read back from a catalogue file as
// the same channels: same names, groups as countries, same addresses.
TEST(PlaylistRecords, ReadBackAsTheSameChannels)
{
    // Names, groups and addresses hold semicolons, quotes, backticks, braces, spaces and commas,
    // and the last entry repeats an address.
    const QByteArray list =
        "#EXTM3U\n"
        "#EXTINF:-1 group-title=\"News; UK\",Late; \"Night\" `edition` {x}\nhttp://h/a`b}c\"d e\n"
        "#EXTINF:-1 group-title=\"Kids, Family\",Cartoons, all day\nhttp://h/k\n"
        "#EXTINF:-1 tvg-country=\"FR\",Sans groupe\nhttp://h/f\n"
        "#EXTINF:-1,\xE6\x97\xA5\xE6\x9C\xAC\nhttp://h/j?x=1,2\n"
        "#EXTINF:-1,Duplicate address\nhttp://h/k\n";
    const m3u::Playlist p = m3u::read(list);
    ASSERT_EQ(p.entries.size(), 5u);

    const QByteArray file = cataloguefile::encodeItem(toCatalogueText(p)) + "\r\n";
    const QList<QByteArray> records = cataloguefile::records(cataloguefile::readItem(file));
    ASSERT_EQ(records.size(), 4); // the duplicate address appears once

    // A name's semicolon turns to a comma, quotes and backticks to single quotes, and a closing
    // brace to a parenthesis. The group follows after a semicolon, cut at its own semicolon, with
    // tvg-country standing in when absent. Addresses escape backtick, brace, quote and space.
    const struct { QByteArray title, address; QString country; } expected[] = {
        {"Late, 'Night' 'edition' {x);News", "http://h/a%60b%7Dc%22d%20e", "News"},
        {"Cartoons, all day;Kids, Family", "http://h/k", "Kids, Family"},
        {"Sans groupe;FR", "http://h/f", "FR"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "http://h/j?x=1,2", ""},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QList<QByteArray> f = cataloguefile::fields(records[i]);
        ASSERT_EQ(f.size(), 4);
        EXPECT_EQ(f[0], expected[i].title);
        EXPECT_EQ(f[1], expected[i].address);
        EXPECT_EQ(f[2], "");
        EXPECT_EQ(f[3], "");
        EXPECT_EQ(cataloguefile::countryOf(f[0]), expected[i].country);
        EXPECT_EQ(toRecord(p.entries[size_t(i)]).address, expected[i].address);
    }
}
