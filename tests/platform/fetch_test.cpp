// The bounded fetch against real HTTP on 127.0.0.1: a small server in this
// process answers each path its own way.
#include "platform/fetch.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <optional>

using testsupport::pump;
using testsupport::waitUntil;

namespace {

// Answers one request per connection, then closes it (unless told to hang).
class TinyHttp : public QObject
{
public:
    using Handler = std::function<void(QTcpSocket *)>;

    // Listens on loopback on a free port. Each connection's readyRead feeds read() until a whole
    // request head has arrived.
    TinyHttp()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        // One newConnection signal may stand for several connections, so all pending ones are
        // taken.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
        });
        on("/ok", [](QTcpSocket *s) { reply(s, 200, "hello"); });
        on("/empty", [](QTcpSocket *s) { reply(s, 200, ""); });
        on("/error", [](QTcpSocket *s) { reply(s, 500, "internal error"); });
        on("/missing", [](QTcpSocket *s) { reply(s, 404, "not found"); });
        // Never answers and never closes, so only the client's own time limits can end the
        // request.
        on("/hang", [](QTcpSocket *) {});
        on("/exact", [](QTcpSocket *s) { reply(s, 200, QByteArray(1000, 'e')); });
        on("/oneover", [](QTcpSocket *s) { reply(s, 200, QByteArray(1001, 'e')); });
        // Announces far more than any cap, sends a little, then waits.
        on("/biglength", [](QTcpSocket *s) {
            // Announces a length far above every cap used here, sends three bytes, then waits. The
            // cases give a 60 s total limit, so the expected "too large" must come from the
            // announced length.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\nabc");
        });
        // No length: the client has to count.
        on("/huge", [](QTcpSocket *s) {
            s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            // The counter is shared because the lambda is copied into the connection and runs once
            // per bytesWritten. A 64 KB chunk is written only while less than 256 KB is buffered,
            // which keeps pace with the client. The server stops after 16 MB (256 chunks) and
            // stays silent without closing. The first call starts the flow.
            auto sent = std::make_shared<qint64>(0);
            auto more = [s, sent] {
                if (*sent < 16 * 1024 * 1024 && s->state() == QAbstractSocket::ConnectedState
                    && s->bytesToWrite() < 256 * 1024) {
                    s->write(QByteArray(64 * 1024, 'h'));
                    *sent += 64 * 1024;
                }
            };
            connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
        });
        // Headers and a few bytes, then silence.
        on("/stall", [](QTcpSocket *s) { s->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc"); });
        // One byte every 150 ms, 6 in all: slow but alive.
        on("/drip", [](QTcpSocket *s) {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
            // The timer is parented to the socket so it goes with it. At 150 ms per byte the six
            // bytes take about 900 ms. That is over a 400 ms total limit, but no single gap
            // reaches a 600 ms inactivity limit.
            auto *t = new QTimer(s);
            connect(t, &QTimer::timeout, s, [s, t, n = 0]() mutable {
                s->write("d");
                if (++n == 6) {
                    t->stop();
                    s->disconnectFromHost();
                }
            });
            t->start(150);
        });
        on("/toOk", [](QTcpSocket *s) { redirect(s, "/ok"); });
        on("/toFile", [](QTcpSocket *s) { redirect(s, "file:///etc/passwd"); });
        // Points at this server's own port with the ftp scheme, so the only difference from "/ok"
        // is the scheme.
        on("/toFtp", [this](QTcpSocket *s) { redirect(s, "ftp://127.0.0.1:" + QByteArray::number(port()) + "/ok"); });
        // Redirects to itself endlessly; only the redirect limit ends it.
        on("/loop", [](QTcpSocket *s) { redirect(s, "/loop"); });
        on("/toHang", [](QTcpSocket *s) { redirect(s, "/hang"); });
        // Four redirects in a row before "/ok" answers.
        on("/r1", [](QTcpSocket *s) { redirect(s, "/r2"); });
        on("/r2", [](QTcpSocket *s) { redirect(s, "/r3"); });
        on("/r3", [](QTcpSocket *s) { redirect(s, "/r4"); });
        on("/r4", [](QTcpSocket *s) { redirect(s, "/ok"); });
    }

    // QHash::insert replaces an existing entry, so tests can add paths or override them after
    // construction.
    void on(const QByteArray &path, Handler h) { m_handlers.insert(path, std::move(h)); }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QList<QByteArray> paths() const { return m_paths; }
    QByteArray lastHead() const { return m_lastHead; }

    static void reply(QTcpSocket *s, int status, const QByteArray &body)
    {
        // A complete answer with an exact Content-Length. The connection is closed once the
        // written data is sent.
        s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/plain\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    static void redirect(QTcpSocket *s, const QByteArray &to)
    {
        s->write("HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        s->disconnectFromHost();
    }

private:
    // Collects data until the blank line that ends the head. The second space-separated token is
    // the target, and its query is dropped, so "GET /ok?x=1 HTTP/1.1" records "/ok". readyRead is
    // then disconnected so later bytes on this socket are not read as another request. Unknown
    // paths get an empty 404.
    void read(QTcpSocket *s)
    {
        QByteArray &head = m_pending[s];
        head += s->readAll();
        if (!head.contains("\r\n\r\n"))
            return;
        const QByteArray target = head.split(' ').value(1);
        const QByteArray path = target.split('?').value(0);
        m_paths << path;
        m_lastHead = head;
        m_pending.remove(s);
        QObject::disconnect(s, &QTcpSocket::readyRead, nullptr, nullptr);
        if (auto h = m_handlers.find(path); h != m_handlers.end())
            (*h)(s);
        else
            reply(s, 404, "");
    }

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_handlers;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QByteArray> m_paths;
    QByteArray m_lastHead;
};

// The cases fill these in order, so {2000, 0, 400} sets connectMs, totalMs and inactivityMs and
// keeps the defaults for the rest.
struct Limits {
    int connectMs = 2000;
    int totalMs = 5000;
    int inactivityMs = 0;
    qint64 maxSize = 1000;
    int maxRedirects = 3;
};

// Runs one fetch to its end; nullopt when finished() never came.
std::optional<Fetch::Result> fetchOnce(Fetch &f, const QString &address, int timeoutMs = 10000)
{
    std::optional<Fetch::Result> out;
    // Connected before start() so no finished() is missed.
    QMetaObject::Connection c = QObject::connect(&f, &Fetch::finished, [&](const Fetch::Result &r) { out = r; });
    const bool started = f.start(address);
    // The outcome always comes from the event loop, never from start().
    const bool early = out.has_value();
    // If start() refuses, there is nothing to wait for and nullopt is returned.
    if (started && !early)
        waitUntil([&] { return out.has_value(); }, timeoutMs);
    // out is a local, so the connection must go before returning. Otherwise a later finished() on
    // the same object would write to a dead variable.
    QObject::disconnect(c);
    if (early)
        ADD_FAILURE() << "finished() inside start()";
    return out;
}

void apply(Fetch &f, const Limits &l)
{
    f.setConnectTimeout(l.connectMs);
    f.setTransferTimeout(l.totalMs);
    f.setInactivityTimeout(l.inactivityMs);
    f.setMaxReplySize(l.maxSize);
    f.setMaxRedirects(l.maxRedirects);
}

} // namespace

// status 0 leaves the status unchecked, and a null errorPart leaves the reason unchecked.
struct FetchCase {
    const char *name;
    const char *path;
    Limits limits;
    bool ok;
    QByteArray body;       // when ok
    const char *errorPart; // when failed: a piece of the reason, or nullptr
    int status;
};

class FetchReplies : public ::testing::TestWithParam<FetchCase>
{
};

TEST_P(FetchReplies, EndAsExpected)
{
    const FetchCase &c = GetParam();
    TinyHttp server;
    Fetch f;
    apply(f, c.limits);
    const auto r = fetchOnce(f, server.base() + c.path);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->failed, !c.ok) << r->error.toStdString();
    // The reported address must be the one asked for, even when redirects were followed.
    EXPECT_EQ(r->url.toString(), server.base() + c.path);
    if (c.ok) {
        EXPECT_TRUE(r->error.isEmpty());
        EXPECT_EQ(r->body, c.body);
    } else {
        // A failed result carries no body, even when the server sent an error page.
        EXPECT_TRUE(r->body.isEmpty());
        if (c.errorPart) {
            EXPECT_TRUE(r->error.contains(QLatin1String(c.errorPart))) << r->error.toStdString();
        }
    }
    if (c.status) {
        EXPECT_EQ(r->status, c.status);
    }
    // By the time finished() has come, the object must no longer be running.
    EXPECT_FALSE(f.isRunning());
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Cases, FetchReplies, ::testing::Values(
    FetchCase{"ok", "/ok", {}, true, "hello", nullptr, 200},
    FetchCase{"empty", "/empty", {}, true, "", nullptr, 200},
    FetchCase{"server_error", "/error", {}, false, {}, nullptr, 500},
    FetchCase{"not_found", "/missing", {}, false, {}, nullptr, 404},
    FetchCase{"silent", "/hang", {400, 5000}, false, {}, "no response", 0},
    FetchCase{"silent_no_connect_limit", "/hang", {0, 600}, false, {}, "not complete", 0},
    FetchCase{"exactly_the_cap", "/exact", {}, true, QByteArray(1000, 'e'), nullptr, 200},
    FetchCase{"length_over_the_cap", "/oneover", {}, false, {}, "too large", 0},
    FetchCase{"announced_too_large", "/biglength", {2000, 60000}, false, {}, "too large", 0},
    FetchCase{"streams_too_large", "/huge", {2000, 60000, 0, 256 * 1024}, false, {}, "too large", 0},
    FetchCase{"stalls_after_headers", "/stall", {2000, 0, 400}, false, {}, "no data", 0},
    FetchCase{"slow_within_inactivity", "/drip", {2000, 0, 600}, true, "dddddd", nullptr, 200},
    FetchCase{"slow_over_total", "/drip", {2000, 400}, false, {}, "not complete", 0},
    FetchCase{"redirect_followed", "/toOk", {}, true, "hello", nullptr, 200},
    FetchCase{"redirect_to_file", "/toFile", {}, false, {}, nullptr, 0},
    FetchCase{"redirect_to_ftp", "/toFtp", {}, false, {}, nullptr, 0},
    FetchCase{"redirect_loop", "/loop", {2000, 5000, 0, 1000, 2}, false, {}, nullptr, 0},
    FetchCase{"redirect_to_silence", "/toHang", {400, 60000}, false, {}, "no response", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Fetch, RedirectsAreCheckedAndCounted)
{
    TinyHttp server;
    Fetch f;
    apply(f, {});
    // Neither a local file nor another protocol is read through a redirect.
    for (const char *path : {"/toFile", "/toFtp"}) {
        SCOPED_TRACE(path);
        const auto r = fetchOnce(f, server.base() + path);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->failed);
        // Nothing from the local file may show up in the body.
        EXPECT_FALSE(r->body.contains("root:"));
    }
    // The redirect targets are never requested here; the server saw only the two first requests.
    EXPECT_EQ(server.paths(), (QList<QByteArray>{"/toFile", "/toFtp"}));

    // A chain within the limit is followed one request per hop.
    f.setMaxRedirects(4);
    const auto chain = fetchOnce(f, server.base() + "/r1");
    ASSERT_TRUE(chain.has_value());
    EXPECT_EQ(chain->body, "hello");
    // Paths accumulate over the whole test, so mid(2) skips the two from the loop above.
    EXPECT_EQ(server.paths().mid(2), (QList<QByteArray>{"/r1", "/r2", "/r3", "/r4", "/ok"}));

    // Two redirects allowed: the first request and two more, then it stops.
    f.setMaxRedirects(2);
    const auto r = fetchOnce(f, server.base() + "/loop");
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->failed);
    EXPECT_EQ(server.paths().count("/loop"), 3);
    // 2 from the first loop, 5 from the chain and 3 here make 10.
    EXPECT_EQ(server.paths().size(), 10);
}

TEST(Fetch, OnlyWebAddressesAreRequested)
{
    TinyHttp server;
    const QString port = QString::number(server.port());
    // The probe server is destroyed when the lambda returns, so nothing listens on that port when
    // the request is made.
    const QString refused = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return QStringLiteral("http://127.0.0.1:%1/ok").arg(probe.serverPort());
    }();
    const struct {
        QString address;
        bool ok;
    } cases[] = {
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1:" + port + "/ok", false},
        {"data:text/plain,hello", false},
        {"http://", false},
        {"127.0.0.1:" + port + "/ok", false},
        {"", false},
        {"http://127.0.0.1:" + port + "/o k", false}, // strict parsing: a space is not an address
        {refused, false},
        {"HTTP://127.0.0.1:" + port + "/ok", true},
    };
    Fetch f;
    apply(f, {});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const auto r = fetchOnce(f, c.address);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->failed, !c.ok) << r->error.toStdString();
        EXPECT_EQ(r->body, c.ok ? QByteArray("hello") : QByteArray());
    }
    // Of all the addresses, only the upper-case "HTTP" one reached the server.
    EXPECT_EQ(server.paths(), QList<QByteArray>{"/ok"});
}

TEST(Fetch, SendsHeadersAndReportsProgress)
{
    TinyHttp server;
    const QByteArray big(200 * 1000, 'b');
    server.on("/big", [&](QTcpSocket *s) { TinyHttp::reply(s, 200, big); });
    Fetch f;
    apply(f, {2000, 5000, 0, 1024 * 1024});
    f.setUserAgent("Vistrel-test/1");
    f.setRawHeader("X-Probe", "one");
    // The same header is set twice under different case.
    f.setRawHeader("x-probe", "two");
    QList<QPair<qint64, qint64>> steps;
    QObject::connect(&f, &Fetch::progress, [&](qint64 got, qint64 total) { steps.append({got, total}); });

    const auto r = fetchOnce(f, server.base() + "/big");
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->failed) << r->error.toStdString();
    EXPECT_EQ(r->body.size(), big.size());
    // Lower-cased, so the checks do not depend on how header names are spelled on the wire.
    const QByteArray head = server.lastHead().toLower();
    EXPECT_TRUE(head.contains("\r\nuser-agent: vistrel-test/1\r\n")) << head.toStdString();
    // Set twice under two spellings: sent once, with the later value.
    EXPECT_EQ(head.count("x-probe:"), 1);
    EXPECT_TRUE(head.contains("x-probe: two"));

    ASSERT_FALSE(steps.isEmpty());
    // The last progress step must report the whole body as both received and total, and the
    // received count never goes down.
    EXPECT_EQ(steps.last(), (QPair<qint64, qint64>{big.size(), big.size()}));
    for (qsizetype i = 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i - 1].first, steps[i].first);
}

TEST(Fetch, AbortIsSilentAndTheObjectStartsAgain)
{
    TinyHttp server;
    Fetch f;
    apply(f, {20000, 20000});
    QSignalSpy finished(&f, &Fetch::finished);

    ASSERT_TRUE(f.start(server.base() + "/hang"));
    EXPECT_TRUE(f.isRunning());
    // One request at a time.
    EXPECT_FALSE(f.start(server.base() + "/ok"));
    ASSERT_TRUE(waitUntil([&] { return server.paths().contains("/hang"); }));
    f.abort();
    EXPECT_FALSE(f.isRunning());
    // A bad address's failure is queued; an abort before it arrives drops it too.
    ASSERT_TRUE(f.start(QStringLiteral("ftp://127.0.0.1/x")));
    f.abort();
    pump(300);
    EXPECT_EQ(finished.count(), 0);

    // Started again from its own finished(): a chain of requests.
    QList<QByteArray> bodies;
    // Restarting from inside finished() must work. The second request goes through a redirect and
    // still yields "hello".
    QObject::connect(&f, &Fetch::finished, [&](const Fetch::Result &r) {
        bodies << r.body;
        if (bodies.size() == 1) {
            EXPECT_TRUE(f.start(server.base() + "/toOk"));
        }
    });
    ASSERT_TRUE(f.start(server.base() + "/ok"));
    ASSERT_TRUE(waitUntil([&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, (QList<QByteArray>{"hello", "hello"}));
}

TEST(Fetch, DestroyedWhileRunning)
{
    TinyHttp server;
    // Tracked with QPointer because the object is deleted while its request is in flight.
    QPointer<Fetch> f = new Fetch;
    bool finished = false;
    QObject::connect(f, &Fetch::finished, [&] { finished = true; });
    ASSERT_TRUE(f->start(server.base() + "/stall"));
    ASSERT_TRUE(waitUntil([&] { return server.paths().contains("/stall"); }));
    // Gives the headers time to arrive before the delete. The later pump gives any late finished()
    // a chance to show up.
    pump(50);
    delete f;
    pump(200);
    EXPECT_FALSE(finished);
}

TEST(Fetch, BodyFileHoldsOnlyAWholeBody)
{
    TinyHttp server;
    const QByteArray big(300 * 1000, 'b');
    server.on("/big", [&](QTcpSocket *s) { TinyHttp::reply(s, 200, big); });
    testsupport::WorkDir dir;
    const QString path = dir.file(QStringLiteral("body.part"));
    Fetch f;
    apply(f, {2000, 5000, 400, 1024 * 1024});
    f.setBodyFile(path);

    // With a body file, body stays empty, size holds the byte count, and the file holds exactly
    // the sent bytes.
    const auto ok = fetchOnce(f, server.base() + "/big");
    ASSERT_TRUE(ok.has_value());
    EXPECT_FALSE(ok->failed) << ok->error.toStdString();
    EXPECT_TRUE(ok->body.isEmpty());
    EXPECT_EQ(ok->size, big.size());
    EXPECT_EQ(dir.read(QStringLiteral("body.part")), big);

    // A failure of any kind leaves no file behind, not even the previous body.
    const struct { const char *path; qint64 cap; } failures[] = {
        {"/huge", 256 * 1024}, {"/stall", 1024 * 1024}, {"/missing", 1024 * 1024}};
    for (const auto &c : failures) {
        SCOPED_TRACE(c.path);
        // "old" is written before each failing fetch, so the check covers removing an earlier file
        // as well as a new partial one.
        dir.write(QStringLiteral("body.part"), "old");
        f.setMaxReplySize(c.cap);
        const auto r = fetchOnce(f, server.base() + c.path);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->failed);
        EXPECT_FALSE(QFile::exists(path));
    }

    // Aborted while the body streams in.
    f.setMaxReplySize(64 * 1024 * 1024);
    ASSERT_TRUE(f.start(server.base() + "/huge"));
    // Aborting once part of the body is on disk must still remove the file.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path) && QFileInfo(path).size() > 0; }));
    f.abort();
    EXPECT_FALSE(QFile::exists(path));

    // A file that cannot be made fails through finished().
    f.setBodyFile(dir.file(QStringLiteral("no/such/folder/body")));
    const auto unwritable = fetchOnce(f, server.base() + "/ok");
    ASSERT_TRUE(unwritable.has_value());
    EXPECT_TRUE(unwritable->failed);
    EXPECT_TRUE(unwritable->error.contains(QLatin1String("cannot write"))) << unwritable->error.toStdString();

    // Back to memory.
    f.setBodyFile({});
    const auto memory = fetchOnce(f, server.base() + "/ok");
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->body, "hello");
    EXPECT_EQ(memory->size, 5);
}

// A stream without end is handed out as it comes and never kept; an error
// page is no piece of it; the receiver may end it from a piece.
TEST(Fetch, StreamedBodiesAreHandedOutAsTheyCome)
{
    TinyHttp server;
    Fetch f;
    // A 2^40 cap with a 500 ms inactivity limit: only the server's silence after 16 MB ends the
    // stream.
    apply(f, {2000, 0, 500, qint64(1) << 40});
    f.setStreamed(true);
    qint64 handed = 0;
    int pieces = 0;
    QObject::connect(&f, &Fetch::received, [&](const QByteArray &piece) {
        handed += piece.size();
        ++pieces;
    });
    // 16 MB, then the server falls silent: every byte was handed out first.
    auto r = fetchOnce(f, server.base() + "/huge", 30000);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->failed);
    EXPECT_EQ(r->error, QStringLiteral("no data for 500 ms"));
    EXPECT_TRUE(r->body.isEmpty());
    EXPECT_EQ(handed, 16 * 1024 * 1024);
    EXPECT_GT(pieces, 1);

    handed = 0;
    // A 404 page must not be handed out as a piece.
    r = fetchOnce(f, server.base() + "/missing");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->failed);
    EXPECT_EQ(r->error, QStringLiteral("HTTP status 404"));
    EXPECT_EQ(handed, 0);

    // Past the bound: what fits is handed out first, then it fails, so a
    // receiver can tell what the body was.
    Fetch bounded;
    // With a 1000-byte cap, exactly 1000 bytes are handed out before the TooLarge failure.
    apply(bounded, {2000, 0, 2000, 1000});
    bounded.setStreamed(true);
    QByteArray start;
    QObject::connect(&bounded, &Fetch::received, [&](const QByteArray &piece) { start += piece; });
    r = fetchOnce(bounded, server.base() + "/huge");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->failure, Fetch::Result::Failure::TooLarge);
    EXPECT_EQ(start.size(), 1000);

    // Ended by its receiver: no finished() for it, and the object starts again.
    Fetch g;
    apply(g, {2000, 0, 2000, qint64(1) << 40});
    g.setStreamed(true);
    QSignalSpy finished(&g, &Fetch::finished);
    // Ending the request from the first piece must suppress finished() and leave the object
    // stopped.
    QObject::connect(&g, &Fetch::received, &g, [&g] { g.abort(); });
    ASSERT_TRUE(g.start(server.base() + "/huge"));
    ASSERT_TRUE(waitUntil([&] { return !g.isRunning(); }));
    pump(300);
    EXPECT_EQ(finished.count(), 0);
}
