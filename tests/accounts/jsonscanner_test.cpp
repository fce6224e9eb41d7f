// The one-pass reader against Qt's document reader: what one reads, the
// other reads the same, and what one refuses, the other refuses.
#include "accounts/jsonscanner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The whole text rebuilt through the scanner, for comparing with a document.
QJsonValue rebuilt(JsonScanner &s)
{
    // The first character decides the shape: '{' and '[' are entered and rebuilt member by member
    // through recursion, and anything else is read as a scalar. A scanner that errors partway
    // still returns what it has built, so the caller judges success by atEnd() and not by this
    // value.
    const char c = s.peek();
    if (c == '{') {
        s.enterObject();
        QJsonObject o;
        QByteArray key;
        // nextKey() returns false at the closing brace or on an error. A repeated key is inserted
        // again and overwrites the earlier one, so {"num":"5","num":6} rebuilds as {"num":6}.
        while (s.nextKey(&key))
            o.insert(QString::fromUtf8(key), rebuilt(s));
        return o;
    }
    if (c == '[') {
        s.enterArray();
        QJsonArray a;
        while (s.nextElement())
            a.append(rebuilt(s));
        return a;
    }
    // On a malformed token this gives whatever the scanner yields. The comparison with Qt is made
    // only when the whole text was read.
    return s.value();
}

struct Case
{
    const char *json;
    // Qt's verdict on the text. It is checked against Qt first, so the table cannot quietly
    // disagree with the reference.
    bool valid;
};

const Case Cases[] = {
    {"[]", true},
    {"{}", true},
    {" [ 1 , -2.5e3 , 0.25 , true , false , null ] ", true},
    {R"({"a":{"b":[{"c":"d"}]},"e":""})", true},
    {R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude00", "caf\u00E9"])", true},
    {R"(["plain ümlaut", "9007199254740993", 9007199254740993, 1e300])", true},
    {"[1e400]", false},
    {R"({"num":"5","num":6})", true},
    {"[1,]", false},
    {"[,1]", false},
    {R"({"a":1,})", false},
    {R"({"a" 1})", false},
    {R"({a:1})", false},
    {"[1 2]", false},
    {"[01x]", false},
    {"[-]", false},
    {"[1.]", true},
    {"[.5, -.25]", true}, // the document reader takes a number without its whole part
    {R"({"a":.5})", true},
    {"[.]", false},
    {"[.e1]", false},
    {"[1e]", false},
    {"[tru]", false},
    {"[nul", false},
    {R"(["cut)", false},
    {R"(["\u12"])", false},
    {"[1]]", false},
    {"[1] [2]", false},
    {"[{]", false},
    {"", false},
};

} // namespace

TEST(JsonScanner, ReadsWhatADocumentReads)
{
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.json);
        const QByteArray json(c.json);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        // A wrong table entry fails here, before the scanner is judged, so a mistake in the table
        // is not blamed on the scanner.
        ASSERT_EQ(error.error == QJsonParseError::NoError, c.valid) << "the table disagrees with Qt";

        JsonScanner s(json);
        const QJsonValue value = rebuilt(s);
        // atEnd() is the scanner's verdict. It must stay false after an error and also after
        // trailing text, as in "[1] [2]" or "[1]]".
        const bool read = s.atEnd();
        EXPECT_EQ(read, c.valid);
        if (read && c.valid) {
            // Every valid case has an array or object at the top, so the document holds one of the
            // two.
            const QJsonValue expected = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
            EXPECT_EQ(value, expected);
        }
        if (!read) {
            // Any refusal must come with a position.
            EXPECT_GE(s.errorOffset(), 0);
        }
    }
}

// Past MaxDepth a value is passed over by its brackets, not recursed into,
// and noted; one that never closes is an error.
TEST(JsonScanner, DeepNestingIsPassedOverNotRecursedInto)
{
    // The string in the middle holds ']', '}' and an escaped quote. Skipping must follow string
    // and escape rules, or these characters would upset the bracket count.
    const QByteArray deep = QByteArray(100000, '[') + "\"]}\\\"\"" + QByteArray(100000, ']');
    JsonScanner s(deep);
    EXPECT_TRUE(s.skip());
    EXPECT_TRUE(s.takeTooDeep());
    // takeTooDeep() clears the note as it reports it.
    EXPECT_FALSE(s.takeTooDeep()) << "noted once";
    EXPECT_TRUE(s.atEnd());

    // 100000 opened and only 10 closed: the input ends inside the brackets, so skipping fails.
    const QByteArray open = QByteArray(100000, '[') + QByteArray(10, ']');
    JsonScanner u(open);
    EXPECT_FALSE(u.skip());
    EXPECT_TRUE(u.failed());

    // Exactly MaxDepth levels is still within the limit and is not noted.
    const QByteArray fits = QByteArray(JsonScanner::MaxDepth, '[') + QByteArray(JsonScanner::MaxDepth, ']');
    JsonScanner t(fits);
    EXPECT_TRUE(t.skip());
    EXPECT_FALSE(t.takeTooDeep());
    EXPECT_TRUE(t.atEnd());
}

TEST(JsonScanner, NestedValuesAreSkippedWhereAScalarIsAsked)
{
    JsonScanner s(R"({"a":{"x":[1,{"y":2}]},"b":"kept"})");
    ASSERT_TRUE(s.enterObject());
    QByteArray key;
    ASSERT_TRUE(s.nextKey(&key));
    // A nested value where a scalar is asked for comes back undefined and is stepped over whole,
    // so the next key read is "b".
    EXPECT_TRUE(s.value().isUndefined());
    ASSERT_TRUE(s.nextKey(&key));
    EXPECT_EQ(key, "b");
    EXPECT_EQ(s.value().toString(), QStringLiteral("kept"));
    EXPECT_FALSE(s.nextKey(&key));
    EXPECT_TRUE(s.atEnd());
}
