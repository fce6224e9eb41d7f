// Server addresses as viewers type them, account addresses from a command
// line, and the addresses built from an account.
#include "accounts/accountaddress.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace accountaddress;

// Readable failures.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Credentials that break naive joining: path and query delimiters, percent
// signs, spaces, "+" (a space to PHP), dots, non-ASCII.
const char *const AwkwardTexts[] = {
    "a/b", "what?", "#hash", "100%", "with space", "plus+and&amp", "a;b=c", "ключ", "ü/€?x#y", "..", ".", "%2F",
};

} // namespace

TEST(AccountAddress, ServerIsNormalised)
{
    const struct {
        const char *typed;
        const char *server;
    } cases[] = {
        {"http://panel.example:8080", "http://panel.example:8080"},
        {"  http://panel.example:8080/  ", "http://panel.example:8080"},
        {"http://panel.example:8080/player_api.php", "http://panel.example:8080"},
        {"http://h:8080/panel/player_api.php?x=1", "http://h:8080/panel"},
        {"https://h/get.php?username=a&password=b&type=m3u_plus&output=ts", "https://h"},
        {"http://h/PLAYER_API.PHP", "http://h"},
        {"HTTP://Panel.Example:80/", "http://panel.example:80"},
        {"http://h:8080/sub/dir//", "http://h:8080/sub/dir"},
        {"http://h:8080/#top", "http://h:8080"},
        {"http://h/a?mail=x@y", "http://h/a"}, // an "@" in the query is no credential
        {"http://h/player_api.php/more", "http://h/player_api.php/more"},
        {"http://h/get.php/player_api.php", "http://h/get.php"}, // one script name, not every one
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"http://10.0.0.1:25461", "http://10.0.0.1:25461"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QString why = QStringLiteral("stale");
        EXPECT_EQ(normalisedServer(QString::fromUtf8(c.typed), &why), QString::fromUtf8(c.server));
        EXPECT_TRUE(why.isEmpty());
    }
    // A non-ASCII host becomes its ASCII form, which every HTTP stack takes.
    const QString idn = normalisedServer(QStringLiteral("http://тв.example:8080/"));
    EXPECT_TRUE(idn.startsWith(QLatin1String("http://xn--"))) << idn.toStdString();
    EXPECT_TRUE(QUrl(idn, QUrl::StrictMode).isValid());
}

TEST(AccountAddress, ServerRefusalsSayWhy)
{
    const char *const refused[] = {
        "",
        "   ",
        "panel.example",            // no scheme: never guessed
        "panel.example:8080",       // QUrl alone would take "panel.example" for a scheme
        "//panel.example:8080",
        "http:/panel.example",
        "ftp://panel.example",
        "rtmp://panel.example:1935/live",
        "file:///etc/passwd",
        "http://viewer:s3cret@panel.example:8080",
        "http://viewer@panel.example",
        "http://@panel.example",
        "http://",
        "http://:8080/",
        "http://panel.example:99999",
        "http://panel.example:0",
        "http://panel .example",
        "http://panel.example/a b",
        "http://panel.example/a\x01",
    };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        QString why;
        EXPECT_TRUE(normalisedServer(QString::fromUtf8(text), &why).isEmpty());
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(why.contains(QLatin1Char('\n')));
        EXPECT_FALSE(why.contains(QLatin1String("s3cret")));
    }
    const QString longPath = QStringLiteral("http://h/") + QString(MaxAddressChars, QLatin1Char('a'));
    QString why;
    EXPECT_TRUE(normalisedServer(longPath, &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(normalisedServer(longPath.left(MaxAddressChars)).isEmpty());
}

TEST(AccountAddress, AccountFromOneAddress)
{
    const struct {
        const char *url;
        const char *server, *user, *password;
    } cases[] = {
        {"http://h:8080/?username=U&password=P", "http://h:8080", "U", "P"},
        {"http://h:8080?username=U&password=P", "http://h:8080", "U", "P"},
        {"http://h:8080/get.php?username=U&password=P&type=m3u_plus&output=ts", "http://h:8080", "U", "P"},
        {"http://h:8080/player_api.php?password=P&username=U", "http://h:8080", "U", "P"},
        {"https://h/sub/get.php?username=U&password=P#frag", "https://h/sub", "U", "P"},
        {"http://h/get.php?username=a%40b&password=p%26q%2Bz%23", "http://h", "a@b", "p&q+z#"},
        {"http://h/get.php?username=a+b&password=c%20d", "http://h", "a b", "c d"}, // read as the panel reads it
        {"http://h/?username=%D0%BA%D0%B8%D0%BD%D0%BE&password=%E2%82%AC", "http://h", "кино", "€"},
        {"http://h/?username=first&username=last&password=P", "http://h", "last", "P"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        Account a;
        a.userAgent = QStringLiteral("stale");
        QString why;
        ASSERT_TRUE(parseAccountUrl(QString::fromUtf8(c.url), &a, &why)) << why.toStdString();
        EXPECT_EQ(a.server, QString::fromUtf8(c.server));
        EXPECT_EQ(a.user, QString::fromUtf8(c.user));
        EXPECT_EQ(a.password, QString::fromUtf8(c.password));
        EXPECT_TRUE(a.userAgent.isEmpty());
    }

    const char *const refused[] = {
        "http://h:8080/get.php?password=P",
        "http://h:8080/get.php?username=U",
        "http://h:8080/get.php?username=&password=P",
        "http://h:8080/get.php",
        "h:8080/get.php?username=U&password=P",
        "ftp://h/get.php?username=U&password=P",
        "http://U:P@h/get.php?username=U&password=P",
        "http://h/get.php?username=U&password=P%0Ainjected",
        "http://h/get.php?user=U&pass=P",
    };
    for (const char *url : refused) {
        SCOPED_TRACE(url);
        Account a;
        QString why;
        EXPECT_FALSE(parseAccountUrl(QString::fromUtf8(url), &a, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(a.server.isEmpty());
    }
}

TEST(AccountAddress, ApiAndGuideAddresses)
{
    const QString server = QStringLiteral("http://h:8080/sub");
    EXPECT_EQ(apiUrl(server, QStringLiteral("u"), QStringLiteral("p")),
              QStringLiteral("http://h:8080/sub/player_api.php?username=u&password=p"));
    EXPECT_EQ(apiUrl(server, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("get_live_streams")),
              QStringLiteral("http://h:8080/sub/player_api.php?username=u&password=p&action=get_live_streams"));
    EXPECT_EQ(guideUrl(server, QStringLiteral("u"), QStringLiteral("p")),
              QStringLiteral("http://h:8080/sub/xmltv.php?username=u&password=p"));
    EXPECT_EQ(apiUrl(server, QStringLiteral("u"), QStringLiteral("a&b c+d#e%")),
              QStringLiteral("http://h:8080/sub/player_api.php?username=u&password=a%26b%20c%2Bd%23e%25"));

    // Whatever the credentials, the panel reads back exactly them, and
    // Qt's strict parsing (the fetcher's) sends the address unchanged.
    for (const char *text : AwkwardTexts) {
        SCOPED_TRACE(text);
        const QString secret = QString::fromUtf8(text);
        for (const QString &url : {apiUrl(server, secret, secret, QStringLiteral("get_live_categories")),
                                   guideUrl(server, secret, secret)}) {
            const QUrl parsed(url, QUrl::StrictMode);
            ASSERT_TRUE(parsed.isValid()) << url.toStdString();
            EXPECT_EQ(QString::fromLatin1(parsed.toEncoded()), url);
            EXPECT_FALSE(parsed.hasFragment());
            // The query as PHP reads it, through the command-line reader.
            Account back;
            ASSERT_TRUE(parseAccountUrl(QString(url).replace(QLatin1String("/xmltv.php?"), QLatin1String("/?")), &back));
            EXPECT_EQ(back.server, server);
            EXPECT_EQ(back.user, secret);
            EXPECT_EQ(back.password, secret);
        }
    }
}

TEST(AccountAddress, LiveStreamSegmentsHoldAnyCredentials)
{
    const QString server = QStringLiteral("http://h:8080");
    for (const char *user : AwkwardTexts) {
        for (const char *password : AwkwardTexts) {
            SCOPED_TRACE(std::string(user) + " / " + password);
            const QString url = liveStreamUrl(server, QString::fromUtf8(user), QString::fromUtf8(password), 42,
                                              {QStringLiteral("ts")});
            ASSERT_TRUE(url.startsWith(server + QLatin1String("/live/")));
            const QUrl parsed(url, QUrl::StrictMode);
            ASSERT_TRUE(parsed.isValid()) << url.toStdString();
            EXPECT_FALSE(parsed.hasQuery());
            EXPECT_FALSE(parsed.hasFragment());
            // Known: QUrl turns "%2E" back into "." (an unreserved character),
            // so only the player, which takes the text as it is, sends a
            // dot-only segment as built.
            const auto dots = [](const char *t) { return !qstrcmp(t, ".") || !qstrcmp(t, ".."); };
            if (!dots(user) && !dots(password)) {
                EXPECT_EQ(QString::fromLatin1(parsed.toEncoded()), url);
            }
            const QStringList segments = url.mid(server.size()).split(QLatin1Char('/'));
            ASSERT_EQ(segments.size(), 5) << url.toStdString();
            EXPECT_EQ(segments[1], QLatin1String("live"));
            // No segment a client or server could fold away.
            EXPECT_NE(segments[2], QLatin1String(".."));
            EXPECT_NE(segments[2], QLatin1String("."));
            EXPECT_NE(segments[3], QLatin1String(".."));
            EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(segments[2].toLatin1())), QString::fromUtf8(user));
            EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(segments[3].toLatin1())),
                      QString::fromUtf8(password));
            EXPECT_EQ(segments[4], QLatin1String("42.ts"));
        }
    }
}

TEST(AccountAddress, LiveStreamFormatAndId)
{
    const auto url = [](qint64 id, const QStringList &formats) {
        return liveStreamUrl(QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p"), id, formats);
    };
    const struct {
        QStringList offered;
        const char *ending;
    } cases[] = {
        {{"m3u8", "ts", "rtmp"}, "/7.m3u8"},
        {{"ts", "m3u8"}, "/7.m3u8"},
        {{"ts"}, "/7.ts"},
        {{" TS ", "rtmp"}, "/7.ts"},
        {{" M3U8"}, "/7.m3u8"},
        {{"rtmp"}, "/7.rtmp"},
        {{}, "/7.ts"},
        {{"../../x", "a b", "", "waytoolongformat"}, "/7.ts"}, // words from the panel only
        {{"../x", "mp4"}, "/7.mp4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(url(7, c.offered), QStringLiteral("http://h/live/u/p") + QLatin1String(c.ending));
    }
    EXPECT_TRUE(url(0, {}).isEmpty());
    EXPECT_TRUE(url(-5, {}).isEmpty());
    EXPECT_EQ(url(4'000'000'000LL, {QStringLiteral("ts")}), QStringLiteral("http://h/live/u/p/4000000000.ts"));
}

TEST(AccountAddress, LogsNeverHoldThePassword)
{
    const struct {
        const char *address;
        const char *password;
        const char *logged;
    } cases[] = {
        {"http://h/live/u/s3cret/1.ts", "s3cret", "http://h/live/u/***/1.ts"},
        {"http://h/player_api.php?username=u&password=p%26q%2B", "p&q+", "http://h/player_api.php?username=u&password=***"},
        {"http://h/live/u/a%2Fb/1.ts", "a/b", "http://h/live/u/***/1.ts"},
        {"http://h/live/u/a%2fb/1.ts", "a/b", "http://h/live/u/***/1.ts"},
        {"http://h/live/u/with%20space/1.ts", "with space", "http://h/live/u/***/1.ts"},
        {"http://h/get.php?username=u&password=with+space&type=m3u", "with space",
         "http://h/get.php?username=u&password=***&type=m3u"},
        {"http://h/live/u/%D0%BA%D0%BB%D1%8E%D1%87/1.ts", "ключ", "http://h/live/u/***/1.ts"},
        {"http://viewer:pw@h/x", "other", "http://***@h/x"},
        {"http://h/xmltv.php?username=u&PASSWORD=old#x", "new", "http://h/xmltv.php?username=u&PASSWORD=***#x"},
        {"http://h/plain.ts", "", "http://h/plain.ts"},
        {"not an address s3cret", "s3cret", "not an address ***"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const QString password = QString::fromUtf8(c.password);
        const QString out = maskedForLog(QString::fromUtf8(c.address), password);
        EXPECT_EQ(out, QString::fromUtf8(c.logged));
        if (!password.isEmpty()) {
            EXPECT_FALSE(out.contains(password));
            EXPECT_FALSE(out.contains(QString::fromLatin1(QUrl::toPercentEncoding(password)), Qt::CaseInsensitive));
        }
    }
    // Addresses built here, whatever the password.
    for (const char *text : AwkwardTexts) {
        const QString secret = QStringLiteral("x") + QString::fromUtf8(text) + QStringLiteral("y");
        SCOPED_TRACE(secret.toStdString());
        for (const QString &url : {apiUrl(QStringLiteral("http://h"), QStringLiteral("u"), secret),
                                   liveStreamUrl(QStringLiteral("http://h"), QStringLiteral("u"), secret, 3, {})}) {
            const QString out = maskedForLog(url, secret);
            EXPECT_FALSE(out.contains(secret)) << out.toStdString();
            EXPECT_FALSE(out.contains(QString::fromLatin1(QUrl::toPercentEncoding(secret)))) << out.toStdString();
            EXPECT_TRUE(out.contains(QLatin1String("***")));
        }
    }
}
