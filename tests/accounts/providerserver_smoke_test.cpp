// The mock provider panel, asked through Qt's HTTP client with the
// addresses and readers the player uses: each scenario answers in the shape
// a real panel does.
#include "accounts/accountaddress.h"
#include "accounts/xtreamparser.h"
#include "providerserver.h"
#include "testsupport.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <functional>
#include <memory>
#include <zlib.h>
#include <gtest/gtest.h>

using namespace testsupport;
using accountaddress::apiUrl;
using accountaddress::guideUrl;
using accountaddress::liveStreamUrl;

// Readable failures.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

struct Answer
{
    // Stays false when the wait runs out. status is 0 when no HTTP status arrived.
    bool finished = false;
    int status = 0;
    QByteArray body;
};

// One GET, waited for in the event loop; an unfinished request is aborted.
Answer get(QNetworkAccessManager &net, const QString &url, const QByteArray &agent = DefaultUserAgent,
           int waitMs = 10000)
{
    // StrictMode makes a wrongly encoded address from the address builders an invalid URL, rather
    // than one that QUrl's tolerant parsing repairs.
    QNetworkRequest request(QUrl(url, QUrl::StrictMode));
    request.setRawHeader("User-Agent", agent);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    // The wait's result is ignored. isFinished() is read back below, so a timeout shows up as
    // finished == false.
    waitUntil([&] { return reply->isFinished(); }, waitMs);
    Answer a;
    a.finished = reply->isFinished();
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    // The reply is aborted before the unique_ptr deletes it on return.
    if (!a.finished)
        reply->abort();
    return a;
}

// A stream held open the way a player holds it: read slowly, so that an
// endless body waits in the server instead of filling memory here.
std::unique_ptr<QNetworkReply> openStream(QNetworkAccessManager &net, const QString &url)
{
    QNetworkRequest request(QUrl(url, QUrl::StrictMode));
    request.setRawHeader("User-Agent", DefaultUserAgent);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    // With a bounded read buffer, Qt stops reading the socket once 64 KB is waiting. An endless
    // body then backs up in the server instead of growing here.
    reply->setReadBufferSize(64 * 1024);
    return reply;
}

// Returns an empty array on any failure, including truncated input.
QByteArray gunzipped(const QByteArray &bytes)
{
    z_stream zs{};
    // A windowBits of 15 + 16 asks zlib for the largest window with gzip header and trailer
    // decoding.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return {};
    QByteArray out;
    char chunk[16384];
    // zlib's next_in is not const. inflate only reads the input, so the const_cast leaves bytes
    // unchanged.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    int rc = Z_OK;
    // Each pass fills up to 16 KB. The loop ends on Z_STREAM_END or on any other code, such as
    // Z_BUF_ERROR when the input is cut short, and only Z_STREAM_END returns data.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Bytes produced are the chunk size minus the space left, for example 16384 − 1000 =
        // 15384.
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

class ProviderServerTest : public ::testing::Test
{
protected:
    // An empty action gives the login address. The credentials are the fixture server's own.
    QString api(const QString &action = {}) const
    {
        return apiUrl(server.base(), server.user(), server.password(), action);
    }
    QString live(qint64 id, const QString &format = QStringLiteral("ts")) const
    {
        return liveStreamUrl(server.base(), server.user(), server.password(), id, {format});
    }
    xtream::AccountInfo loginNow()
    {
        const Answer a = get(net, api());
        EXPECT_EQ(a.status, 200);
        QString error;
        // parseLogin is given the current epoch seconds, against which the account's dates are
        // judged.
        const xtream::AccountInfo info = xtream::parseLogin(a.body, QDateTime::currentSecsSinceEpoch(), &error);
        EXPECT_TRUE(info.ok) << error.toStdString();
        return info;
    }

    ProviderServer server;
    QNetworkAccessManager net;
};

} // namespace

// Each case uses its own panel. The fixture's server is not used here.
TEST_F(ProviderServerTest, AccountScenarios)
{
    const struct {
        const char *name;
        std::function<void(ProviderServer &)> setUp;
        xtream::State state;
        const char *problem;
    } cases[] = {
        {"active, numbers as text", [](ProviderServer &) {}, xtream::State::Active, ""},
        {"active, numbers as numbers", [](ProviderServer &s) { s.setNumbers(ProviderServer::Numbers::Integers); },
         xtream::State::Active, ""},
        {"expired while marked active", [](ProviderServer &s) { s.setStatus(ProviderServer::Status::Expired); },
         xtream::State::Expired, "Account expired on 2023-11-14"},
        {"disabled", [](ProviderServer &s) { s.setStatus(ProviderServer::Status::Disabled); }, xtream::State::Disabled,
         "Account disabled"},
        {"banned", [](ProviderServer &s) { s.setStatus(ProviderServer::Status::Banned); }, xtream::State::Banned,
         "Account banned"},
        {"wrong password", [](ProviderServer &s) { s.setAccount(QStringLiteral("viewer"), QStringLiteral("other")); },
         xtream::State::WrongCredentials, "Wrong user name or password"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProviderServer panel;
        c.setUp(panel);
        // These must match a fresh panel's defaults. The wrong-password case changes the panel's
        // password, not the one sent.
        const QString user = QStringLiteral("viewer");
        const QString password = QStringLiteral("s3cret");
        const Answer login = get(net, apiUrl(panel.base(), user, password));
        ASSERT_EQ(login.status, 200);
        const xtream::AccountInfo info = xtream::parseLogin(login.body, QDateTime::currentSecsSinceEpoch());
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.state, c.state);
        EXPECT_EQ(info.problem(), QString::fromUtf8(c.problem));
        if (c.state == xtream::State::WrongCredentials) {
            // A refused login is only auth 0, with no server block. The guide answers with an HTTP
            // 401.
            EXPECT_EQ(login.body, R"({"user_info":{"auth":0}})");
            EXPECT_EQ(get(net, guideUrl(panel.base(), user, password)).status, 401);
        } else {
            EXPECT_EQ(info.maxConnections, 2);
            EXPECT_EQ(info.server.port, QString::number(panel.port()));
            EXPECT_EQ(info.allowedOutputFormats,
                      QStringList({QStringLiteral("m3u8"), QStringLiteral("ts"), QStringLiteral("rtmp")}));
        }
        // Stream 1001 plays only for an active account. Expired, disabled, banned and
        // wrong-password accounts all get 401.
        const int liveStatus = get(net, liveStreamUrl(panel.base(), user, password, 1001, {})).status;
        EXPECT_EQ(liveStatus, c.state == xtream::State::Active ? 200 : 401);
    }
}

TEST_F(ProviderServerTest, ListsGuideAndStreams)
{
    // Both shapes must parse to the same values. Ids are compared as text even when the panel
    // sends integers.
    for (const auto numbers : {ProviderServer::Numbers::Strings, ProviderServer::Numbers::Integers}) {
        SCOPED_TRACE(int(numbers));
        server.setNumbers(numbers);
        QString error;
        const QList<xtream::Category> categories =
            xtream::parseCategories(get(net, api(QStringLiteral("get_live_categories"))).body, &error);
        ASSERT_EQ(categories.size(), 2) << error.toStdString();
        EXPECT_EQ(categories[1].id, QLatin1String("2"));
        EXPECT_EQ(categories[1].name, QStringLiteral("Кино & Film"));

        const QList<xtream::LiveStream> streams =
            xtream::parseLiveStreams(get(net, api(QStringLiteral("get_live_streams"))).body, &error);
        ASSERT_EQ(streams.size(), 5) << error.toStdString();
        EXPECT_EQ(streams[0].id, 1001);
        EXPECT_EQ(streams[0].number, 1);
        EXPECT_TRUE(streams[0].archive);
        EXPECT_EQ(streams[0].archiveDays, 7);
        EXPECT_EQ(streams[2].name, QStringLiteral("<b>Bold</b> & Co"));
        EXPECT_EQ(streams[3].categoryId, QLatin1String("2"));
        // A null epg_channel_id reads as an empty string.
        EXPECT_TRUE(streams[4].epgChannelId.isEmpty()); // written as null

        // Filtered by category, as panels do.
        const QString second = api(QStringLiteral("get_live_streams")) + QStringLiteral("&category_id=2");
        EXPECT_EQ(xtream::parseLiveStreams(get(net, second).body).size(), 2);
    }

    const Answer guide = get(net, guideUrl(server.base(), server.user(), server.password()));
    ASSERT_EQ(guide.status, 200);
    EXPECT_TRUE(guide.body.startsWith("<?xml"));
    EXPECT_TRUE(guide.body.contains("<channel id=\"ch1.test\">"));
    EXPECT_TRUE(guide.body.contains("&lt;b&gt;Bold&lt;/b&gt; &amp; Co"));
    // The fifth stream has no guide id, so it has no channel in the guide.
    EXPECT_FALSE(guide.body.contains("ch5.test"));
    server.setGuideGzip(true);
    const Answer packed = get(net, guideUrl(server.base(), server.user(), server.password()));
    // 0x1f 0x8b is the gzip magic, so the body arrives still packed and the client has not
    // inflated it.
    ASSERT_TRUE(packed.body.startsWith("\x1f\x8b"));
    EXPECT_EQ(gunzipped(packed.body).left(200), guide.body.left(200));

    // The default stream is MPEG-TS packets; a test's own bytes are sent as given.
    const Answer ts = get(net, live(1003));
    ASSERT_EQ(ts.status, 200);
    // At least four whole 188-byte packets, each starting with the sync byte 0x47.
    ASSERT_GE(ts.body.size(), 188 * 4);
    EXPECT_EQ(ts.body.size() % 188, 0);
    EXPECT_EQ(ts.body[0], 0x47);
    EXPECT_EQ(ts.body[188], 0x47);
    server.setStreamBody("own stream bytes");
    EXPECT_EQ(get(net, live(1002)).body, "own stream bytes");
    // The m3u8 form answers with a playlist that points back at the .ts address.
    const Answer playlist = get(net, live(1002, QStringLiteral("m3u8")));
    EXPECT_TRUE(playlist.body.startsWith("#EXTM3U"));
    EXPECT_TRUE(playlist.body.contains("/live/viewer/s3cret/1002.ts"));
    // Ids just outside the served list are not found.
    EXPECT_EQ(get(net, live(999)).status, 404);
    EXPECT_EQ(get(net, live(1006)).status, 404);
}

// Space, slash, '?', '&', '+', '#', '%', ".." and a non-ASCII letter each upset a naive encoding
// in the path or the query.
TEST_F(ProviderServerTest, AwkwardCredentialsAndTheRecord)
{
    // The panel decodes as PHP does; the player's addresses must survive it.
    server.setAccount(QStringLiteral("us er/ü?"), QStringLiteral("p&ss+w?rd#%/.."));
    // The login succeeding shows that the query encoding survived PHP-style decoding.
    const xtream::AccountInfo info = loginNow();
    EXPECT_EQ(info.state, xtream::State::Active);
    EXPECT_EQ(get(net, live(1001)).status, 200);
    EXPECT_EQ(get(net, guideUrl(server.base(), server.user(), server.password())).status, 200);

    // One request per call above: login, live stream, guide.
    ASSERT_EQ(server.requests.size(), 3);
    const ProviderServer::Request &first = server.requests[0];
    EXPECT_EQ(first.path, "/player_api.php");
    // value() gives the decoded query field, so it must equal the raw credentials.
    EXPECT_EQ(first.value("username"), server.user());
    EXPECT_EQ(first.value("password"), server.password());
    EXPECT_EQ(first.userAgent, DefaultUserAgent);
    EXPECT_TRUE(server.requests[1].path.startsWith("/live/"));
    // Live addresses carry the credentials in the path, with no query.
    EXPECT_TRUE(server.requests[1].query.isEmpty());
    EXPECT_EQ(server.requests[2].path, "/xmltv.php");
}

TEST_F(ProviderServerTest, PlayerAgentsOnly)
{
    // Tools, a browser and an empty agent are refused with 403. Player agents get 200.
    server.setRequirePlayerAgent(true);
    const struct {
        const char *agent;
        int status;
    } cases[] = {
        {"python-requests/2.31.0", 403},
        {"curl/8.5.0", 403},
        {"Wget/1.21", 403},
        {"Mozilla/5.0", 403},
        {"", 403},
        {DefaultUserAgent, 200},
        {"VLC/3.0.20 LibVLC/3.0.20", 200},
        {"Kodi/20.2 (X11; Linux x86_64)", 200},
        {"ExoPlayerLib/2.19.1", 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.agent);
        const Answer a = get(net, api(), c.agent);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(get(net, live(1001), c.agent).status, c.status);
        if (c.status == 403) {
            EXPECT_TRUE(a.body.contains("<html>"));
            // A 403 error page must not parse as an account.
            EXPECT_FALSE(xtream::parseLogin(a.body, 0).ok); // an error page, not an account
        }
    }
}

TEST_F(ProviderServerTest, StreamConnectionsAreCountedAndLimited)
{
    // The refusal code is configurable, and both 403 and 458 are tried.
    for (const int refusal : {403, 458}) {
        SCOPED_TRACE(refusal);
        ProviderServer panel;
        panel.setEndlessStreams(true);
        panel.setMaxConnections(1, refusal);
        const QString url = liveStreamUrl(panel.base(), panel.user(), panel.password(), 1001, {});
        std::unique_ptr<QNetworkReply> first = openStream(net, url);
        // More than ten packets waiting shows that the first stream is running and counted before
        // the second is tried.
        ASSERT_TRUE(waitUntil([&] { return first->bytesAvailable() > 188 * 10; }, 10000));
        EXPECT_EQ(panel.liveConnections(), 1);
        const QByteArray login = get(net, apiUrl(panel.base(), panel.user(), panel.password())).body;
        // The login reports the running stream in its connection count.
        EXPECT_EQ(xtream::parseLogin(login, 0).activeConnections, 1);

        const Answer second = get(net, url);
        EXPECT_TRUE(second.finished);
        EXPECT_EQ(second.status, refusal);
        EXPECT_EQ(panel.refusedLiveConnections(), 1);
        EXPECT_FALSE(first->isFinished()); // still streaming

        // The server must notice the closed socket before its live count drops to 0.
        first.reset(); // deleting a running reply aborts it
        ASSERT_TRUE(waitUntil([&] { return panel.liveConnections() == 0; }, 5000));
        // The maximum is a high-water mark and stays at 1 after the stream ends.
        EXPECT_EQ(panel.maxLiveConnections(), 1);
        // The place is free again.
        std::unique_ptr<QNetworkReply> again = openStream(net, url);
        // Waiting for data or for the end covers a refusal too, and the status check then tells
        // which happened.
        ASSERT_TRUE(waitUntil([&] { return again->bytesAvailable() > 0 || again->isFinished(); }, 10000));
        EXPECT_EQ(again->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    // Without a limit, concurrent streams are all served and counted.
    server.setEndlessStreams(true);
    // A limit of 0 means no limit.
    server.setMaxConnections(0);
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    for (int i = 0; i < 3; ++i)
        replies.push_back(openStream(net, live(1001 + i)));
    ASSERT_TRUE(waitUntil([&] { return server.liveConnections() == 3; }, 10000));
    EXPECT_EQ(server.maxLiveConnections(), 3);
    EXPECT_EQ(server.refusedLiveConnections(), 0);
    // Deleting the replies aborts all three streams.
    replies.clear();
    ASSERT_TRUE(waitUntil([&] { return server.liveConnections() == 0; }, 5000));
    // The high-water mark still reads 3 after every stream has closed.
    EXPECT_EQ(server.maxLiveConnections(), 3);
}

TEST_F(ProviderServerTest, StallingServerSendsHalfAndWaits)
{
    // The server sends the full Content-Length, then only half the body, and then waits.
    server.setStalling(true);
    QNetworkRequest request{QUrl(api(QStringLiteral("get_live_streams")))};
    request.setRawHeader("User-Agent", DefaultUserAgent);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    // Qt holds back progress signals for the first 100 ms: look at the data.
    ASSERT_TRUE(waitUntil([&] { return reply->bytesAvailable() > 0; }, 5000));
    // Another 1.5 s without the rest shows that the answer is stalled and not merely slow.
    pump(1500);
    EXPECT_FALSE(reply->isFinished());
    const qint64 total = server.streamsAnswer().size();
    EXPECT_EQ(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), total);
    // Integer halving, so a 1001-byte answer gives 500.
    EXPECT_EQ(reply->bytesAvailable(), total / 2);
    // What arrived is no list: the reader says so rather than give half.
    QString error;
    EXPECT_TRUE(xtream::parseLiveStreams(reply->readAll(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // The abort drops the half-open connection before the fixture is torn down.
    reply->abort();
}

TEST_F(ProviderServerTest, LargeGeneratedList)
{
    // 100000 streams in 40 categories. Ids begin at 1001, so the last is 101000 in category 40.
    server.setStreams(100'000, 40);
    QString error;
    const Answer categories = get(net, api(QStringLiteral("get_live_categories")));
    EXPECT_EQ(xtream::parseCategories(categories.body, &error).size(), 40);
    // A longer wait, for a body of 100000 entries.
    const Answer a = get(net, api(QStringLiteral("get_live_streams")), DefaultUserAgent, 60000);
    ASSERT_TRUE(a.finished);
    ASSERT_EQ(a.status, 200);
    const QList<xtream::LiveStream> streams = xtream::parseLiveStreams(a.body, &error);
    ASSERT_EQ(streams.size(), 100'000) << error.toStdString();
    EXPECT_EQ(streams.last().id, 101'000);
    EXPECT_EQ(streams.last().categoryId, QLatin1String("40"));
    EXPECT_EQ(get(net, live(101'000)).status, 200);
    // One past the last generated id is not found.
    EXPECT_EQ(get(net, live(101'001)).status, 404);
}
