// Streams copied into files against servers on 127.0.0.1 in this process:
// an MPEG-TS stream that trickles and breaks off, a live HLS playlist that
// moves on, and streams that cannot be recorded.
#include "localhttpserver.h"
#include "recording/streamrecorder.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::LocalHttpServer;
using testsupport::waitUntil;

namespace {

// MPEG-TS packets whose payload bytes say which piece they belong to.
QByteArray packets(int count, char mark)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QByteArray p(188, mark);
        p[0] = 0x47;
        out += p;
    }
    return out;
}

// An MPEG-TS stream served as a live server does: a few packets every
// 20 ms for as long as the client stays, until the test drops it.
class TrickleServer : public QObject
{
public:
    TrickleServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                m_sockets << s;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n") || s->property("answered").toBool())
                        return;
                    s->setProperty("answered", true);
                    const char mark = char('A' + connections - 1);
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\n\r\n");
                    auto *timer = new QTimer(s);
                    connect(timer, &QTimer::timeout, s, [s, mark] { s->write(packets(10, mark)); });
                    timer->start(20);
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/live.ts").arg(m_server.serverPort()); }
    void drop()
    {
        for (QTcpSocket *s : std::as_const(m_sockets)) {
            if (s)
                s->abort();
        }
        m_sockets.clear();
    }
    int connections = 0;

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};

// A live HLS channel whose playlist names the three newest segments; the
// test moves it on.
class LivePlaylist
{
public:
    explicit LivePlaylist(LocalHttpServer &server, const QByteArray &extraTags = {})
        : m_server(server)
        , m_extra(extraTags)
    {
        advanceTo(3);
    }
    void advanceTo(int last)
    {
        m_last = last;
        QByteArray m3u = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n" + m_extra + "#EXT-X-MEDIA-SEQUENCE:"
                         + QByteArray::number(std::max(0, last - 2)) + "\n";
        for (int i = std::max(0, last - 2); i <= last; ++i) {
            m3u += "#EXTINF:1.0,\nseg" + QByteArray::number(i) + ".ts\n";
            m_server.serve("/hls/seg" + QByteArray::number(i) + ".ts", packets(20, char('a' + i % 26)));
        }
        m_server.serve("/hls/index.m3u8", m3u);
    }
    int last() const { return m_last; }

private:
    LocalHttpServer &m_server;
    QByteArray m_extra;
    int m_last = 0;
};

struct Ending
{
    explicit Ending(StreamRecorder &recorder)
        : ended(&recorder, &StreamRecorder::ended)
    {
    }
    bool waitEnd(int ms = 10000) { return waitUntil([this] { return ended.count() > 0; }, ms); }
    StreamRecorder::End end() const { return ended.at(0).at(0).value<StreamRecorder::End>(); }
    QString reason() const { return ended.at(0).at(1).toString(); }
    QSignalSpy ended;
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

StreamRecorder &quick(StreamRecorder &r)
{
    r.setRetries(3, 100);
    r.setTimeout(2000);
    return r;
}

TEST(StreamRecorder, CopiesAnMpegTsStreamAndGoesOnInPartsAfterABreak)
{
    TrickleServer server;
    QTemporaryDir dir;
    StreamRecorder recorder;
    quick(recorder);
    Ending run(recorder);
    QSignalSpy files(&recorder, &StreamRecorder::fileStarted);
    const QString path = dir.filePath(QStringLiteral("News 2026-12-14 20-00.ts"));
    recorder.start({server.url(), {{"User-Agent", "VistrelTest/1"}}}, path);

    // Written as it comes: the file grows while the stream goes on.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() >= 188 * 100; }));
    EXPECT_TRUE(recorder.isRunning());
    server.drop();
    // Asked again; what comes then goes into part 2.
    const QString part2 = dir.filePath(QStringLiteral("News 2026-12-14 20-00-part2.ts"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(part2).size() >= 188 * 50; }));
    EXPECT_EQ(server.connections, 2);
    recorder.stop();
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.end(), StreamRecorder::End::Stopped);
    ASSERT_EQ(files.count(), 2);
    EXPECT_EQ(files.at(1).at(1).toInt(), 2);

    const QByteArray first = contents(path);
    const QByteArray second = contents(part2);
    EXPECT_EQ(first.size() % 188, 0);
    EXPECT_FALSE(first.contains('B'));
    EXPECT_TRUE(second.startsWith(packets(1, 'B')));
    EXPECT_FALSE(second.contains('A'));
    EXPECT_EQ(recorder.bytesWritten(), first.size() + second.size());
}

TEST(StreamRecorder, CopiesLiveHlsSegmentsInOrderFromNow)
{
    LocalHttpServer server;
    LivePlaylist live(server);
    QTemporaryDir dir;
    StreamRecorder recorder;
    quick(recorder);
    Ending run(recorder);
    const QString path = dir.filePath(QStringLiteral("Live.ts"));
    recorder.start({server.base() + QStringLiteral("/hls/index.m3u8"), {}}, path);
    // From now: the newest segment, then each one as it comes.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() == 188 * 20; }));
    live.advanceTo(4);
    live.advanceTo(5);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() == 3 * 188 * 20; }));
    recorder.stop();
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(contents(path), packets(20, 'd') + packets(20, 'e') + packets(20, 'f'));
    EXPECT_EQ(recorder.files(), QStringList{path});
}

TEST(StreamRecorder, AMasterPlaylistRecordsItsWidestVariantAndAnEndedOneWhole)
{
    LocalHttpServer server;
    server.serve("/master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100\nlow.m3u8\n"
                                 "#EXT-X-STREAM-INF:BANDWIDTH=900\nvod/high.m3u8\n");
    server.serve("/low.m3u8", "#EXTM3U\n#EXTINF:1,\nlow.ts\n#EXT-X-ENDLIST\n");
    server.serve("/low.ts", packets(3, 'L'));
    server.serve("/vod/high.m3u8", "#EXTM3U\n#EXTINF:1,\nh1.ts\n#EXTINF:1,\nh2.ts\n#EXT-X-ENDLIST\n");
    server.serve("/vod/h1.ts", packets(3, '1'));
    server.serve("/vod/h2.ts", packets(3, '2'));
    QTemporaryDir dir;
    StreamRecorder recorder;
    quick(recorder);
    Ending run(recorder);
    const QString path = dir.filePath(QStringLiteral("Vod.ts"));
    recorder.start({server.base() + QStringLiteral("/master.m3u8"), {}}, path);
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.end(), StreamRecorder::End::Finished);
    EXPECT_EQ(contents(path), packets(3, '1') + packets(3, '2'));
}

TEST(StreamRecorder, SegmentsMissedWhileThePlaylistWasAwayStartANewPart)
{
    LocalHttpServer server;
    LivePlaylist live(server);
    QTemporaryDir dir;
    StreamRecorder recorder;
    recorder.setRetries(20, 100);
    recorder.setTimeout(2000);
    Ending run(recorder);
    const QString path = dir.filePath(QStringLiteral("Gap.ts"));
    recorder.start({server.base() + QStringLiteral("/hls/index.m3u8"), {}}, path);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() == 188 * 20; }));
    // The playlist is away while six segments go by.
    server.serve("/hls/index.m3u8", "gone", 503);
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() > 4; }));
    live.advanceTo(10);
    const QString part2 = dir.filePath(QStringLiteral("Gap-part2.ts"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(part2).size() == 3 * 188 * 20; }));
    recorder.stop();
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(contents(part2), packets(20, 'i') + packets(20, 'j') + packets(20, 'k'));
}

TEST(StreamRecorder, RefusesWhatItCannotRecord)
{
    LocalHttpServer server;
    server.serve("/page.html", "<html>" + QByteArray(4096, ' ') + "</html>");
    server.serve("/mp4", QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(1000, 'x'));
    server.serve("/aes.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:1,\ns.ts\n");
    server.serve("/fmp4.m3u8", "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:1,\ns.m4s\n");
    server.serve("/bad-segment.m3u8", "#EXTM3U\n#EXTINF:1,\nnot-ts.ts\n#EXT-X-ENDLIST\n");
    server.serve("/not-ts.ts", "<html>no</html>");
    server.serve("/gone.m3u8", "#EXTM3U\n#EXTINF:1,\ngone1.ts\n#EXTINF:1,\ngone2.ts\n#EXT-X-ENDLIST\n");
    // Segments no recording can take: one without end (a 2 GB piece),
    // one sent elsewhere by a redirect, one whose server falls silent.
    server.serve("/huge.m3u8", "#EXTM3U\n#EXTINF:1,\nhuge.ts\n#EXT-X-ENDLIST\n");
    server.serveEndless("/huge.ts", {}, packets(100, 'h'));
    server.serve("/elsewhere.m3u8", "#EXTM3U\n#EXTINF:1,\nfile.ts\n#EXT-X-ENDLIST\n");
    server.redirect("/file.ts", "file:///etc/passwd");
    server.serve("/silent.m3u8", "#EXTM3U\n#EXTINF:1,\nsilent.ts\n#EXT-X-ENDLIST\n");
    server.serveEndless("/silent.ts", {}, {});
    const struct
    {
        QString address;
        const char *why;
    } cases[] = {
        {server.base() + QStringLiteral("/page.html"), "not MPEG-TS"},
        {server.base() + QStringLiteral("/mp4"), "not MPEG-TS"},
        {server.base() + QStringLiteral("/aes.m3u8"), "encrypted"},
        {server.base() + QStringLiteral("/fmp4.m3u8"), "not MPEG-TS"},
        {server.base() + QStringLiteral("/bad-segment.m3u8"), "not MPEG-TS"},
        {QStringLiteral("file:///etc/passwd"), "broke off"},
        {server.base() + QStringLiteral("/missing.ts"), "broke off"},
        // Every segment missing: an ended playlist that wrote nothing is no
        // saved recording.
        {server.base() + QStringLiteral("/gone.m3u8"), "Nothing was recorded: HTTP status 404"},
        {server.base() + QStringLiteral("/huge.m3u8"), "Nothing was recorded: a part is larger than 64 MB"},
        {server.base() + QStringLiteral("/elsewhere.m3u8"), "Nothing was recorded: a part was sent to an address other than http"},
        {server.base() + QStringLiteral("/silent.m3u8"), "Nothing was recorded: a part sent nothing for 1 s"},
        // An account's address: its password in the path, never in the reason.
        {server.base() + QStringLiteral("/live/user/secret/9.ts"), "HTTP status 404"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        StreamRecorder recorder;
        recorder.setRetries(1, 50);
        recorder.setTimeout(1000);
        Ending run(recorder);
        const QString path = dir.filePath(QStringLiteral("x.ts"));
        recorder.start({c.address, {}}, path);
        ASSERT_TRUE(run.waitEnd()) << c.address.toStdString();
        EXPECT_EQ(run.end(), StreamRecorder::End::Failed) << c.address.toStdString();
        EXPECT_TRUE(run.reason().contains(QLatin1String(c.why))) << run.reason().toStdString();
        EXPECT_FALSE(run.reason().contains(QLatin1String("secret"))) << run.reason().toStdString();
        EXPECT_FALSE(QFileInfo::exists(path)) << c.address.toStdString();
    }
}

// A folder no file can be made in is not a full disk (a pseudo file
// system reports no free room), and nothing is asked of the server.
TEST(StreamRecorder, AFolderThatCannotBeWrittenSaysSo)
{
    LocalHttpServer server;
    StreamRecorder recorder;
    Ending run(recorder);
    recorder.start({server.base() + QStringLiteral("/live.ts"), {}}, QStringLiteral("/proc/News.ts"));
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.end(), StreamRecorder::End::Failed);
    EXPECT_TRUE(run.reason().startsWith(QLatin1String("The recordings folder cannot be written: /proc ("))) << run.reason().toStdString();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(StreamRecorder, AFullDiskStopsWithOneLineAndKeepsWhatWasWritten)
{
    TrickleServer server;
    QTemporaryDir dir;
    StreamRecorder recorder;
    quick(recorder);
    Ending run(recorder);
    const QString path = dir.filePath(QStringLiteral("Full.ts"));
    recorder.start({server.url(), {}}, path);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(path).size() > 0; }));
    // The disk "fills": more free room asked for than there is.
    QMetaObject::invokeMethod(&recorder, [&] { recorder.setMinimumFreeBytes(qint64(1) << 62); });
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.end(), StreamRecorder::End::DiskFull);
    EXPECT_EQ(run.reason(), QStringLiteral("The disk is full: the recording stopped"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_EQ(QFileInfo(path).size(), recorder.bytesWritten());
}

// A channel's address often redirects to a distribution server whose
// playlist names its segments relative to itself.
TEST(StreamRecorder, SegmentsAreFoundWhereARedirectedPlaylistCameFrom)
{
    LocalHttpServer server;
    server.redirect("/channel/7", "/cdn/edge/master.m3u8");
    server.serve("/cdn/edge/master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=900\nhd/index.m3u8\n");
    server.redirect("/cdn/edge/hd/index.m3u8", "/cdn2/hd/live.m3u8");
    server.serve("/cdn2/hd/live.m3u8", "#EXTM3U\n#EXTINF:1,\ns1.ts\n#EXTINF:1,\ns2.ts\n#EXT-X-ENDLIST\n");
    server.serve("/cdn2/hd/s1.ts", packets(2, '1'));
    server.serve("/cdn2/hd/s2.ts", packets(2, '2'));
    QTemporaryDir dir;
    StreamRecorder recorder;
    quick(recorder);
    Ending run(recorder);
    const QString path = dir.filePath(QStringLiteral("cdn.ts"));
    recorder.start({server.base() + QStringLiteral("/channel/7"), {}}, path);
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.end(), StreamRecorder::End::Finished) << run.reason().toStdString();
    EXPECT_EQ(contents(path), packets(2, '1') + packets(2, '2'));
}

// A password with a space or a slash is in the path percent-encoded; the
// segments are asked for under the same spelling. A segment whose server
// falls silent is left out and the rest is recorded after a break.
TEST(StreamRecorder, SegmentsKeepTheAddressesEncodingAndASilentOneIsLeftOut)
{
    LocalHttpServer server;
    server.serve("/live/us%20er/p%20w%2Fx/7.m3u8",
                 "#EXTM3U\n#EXTINF:1,\ns1.ts\n#EXTINF:1,\ns2.ts\n#EXTINF:1,\ns3.ts\n#EXT-X-ENDLIST\n");
    server.serve("/live/us%20er/p%20w%2Fx/s1.ts", packets(2, '1'));
    server.serveEndless("/live/us%20er/p%20w%2Fx/s2.ts", {}, {});
    server.serve("/live/us%20er/p%20w%2Fx/s3.ts", packets(2, '3'));
    QTemporaryDir dir;
    StreamRecorder recorder;
    recorder.setRetries(1, 50);
    recorder.setTimeout(500);
    Ending run(recorder);
    const QString path = dir.filePath(QStringLiteral("Space.ts"));
    recorder.start({server.base() + QStringLiteral("/live/us%20er/p%20w%2Fx/7.m3u8"), {}}, path);
    ASSERT_TRUE(run.waitEnd());
    EXPECT_EQ(run.end(), StreamRecorder::End::Finished) << run.reason().toStdString();
    EXPECT_EQ(contents(path), packets(2, '1'));
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("Space-part2.ts"))), packets(2, '3'));
}

TEST(StreamRecorder, SendsTheChannelsHeaders)
{
    LocalHttpServer server;
    server.serve("/v.m3u8", "#EXTM3U\n#EXTINF:1,\ns.ts\n#EXT-X-ENDLIST\n");
    server.serve("/s.ts", packets(2, 's'));
    QTemporaryDir dir;
    StreamRecorder recorder;
    Ending run(recorder);
    recorder.start({server.base() + QStringLiteral("/v.m3u8"), {{"User-Agent", "Box/2"}, {"Referer", "http://portal/"}}},
                   dir.filePath(QStringLiteral("h.ts")));
    ASSERT_TRUE(run.waitEnd());
    ASSERT_EQ(server.requests.size(), 2);
    for (const LocalHttpServer::Request &r : server.requests) {
        EXPECT_EQ(r.headers.value("user-agent"), "Box/2");
        EXPECT_EQ(r.headers.value("referer"), "http://portal/");
    }
}

} // namespace
