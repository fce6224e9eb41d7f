/*
 * Checks the catalogue text helpers: readItem takes a file's first item the way a sequential
 * comma-separated read does, encodeItem quotes only what that read would otherwise cut, records
 * and fields split text on } and `, countryOf picks a title's country and decode turns bytes into
 * text.
 */
#include "cataloguefile.h"

#include <gtest/gtest.h>

using namespace cataloguefile;

TEST(CatalogueFile, ReadsTheFirstItemAsASequentialReadDoes)
{
    // Each pair is a file's bytes and the item readItem must return: an unquoted item ends at the
    // first comma, CR LF or lone LF, and a quoted one ends at its closing quote or at the end of
    // the data.
    const struct { QByteArray file; QByteArray item; } cases[] = {
        {"a`b`c`d\r\nignored", "a`b`c`d"},
        {"a`b,c`d\r\n", "a`b"},                             // comma cuts
        {"a`b\nsecond line", "a`b"},                        // LF alone ends it too
        {"\"a`b,c`d}e`f`g`h\"\r\n", "a`b,c`d}e`f`g`h"},     // quoted: past commas
        {"\"one\r\ntwo\"\r\n", "one\r\ntwo"},               // quoted: past line breaks
        {"\"unterminated, to the end", "unterminated, to the end"},
        {"", ""},
        {"\r\n", ""},
        {" lead`x`y`z\r\n", " lead`x`y`z"},                 // bytes kept exactly
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(readItem(c.file), c.item);
    }
}

TEST(CatalogueFile, QuotesOnlyTextWithACommaSoItReadsBackWhole)
{
    const QByteArray cases[] = {"plain`a`b`c", "with, comma`x`y`z}n;c`u`` `1", "", "line\nbreak`x`y`z}b`c`d`e",
                                "cr\rbreak`x`y`z"};
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray encoded = encodeItem(text);
        // In these cases any line break is inside the text, so the encoded form starts with a
        // quote exactly when the text holds a comma, LF or CR, and it reads back unchanged.
        EXPECT_EQ(encoded.startsWith('"'), text.contains(',') || text.contains('\n') || text.contains('\r'));
        EXPECT_EQ(readItem(encoded + "\r\n"), text);
    }
}

// A server's reply usually ends with a newline: written unquoted it reads
// back without it, as the records were.
TEST(CatalogueFile, TrailingLineBreaksStayUnquoted)
{
    const QByteArray reply = "a;X`http://h/1``1}b;Y`http://h/2``\r\n";
    EXPECT_EQ(encodeItem(reply), reply);
    // The read stops at the first line break, so the reply's own trailing CR LF is dropped on the
    // way back.
    EXPECT_EQ(readItem(encodeItem(reply) + "\r\n"), QByteArray("a;X`http://h/1``1}b;Y`http://h/2``"));
    EXPECT_TRUE(encodeItem("a\nb").startsWith('"'));
}

TEST(CatalogueFile, SplitsRecordsAndFields)
{
    EXPECT_TRUE(records("").isEmpty());
    // A trailing } still counts, so "a}b}" splits into a, b and an empty third record.
    EXPECT_EQ(records("a}b}").size(), 3);
    EXPECT_EQ(fields("t`u`p`f`extra").size(), 5);
    EXPECT_EQ(fields("t`u").size(), 2);
}

TEST(CatalogueFile, CountryIsTheSecondPieceWithoutSpaces)
{
    const struct { QByteArray title; QString country; } cases[] = {
        {"News;  France ", "France"},
        {"News;France;extra;more", "France"},
        {"No country", ""},
        {"Trailing;", ""},
        {"Tab;\tX\t", "\tX\t"}, // only spaces are trimmed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(countryOf(c.title), c.country);
    }
}

TEST(CatalogueFile, DecodesUtf8ElseWindows1252)
{
    EXPECT_EQ(decode("Espa\xc3\xb1" "a"), QString::fromUtf8("España"));
    EXPECT_EQ(decode("Espa\xf1" "a"), QString::fromUtf8("España"));
    EXPECT_EQ(decode("\x80 \x99"), QString::fromUtf8("€ ™"));
}
