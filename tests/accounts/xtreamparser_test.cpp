// The panel's JSON answers as real panels write them: numbers as text or
// not, fields missing or null, and answers that are no JSON at all.
#include "accounts/xtreamparser.h"

#include <cstdio>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace xtream;

// Readable failures.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The fixed "now" handed to parseLogin, so expiry verdicts never depend on the machine's clock. An
// expiry equal to it already counts as past: the Trial case with exp_date 1800000000 comes out
// Expired.
constexpr qint64 Now = 1800000000; // 2027-01-15

// Builds a login answer around bare field text. login(R"("auth":1)") gives
// {"user_info":{"auth":1}}. Passing server fields as well appends ,"server_info":{...} before the
// closing brace.
QByteArray login(const QByteArray &userInfo, const QByteArray &serverInfo = {})
{
    QByteArray json = "{\"user_info\":{" + userInfo + "}";
    // With no server fields the server_info key is left out entirely rather than sent as an empty
    // object, so most cases test an answer that lacks it.
    if (!serverInfo.isEmpty())
        json += ",\"server_info\":{" + serverInfo + "}";
    return json + "}";
}

// Answers no reader may take for data.
const QByteArray NotData[] = {
    "",
    " \r\n\t ",
    "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>",
    "\n  <!DOCTYPE html><html><body>Access denied</body></html>",
    "{\"user_info\":{\"auth\":1,\"status\":\"Act",
    "[{\"stream_id\":1,\"name\":\"cut",
    "\x1f\x8b\x08\x00\x00\x00\x00\x00",
    "null",
    "42",
    "\"text\"",
    "{\"user_info\":{}} trailing",
};

// Converts to std::string so parse errors can be streamed into gtest failure messages.
std::string str(const QString &s)
{
    return s.toStdString();
}

} // namespace

// Maps user_info to a state and a problem line. Status is matched after trimming and regardless of
// case. An exp_date that is not positive whole seconds ("0", "", "-5", a written date) means no
// expiry. A known status (Disabled, Banned) wins over auth 0. Without a status, auth 0 means wrong
// credentials even with a future date.
TEST(XtreamParser, LoginStates)
{
    // One row: the fields inside user_info, the state expected, and the expected problem() text,
    // where "" means none.
    const struct {
        const char *userInfo;
        State state;
        const char *problem;
    } cases[] = {
        {R"("auth":1,"status":"Active","exp_date":"1900000000")", State::Active, ""},
        {R"("auth":"1","status":"active","exp_date":1900000000)", State::Active, ""},
        {R"("auth":true,"status":"ACTIVE","exp_date":null)", State::Active, ""},
        {R"("status":"Active")", State::Active, ""}, // no auth, but a status: let in
        {R"("auth":1,"status":"Active","exp_date":"0")", State::Active, ""},
        {R"("auth":1,"status":"Active","exp_date":0)", State::Active, ""},
        {R"("auth":1,"status":"Active","exp_date":"")", State::Active, ""},
        {R"("auth":1,"status":"Active","exp_date":"2026-11-30")", State::Active, ""}, // not seconds: no expiry
        {R"("auth":1,"status":"Active","exp_date":"-5")", State::Active, ""},
        // A past date with the panel still saying Active: it lets the
        // viewer in, so the account is used and the viewer told; the date
        // is named in UTC (the test runs far east of it).
        {R"("auth":1,"status":"Active","exp_date":"1796081400")", State::Active,
         "Account expired on 2026-11-30 by its date; the server still says Active"},
        {R"("auth":1,"status":"active","exp_date":1550534400)", State::Active,
         "Account expired on 2019-02-19 by its date; the server still says active"},
        // Any other status with a past date: expired.
        {R"("auth":1,"status":"Trial","exp_date":"1800000000")", State::Expired, "Account expired on 2027-01-15"},
        {R"("auth":1,"exp_date":"1796081400")", State::Expired, "Account expired on 2026-11-30"},
        {R"("auth":1,"status":"Expired","exp_date":"1700000000")", State::Expired, "Account expired on 2023-11-14"},
        {R"("auth":1,"status":"Expired","exp_date":"1900000000")", State::Expired, "Account expired"},
        {R"("auth":0,"status":"Expired")", State::Expired, "Account expired"},
        {R"("auth":0)", State::WrongCredentials, "Wrong user name or password"},
        {R"("auth":"0")", State::WrongCredentials, "Wrong user name or password"},
        {R"("auth":false)", State::WrongCredentials, "Wrong user name or password"},
        {R"("auth":0,"exp_date":"1900000000")", State::WrongCredentials, "Wrong user name or password"},
        {"", State::WrongCredentials, "Wrong user name or password"},
        {R"("auth":0,"status":"Disabled")", State::Disabled, "Account disabled"},
        {R"("auth":1,"status":" disabled ")", State::Disabled, "Account disabled"},
        {R"("auth":1,"status":"Banned","exp_date":"1700000000")", State::Banned, "Account banned"},
        {R"("auth":1,"status":"BANNED")", State::Banned, "Account banned"},
        {R"("auth":1,"status":"Trial")", State::Unknown, ""},
        {R"("auth":1,"status":null)", State::Unknown, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userInfo);
        // Preset to a non-empty text, so the test proves parseLogin clears the error on success
        // instead of leaving it untouched.
        QString error = QStringLiteral("stale");
        const AccountInfo info = parseLogin(login(c.userInfo), Now, &error);
        // A refusal here would make every later field meaningless, so the loop stops on it.
        ASSERT_TRUE(info.ok) << str(error);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(info.state, c.state);
        EXPECT_EQ(info.problem(), QString::fromUtf8(c.problem));
        // Only Active and Unknown are usable. Expired, Disabled, Banned and WrongCredentials all
        // parse with ok set but must not be used.
        EXPECT_EQ(info.usable(), c.state == State::Active || c.state == State::Unknown);
    }
}

// The same account written twice, once with values as JSON strings and once as numbers and
// booleans. Both must yield identical fields.
TEST(XtreamParser, LoginFieldsAsStringsOrNumbers)
{
    const QByteArray asStrings =
        login(R"("username":"v","auth":"1","status":"Active","exp_date":"1900000000","is_trial":"1",)"
              R"("active_cons":"1","max_connections":"2","allowed_output_formats":["M3U8","ts",5,null,""])",
              R"("url":"panel.example","port":"8080","https_port":"8443","server_protocol":"http",)"
              R"("timezone":"Europe/London","timestamp_now":"1800000000")");
    const QByteArray asNumbers =
        login(R"("username":"v","auth":1,"status":"Active","exp_date":1900000000,"is_trial":true,)"
              R"("active_cons":1,"max_connections":2.0,"allowed_output_formats":["m3u8"," ts "])",
              R"("url":"panel.example","port":8080,"https_port":8443,"server_protocol":"http",)"
              R"("timezone":"Europe/London","timestamp_now":1800000000)");
    // Every field assertion below runs against both spellings.
    for (const QByteArray &json : {asStrings, asNumbers}) {
        SCOPED_TRACE(json.toStdString());
        QString error;
        const AccountInfo info = parseLogin(json, Now, &error);
        ASSERT_TRUE(info.ok) << str(error);
        EXPECT_EQ(info.state, State::Active);
        EXPECT_EQ(info.status, QLatin1String("Active"));
        // "1900000000" as text and 1900000000 as a number both become the same seconds value.
        EXPECT_EQ(info.expiresUtc, 1900000000);
        EXPECT_TRUE(info.trial);
        EXPECT_EQ(info.activeConnections, 1);
        // 2.0 is accepted as the whole number 2.
        EXPECT_EQ(info.maxConnections, 2);
        // Formats are lowercased and trimmed, and non-strings and empty strings are dropped.
        // ["M3U8","ts",5,null,""] and ["m3u8"," ts "] both give m3u8, ts.
        EXPECT_EQ(info.allowedOutputFormats, QStringList({QStringLiteral("m3u8"), QStringLiteral("ts")}));
        EXPECT_EQ(info.server.url, QLatin1String("panel.example"));
        // Ports are kept as text: the number 8080 becomes "8080", just as the string does.
        EXPECT_EQ(info.server.port, QLatin1String("8080"));
        EXPECT_EQ(info.server.httpsPort, QLatin1String("8443"));
        EXPECT_EQ(info.server.protocol, QLatin1String("http"));
        EXPECT_EQ(info.server.timezone, QLatin1String("Europe/London"));
        // timestamp_now is likewise stored as text, whichever way it was written.
        EXPECT_EQ(info.server.timestampNow, QLatin1String("1800000000"));
    }
}

// Archive addresses are written in the server's zone: its name when known,
// else its wall clock against its timestamp, to the quarter hour.
TEST(XtreamParser, ServerZone)
{
    // Each case gives the server's timezone name, timestamp_now and time_now, and the expected
    // zone id. An empty id means no zone can be named.
    struct Case
    {
        const char *timezone, *timestampNow, *timeNow, *zone;
    } cases[] = {
        {"Europe/Berlin", "1800000000", "", "Europe/Berlin"},
        {" Europe/Berlin ", "", "", "Europe/Berlin"},
        // 1800000000 is 2027-01-15 08:00:00 UTC.
        {"Mars/Olympus", "1800000000", "2027-01-15 11:00:04", "UTC+03:00"},
        {"", "1800000000", "2027-01-15 02:29:57", "UTC-05:30"},
        {"", "1800000000", "2027-01-15 13:45:00", "UTC+05:45"},
        {"", "1800000000", "2027-01-15 08:00:01", "UTC+00:00"},
        {"", "1800000000", "2027-01-17 08:00:00", ""}, // two days off: not a zone
        {"", "soon", "2027-01-15 11:00:00", ""},
        {"", "1800000000", "15.01.2027 11:00", ""},
        {"", "", "", ""},
    };
    // The ServerInfo is filled directly, so zoneId is tested without going through parseLogin.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.timezone) + " " + c.timeNow);
        ServerInfo s;
        s.timezone = QString::fromLatin1(c.timezone);
        s.timestampNow = QString::fromLatin1(c.timestampNow);
        s.timeNow = QString::fromLatin1(c.timeNow);
        // A name Qt does not know (Mars/Olympus) falls back to the clock. 11:00:04 against
        // 08:00:00 UTC is +3h 0m 4s, which rounds to UTC+03:00. 02:29:57 is −5h 30m 3s, which
        // rounds to UTC-05:30. A day-first date or a non-numeric timestamp gives nothing.
        EXPECT_EQ(s.zoneId(), QByteArray(c.zone));
        // Checked only when an id is expected: the text must be one QTimeZone accepts.
        if (*c.zone) {
            EXPECT_TRUE(QTimeZone(s.zoneId()).isValid());
        }
    }
    // Through parseLogin, time_now from server_info must reach timeNow, and a numeric
    // timestamp_now must be read as well.
    const AccountInfo info =
        parseLogin(login(R"("auth":1,"status":"Active")", R"("time_now":"2027-01-15 11:00:00","timestamp_now":1800000000)"), Now);
    EXPECT_EQ(info.server.zoneId(), QByteArray("UTC+03:00"));
}

// Fields that are missing, null, empty or unreadable all leave their zero values. Examples:
// active_cons −4 gives 0, max_connections "lots" gives 0, is_trial "0" gives false. A comma string
// "m3u8,ts" is not split into formats. A server_info that is an array is ignored without failing
// the login.
TEST(XtreamParser, LoginMissingAndNullFields)
{
    const QByteArray cases[] = {
        login(R"("auth":1,"status":"Active")"),
        login(R"("auth":1,"status":"Active","exp_date":null,"is_trial":null,"active_cons":null,)"
              R"("max_connections":null,"allowed_output_formats":null)",
              R"("url":null,"port":null,"timestamp_now":null)"),
        login(R"("auth":1,"status":"Active","exp_date":"","is_trial":"","active_cons":"","max_connections":"",)"
              R"("allowed_output_formats":"m3u8,ts")"),
        login(R"("auth":1,"status":"Active","active_cons":-4,"max_connections":"lots","is_trial":"0")"),
        R"({"user_info":{"auth":1,"status":"Active"},"server_info":[]})",
    };
    for (const QByteArray &json : cases) {
        SCOPED_TRACE(json.toStdString());
        const AccountInfo info = parseLogin(json, Now);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.state, State::Active);
        // 0 is the no-expiry value, reached the same way from null, "" or a missing key.
        EXPECT_EQ(info.expiresUtc, 0);
        EXPECT_FALSE(info.trial);
        EXPECT_EQ(info.activeConnections, 0);
        EXPECT_EQ(info.maxConnections, 0);
        EXPECT_TRUE(info.allowedOutputFormats.isEmpty());
        EXPECT_TRUE(info.server.url.isEmpty());
        EXPECT_TRUE(info.server.port.isEmpty());
        EXPECT_TRUE(info.server.timestampNow.isEmpty());
    }
}

// Answers that are empty, HTML, cut off or the wrong JSON shape must fail cleanly. They leave ok
// false, an error set and nothing usable.
TEST(XtreamParser, AnswersThatAreNotDataAreRefused)
{
    // Beyond the shared junk, these add valid JSON that is no login: a top-level array, an object
    // without user_info, and a user_info that is not an object.
    QList<QByteArray> loginRefusals(std::begin(NotData), std::end(NotData));
    loginRefusals << "[]" << "{}" << R"({"user_info":[]})" << R"({"user_info":"x"})" << R"({"user_info":null})";
    for (const QByteArray &json : loginRefusals) {
        SCOPED_TRACE(json.toStdString());
        QString error;
        const AccountInfo info = parseLogin(json, Now, &error);
        EXPECT_FALSE(info.ok);
        EXPECT_FALSE(error.isEmpty());
        // The error must fit on one line.
        EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        // A refusal carries its reason in error, never in problem(), which is kept for accounts
        // that did parse.
        EXPECT_TRUE(info.problem().isEmpty());
        EXPECT_FALSE(info.usable());
    }

    // A list answer that is the panel refusing the account, or no list.
    QList<QByteArray> listRefusals(std::begin(NotData), std::end(NotData));
    // A login-shaped object that refuses the account, and a bare true, are not lists. Both count
    // as errors for the stream and category readers.
    listRefusals << R"({"user_info":{"auth":0}})" << "true";
    for (const QByteArray &json : listRefusals) {
        SCOPED_TRACE(json.toStdString());
        QString error;
        // Preset to −1, so the test proves skipped is written as 0 when the whole answer is
        // refused.
        int skipped = -1;
        EXPECT_TRUE(parseLiveStreams(json, &error, &skipped).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(skipped, 0);
        // Cleared so that parseCategories' own error is what gets checked.
        error.clear();
        EXPECT_TRUE(parseCategories(json, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }

    // Past the size limit: refused without being read.
    QByteArray huge = "[" + QByteArray(MaxAnswerBytes, ' ') + "]";
    QString error;
    // The answer is MaxAnswerBytes + 2 bytes of valid JSON for an empty list, so only its size can
    // cause the refusal.
    EXPECT_TRUE(parseLiveStreams(huge, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // Empty lists are no error.
    for (const QByteArray &json : {QByteArray("[]"), QByteArray(" [ ]\n"), QByteArray("{}")}) {
        // Preset again, so each empty answer must actively clear the error. "{}" counts as an
        // empty list because keyed objects are read as lists.
        error = QStringLiteral("stale");
        EXPECT_TRUE(parseLiveStreams(json, &error).isEmpty());
        EXPECT_TRUE(error.isEmpty()) << json.toStdString();
    }
}

// One entry nested past any sense is left out, not the whole list; a
// million categories keep only as many as any panel has.
TEST(XtreamParser, AbsurdEntriesAndCountsAreBounded)
{
    // Five thousand nested arrays: valid JSON, but deeper than any real entry.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    const QByteArray streams = R"([{"stream_id":1,"name":"One"},{"stream_id":2,"x":)" + deep
                               + R"(},{"stream_id":3,"name":"Three"}])";
    QString error;
    int skipped = -1;
    // Only the middle entry holds the deep value. It alone is dropped, and the entries on either
    // side keep their order.
    const QList<LiveStream> list = parseLiveStreams(streams, &error, &skipped);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_EQ(list[1].id, 3);
    // The dropped entry is counted as skipped rather than raised as an error.
    EXPECT_EQ(skipped, 1);

    const QByteArray deepCategory = R"([{"category_id":"1","category_name":"News"},{"category_id":"2","x":)" + deep + "}]";
    // Categories drop their deep entry the same way, leaving only News.
    EXPECT_EQ(parseCategories(deepCategory, &error).size(), 1);

    // MaxCategories + 5 entries with ids 1 upward, all well formed.
    QByteArray many = "[";
    for (int i = 1; i <= MaxCategories + 5; ++i)
        many += (i > 1 ? "," : "") + QByteArray(R"({"category_id":")") + QByteArray::number(i) + R"(","category_name":"C"})";
    many += "]";
    const QList<Category> kept = parseCategories(many, &error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(kept.size(), MaxCategories);
    // The last kept id is MaxCategories, so the list is cut at the end: the first entries are kept
    // and only the excess after them is dropped.
    EXPECT_EQ(kept.last().id, QString::number(MaxCategories));
}

// Numeric ids and parent ids become text ("2", "0"). Names are kept as written, markup and
// non-Latin text included. Entries without a usable id are dropped silently: no id, null, "", or
// not an object at all. A category with only an id is kept, with empty name and parent.
TEST(XtreamParser, Categories)
{
    QString error;
    const QList<Category> list = parseCategories(
        R"([{"category_id":"1","category_name":"News","parent_id":0},)"
        R"( {"category_id":2,"category_name":"Кино & <i>Film</i>","parent_id":"0"},)"
        R"( {"category_name":"no id"}, null, "junk", 7, [], {"category_id":null,"category_name":"null id"},)"
        R"( {"category_id":"","category_name":"empty id"}, {"category_id":"3"}])",
        &error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].id, QLatin1String("1"));
    EXPECT_EQ(list[0].name, QLatin1String("News"));
    EXPECT_EQ(list[0].parentId, QLatin1String("0"));
    EXPECT_EQ(list[1].id, QLatin1String("2"));
    EXPECT_EQ(list[1].name, QStringLiteral("Кино & <i>Film</i>"));
    EXPECT_EQ(list[1].parentId, QLatin1String("0"));
    EXPECT_EQ(list[2].id, QLatin1String("3"));
    EXPECT_TRUE(list[2].name.isEmpty());
    EXPECT_TRUE(list[2].parentId.isEmpty());
}

// Expected values are built as LiveStream aggregates in the order the assertions below compare
// them. Each entry is parsed alone, so one case covers strings, numbers, nulls, absence, trimming
// and out-of-range values.
TEST(XtreamParser, StreamFieldsAsStringsNumbersOrNothing)
{
    const struct {
        const char *entry;
        LiveStream expected;
    } cases[] = {
        {R"({"num":"3","name":"One","stream_type":"live","stream_id":"1001","stream_icon":"http://l/1.png",)"
         R"("epg_channel_id":"one.uk","category_id":"7","tv_archive":"1","tv_archive_duration":"5","is_adult":"1",)"
         R"("added":"1600000000","custom_sid":":0:1:","direct_source":"http://x/y"})",
         {1001, "One", "http://l/1.png", "one.uk", "7", 3, true, 5, true, "1600000000", ":0:1:", "http://x/y"}},
        {R"({"num":3,"name":"One","stream_id":1001,"stream_icon":"http://l/1.png","epg_channel_id":"one.uk",)"
         R"("category_id":7,"tv_archive":1,"tv_archive_duration":5,"is_adult":true,"added":"1600000000",)"
         R"("custom_sid":":0:1:","direct_source":"http://x/y"})",
         {1001, "One", "http://l/1.png", "one.uk", "7", 3, true, 5, true, "1600000000", ":0:1:", "http://x/y"}},
        {R"({"stream_id":5,"name":null,"num":null,"stream_icon":null,"epg_channel_id":null,"category_id":null,)"
         R"("tv_archive":null,"tv_archive_duration":null,"is_adult":null,"added":null})",
         {5, "", "", "", "", 0, false, 0, false, "", "", ""}},
        {R"({"stream_id":6})", {6, "", "", "", "", 0, false, 0, false, "", "", ""}},
        {R"({"stream_id":" 7 ","tv_archive":"0","is_adult":"0","tv_archive_duration":"-3","num":"x"})",
         {7, "", "", "", "", 0, false, 0, false, "", "", ""}},
        {R"({"stream_id":8.0,"tv_archive":0,"is_adult":false,"num":12.0,"category_id":"10,11"})",
         {8, "", "", "", "10,11", 12, false, 0, false, "", "", ""}},
        // Names stay text; line breaks and control characters become spaces.
        {R"({"stream_id":9,"name":"<b>Bold</b> &amp; \u0000co\nnews"})",
         {9, "<b>Bold</b> &amp;  co news", "", "", "", 0, false, 0, false, "", "", ""}},
        {R"({"stream_id":4000000000,"name":"Ελληνικά"})",
         {4000000000, "Ελληνικά", "", "", "", 0, false, 0, false, "", "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        QString error;
        // Each entry is wrapped in a one-element list, since parseLiveStreams takes a whole
        // answer.
        const QList<LiveStream> list = parseLiveStreams(QByteArray("[") + c.entry + "]", &error);
        ASSERT_EQ(list.size(), 1) << str(error);
        const LiveStream &s = list[0];
        const LiveStream &e = c.expected;
        EXPECT_EQ(s.id, e.id);
        EXPECT_EQ(s.name, e.name);
        EXPECT_EQ(s.icon, e.icon);
        EXPECT_EQ(s.epgChannelId, e.epgChannelId);
        EXPECT_EQ(s.categoryId, e.categoryId);
        EXPECT_EQ(s.number, e.number);
        EXPECT_EQ(s.archive, e.archive);
        EXPECT_EQ(s.archiveDays, e.archiveDays);
        EXPECT_EQ(s.adult, e.adult);
        EXPECT_EQ(s.added, e.added);
        EXPECT_EQ(s.customSid, e.customSid);
        EXPECT_EQ(s.directSource, e.directSource);
    }
}

// Entries are skipped, not fatal. Here 13 entries give 1 kept and 12 skipped. Ids that are
// non-positive (0, −3), fractional (1.5), textual, null or nested are all refused.
TEST(XtreamParser, JunkEntriesAreSkippedNotFatal)
{
    int skipped = -1;
    QString error;
    const QList<LiveStream> list = parseLiveStreams(
        R"([1, "x", null, [], true, {"name":"no id"}, {"stream_id":0}, {"stream_id":-3}, {"stream_id":"abc"},)"
        R"( {"stream_id":1.5}, {"stream_id":null}, {"stream_id":"7","name":"kept"}, {"stream_id":[8]}])",
        &error, &skipped);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, 7);
    EXPECT_EQ(list[0].name, QLatin1String("kept"));
    EXPECT_EQ(skipped, 12);

    // Ids are integers or their digits: what would name another stream
    // (an exponent, a flag, a number past 2^53) names none.
    const struct
    {
        // The id as raw JSON text, quotes included where the case is a string.
        const char *id;
        // The id a parsed stream must carry for this input.
        qint64 taken; // 0: skipped
    } ids[] = {
        {"1001", 1001},        {"\"1002\"", 1002},       {"\" 1003 \"", 1003},        {"\"1e3\"", 0},
        {"1e3", 1000},         {"true", 0},              {"\"true\"", 0},             {"9007199254740993", 0},
        {"\"9007199254740993\"", 9007199254740993LL},  {"\"99999999999999999999\"", 0}, {"\"0x10\"", 0},
        {"\"+5\"", 0},
    };
    for (const auto &c : ids) {
        const QList<LiveStream> one = parseLiveStreams(QByteArray("[{\"stream_id\":") + c.id + "}]");
        // An empty result reads as id 0, matching the skipped marker in the table.
        EXPECT_EQ(one.isEmpty() ? 0 : one[0].id, c.taken) << c.id;
    }

    // PHP writes a list with gaps in its keys as an object.
    const QList<LiveStream> keyed = parseLiveStreams(R"({"0":{"stream_id":1},"5":{"stream_id":2},"6":"junk"})",
                                                     &error, &skipped);
    // The object's values are read as entries and its keys ignored. The two objects are kept and
    // the string under "6" is skipped.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(keyed.size(), 2);
    // skipped is reused from the first call and must now hold this answer's count.
    EXPECT_EQ(skipped, 1);

    // An overlong field is dropped, its entry kept.
    const QByteArray longName = "[{\"stream_id\":3,\"name\":\"" + QByteArray(MaxFieldChars + 1, 'n') +
                                "\",\"epg_channel_id\":\"e\"}]";
    // A name of MaxFieldChars + 1 characters is just over the limit.
    const QList<LiveStream> withLong = parseLiveStreams(longName);
    ASSERT_EQ(withLong.size(), 1);
    EXPECT_TRUE(withLong[0].name.isEmpty());
    // The field after the dropped one is still read, so the entry is otherwise whole.
    EXPECT_EQ(withLong[0].epgChannelId, QLatin1String("e"));
}

// Parses a whole large answer: 100,000 real-shaped entries and ten junk strings, with nothing lost
// to size or to the junk.
TEST(XtreamParser, LargeListParsesWhole)
{
    // Shaped like a real answer: every field, numbers as text, ~280 bytes
    // an entry, with a junk entry every 10,000.
    constexpr int Count = 100'000;
    QByteArray json;
    // Reserved up front so building about 28 MB does not reallocate over and over.
    json.reserve(Count * 300);
    json += '[';
    for (int i = 1; i <= Count; ++i) {
        const QByteArray n = QByteArray::number(i);
        json += "{\"num\":" + n + ",\"name\":\"Channel " + n + " HD\",\"stream_type\":\"live\",\"stream_id\":\"" +
                QByteArray::number(100000 + i) + "\",\"stream_icon\":\"http://logos.example/" + n +
                ".png\",\"epg_channel_id\":\"ch" + n + ".example\",\"added\":\"1600000000\",\"is_adult\":\"0\","
                "\"category_id\":\"" + QByteArray::number(i % 40 + 1) + "\",\"category_ids\":[" +
                QByteArray::number(i % 40 + 1) + "],\"custom_sid\":\"\",\"tv_archive\":0,\"direct_source\":\"\","
                "\"tv_archive_duration\":0},";
        // The junk follows every 10,000th entry, including the last, so the answer ends on "junk".
        if (i % 10'000 == 0)
            json += "\"junk\",";
    }
    // Removes the comma after the final item so the array closes as valid JSON.
    json.chop(1);
    json += ']';

    QString error;
    int skipped = -1;
    const QList<LiveStream> list = parseLiveStreams(json, &error, &skipped);
    ASSERT_TRUE(error.isEmpty()) << str(error);
    ASSERT_EQ(list.size(), Count);
    // Ten junk strings, one per 10,000 entries.
    EXPECT_EQ(skipped, Count / 10'000);
    EXPECT_EQ(list.last().id, 100000 + Count);
    EXPECT_EQ(list.last().name, QStringLiteral("Channel %1 HD").arg(Count));
    // 100000 % 40 + 1 is 1. The extra category_ids array is not what categoryId is read from.
    EXPECT_EQ(list.last().categoryId, QString::number(Count % 40 + 1));
}

// 403 suggests another user agent, and 401 means wrong credentials. 500 through 599 name a server
// error with the status. Anything else, such as 404, 458 or 600, gets the generic line.
TEST(XtreamParser, RefusalLines)
{
    const struct {
        int status;
        const char *line;
    } cases[] = {
        {403, "Server refused this player (HTTP 403): try another user agent"},
        {401, "Wrong user name or password"},
        {500, "Provider server error (HTTP 500)"},
        {502, "Provider server error (HTTP 502)"},
        {599, "Provider server error (HTTP 599)"},
        {404, "Provider server answered HTTP 404"},
        {458, "Provider server answered HTTP 458"},
        {600, "Provider server answered HTTP 600"},
    };
    // The status is streamed on failure so the failing row can be found.
    for (const auto &c : cases)
        EXPECT_EQ(refusalLine(c.status), QString::fromUtf8(c.line)) << c.status;
}
