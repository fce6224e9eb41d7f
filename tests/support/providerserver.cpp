/*
 * Imitates an IPTV panel on a loopback port: player_api.php answers login, categories and stream
 * lists as JSON, xmltv.php gives a three-programme guide, and /live/ paths hand out stream
 * playlists and MPEG-TS bytes while counting open stream connections against a limit. Each
 * connection carries one request, parsed in server_newConnection and dispatched by answer();
 * send() writes the reply and can be made to stall. setNumbers and setStreams drop the cached full
 * stream list, so the next request rebuilds it.
 */
#include "providerserver.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QTimeZone>
#include <memory>
#include <zlib.h>

namespace testsupport {
namespace {

// A request head that grows past this without its blank line ends the connection, so an endless
// head cannot grow the buffer without bound.
constexpr qsizetype MaxRequestHead = 64 * 1024;
constexpr int FirstStreamId = 1000; // stream n has id 1000 + n, apart from its number
// The guide covers at most this many streams, however many exist.
constexpr int GuideChannels = 50;

// PHP's reading of a query value: "+" is a space, then percent-decoding.
QString formDecoded(QByteArray value)
{
    // Plus is replaced before percent-decoding, so "%2B" still yields a literal plus: "a+b%2Bc"
    // becomes "a b+c".
    value.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

QString queryValue(const QByteArray &query, const QByteArray &key)
{
    QString found;
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        // eq > 0 skips pairs with an empty key or no "=", and keys are compared as raw bytes, not
        // decoded.
        if (eq > 0 && pair.left(eq) == key)
            found = formDecoded(pair.mid(eq + 1)); // the last one wins, as in PHP
    }
    return found;
}

bool looksLikePlayer(const QByteArray &agent)
{
    // A case-insensitive substring match: agents such as "libmpv" or "vlc/3" pass, while an empty
    // agent never does.
    for (const char *token : {"VLC", "mpv", "Kodi", "ExoPlayer", "Vistrel"})
        if (agent.contains(token) || agent.toLower().contains(QByteArray(token).toLower()))
            return true;
    return false;
}

QByteArray gzipped(const QByteArray &bytes)
{
    z_stream zs{};
    // Window bits 15 + 16 ask zlib for a gzip wrapper rather than a zlib one, at the fastest
    // level.
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound plus some slack lets one Z_FINISH call finish the stream; if it does not, the
    // empty result below marks the failure.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(bytes.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Null packets: sync byte, PID 0x1FFF, payload only.
QByteArray transportStreamBytes()
{
    QByteArray packet(188, '\xFF');
    packet[0] = 0x47;
    packet[1] = 0x1F;
    packet[2] = '\xFF';
    packet[3] = 0x10;
    // 32 packets of 188 bytes: 6016 bytes of well-formed but empty transport stream.
    return packet.repeated(32);
}

QByteArray xmltvTime(qint64 secs)
{
    // XMLTV's time form, always in UTC: 0 seconds gives "19700101000000 +0000".
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           " +0000";
}

QByteArray xmlEscaped(const QString &text)
{
    // toHtmlEscaped turns <, >, & and double quotes into entities, which serves both XML text and
    // attribute values here.
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

QString ProviderServer::Request::value(const QByteArray &key) const
{
    return queryValue(query, key);
}

ProviderServer::ProviderServer()
{
    // Port 0: the system picks a free loopback port.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ProviderServer::server_newConnection);
}

ProviderServer::~ProviderServer()
{
    // Sockets die with the server; their counting must not reach this
    // object while it is half gone.
    m_server.close();
    for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>())
        s->disconnect(this);
}

void ProviderServer::setAccount(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void ProviderServer::setNumbers(Numbers numbers)
{
    m_numbers = numbers;
    // The cached list holds numbers in the old form, so it must be rebuilt.
    m_streamsCache.clear();
}

void ProviderServer::setMaxConnections(int n, int refusalStatus)
{
    m_maxConnections = n;
    m_refusalStatus = refusalStatus;
}

void ProviderServer::setStreams(int count, int categories)
{
    // Negative counts become 0 streams; at least one category keeps the modulo in streamsAnswer
    // from dividing by zero.
    m_streamCount = std::max(0, count);
    m_categoryCount = std::max(1, categories);
    m_streamsCache.clear();
}

QJsonValue ProviderServer::number(qint64 n) const
{
    // With Numbers::Strings, 42 is sent as the string "42"; otherwise as the JSON number 42.
    return m_numbers == Numbers::Strings ? QJsonValue(QString::number(n)) : QJsonValue(n);
}

QString ProviderServer::streamName(int index) const
{
    // Names a list view must show as they are: non-Latin, markup-like, a
    // slash and a hash.
    switch (index) {
    case 1:
        return QStringLiteral("News 24");
    case 2:
        return QStringLiteral("Кино ТВ");
    case 3:
        return QStringLiteral("<b>Bold</b> & Co");
    case 4:
        return QStringLiteral("Sport/Live #4");
    default:
        return QStringLiteral("Channel %1").arg(index);
    }
}

bool ProviderServer::credentialsMatch(const QString &user, const QString &password) const
{
    return user == m_user && password == m_password;
}

QByteArray ProviderServer::loginAnswer() const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject user;
    user.insert(QLatin1String("username"), m_user);
    user.insert(QLatin1String("password"), m_password);
    user.insert(QLatin1String("message"), QStringLiteral("Welcome to the test panel"));
    // auth is 0 only for a disabled account; banned and expired accounts still report auth 1 along
    // with their status text.
    user.insert(QLatin1String("auth"), number(m_status == Status::Disabled ? 0 : 1));
    const char *status = m_status == Status::Disabled ? "Disabled"
                         : m_status == Status::Banned ? "Banned"
                         : m_status == Status::Expired ? "Expired"
                                                       : "Active";
    user.insert(QLatin1String("status"), QLatin1String(status));
    // ExpiredByDate keeps the status "Active" while exp_date lies in the past, so only the date
    // tells the client the account has run out.
    const bool past = m_status == Status::Expired || m_status == Status::ExpiredByDate;
    // Otherwise the expiry lies 30 days (2592000 seconds) after now.
    user.insert(QLatin1String("exp_date"), number(past ? PastExpiry : now + 30 * 86400));
    user.insert(QLatin1String("is_trial"), number(0));
    // The live stream connections open at this moment, as counted in answerLive.
    user.insert(QLatin1String("active_cons"), number(m_liveConnections));
    user.insert(QLatin1String("created_at"), number(1600000000));
    user.insert(QLatin1String("max_connections"), number(m_maxConnections));
    user.insert(QLatin1String("allowed_output_formats"), QJsonArray{QStringLiteral("m3u8"), QStringLiteral("ts"),
                                                                    QStringLiteral("rtmp")});
    QJsonObject server;
    server.insert(QLatin1String("url"), QStringLiteral("127.0.0.1"));
    // The port is sent as a string, as is every server_info field apart from timestamp_now.
    server.insert(QLatin1String("port"), QString::number(port()));
    server.insert(QLatin1String("https_port"), QStringLiteral("443"));
    server.insert(QLatin1String("server_protocol"), QStringLiteral("http"));
    server.insert(QLatin1String("rtmp_port"), QStringLiteral("8880"));
    server.insert(QLatin1String("timezone"), QStringLiteral("UTC"));
    server.insert(QLatin1String("timestamp_now"), number(now));
    server.insert(QLatin1String("time_now"),
                  QDateTime::fromSecsSinceEpoch(now, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return QJsonDocument(QJsonObject{{QLatin1String("user_info"), user}, {QLatin1String("server_info"), server}})
        .toJson(QJsonDocument::Compact);
}

QByteArray ProviderServer::categoriesAnswer() const
{
    QJsonArray list;
    for (int k = 1; k <= m_categoryCount; ++k) {
        // Categories 1 and 2 carry a fixed English name and a Cyrillic one with an ampersand; the
        // rest are numbered.
        const QString name = k == 1 ? QStringLiteral("News") : k == 2 ? QStringLiteral("Кино & Film")
                                                                      : QStringLiteral("Category %1").arg(k);
        list.append(QJsonObject{{QLatin1String("category_id"), number(k)},
                                {QLatin1String("category_name"), name},
                                {QLatin1String("parent_id"), number(0)}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray ProviderServer::streamsAnswer(const QString &categoryId)
{
    // Only the full list is cached; a list for one category is built on each request and never
    // stored.
    if (categoryId.isEmpty() && !m_streamsCache.isEmpty())
        return m_streamsCache;
    QJsonArray list;
    for (int i = 1; i <= m_streamCount; ++i) {
        // Streams are dealt round-robin: with 3 categories, streams 1, 2 and 3 go to categories 1,
        // 2 and 3, and stream 4 goes to category 1 again.
        const int category = 1 + (i - 1) % m_categoryCount;
        if (!categoryId.isEmpty() && categoryId != QString::number(category))
            continue;
        QJsonObject s;
        s.insert(QLatin1String("num"), number(i));
        s.insert(QLatin1String("name"), streamName(i));
        s.insert(QLatin1String("stream_type"), QStringLiteral("live"));
        s.insert(QLatin1String("stream_id"), number(FirstStreamId + i));
        // Odd-numbered streams carry a logo address on this server; even ones carry an empty
        // string.
        s.insert(QLatin1String("stream_icon"), i % 2 ? base() + QStringLiteral("/logos/%1.png").arg(i) : QString());
        // Every fifth channel has no guide, written as null as panels do.
        s.insert(QLatin1String("epg_channel_id"), i % 5 ? QJsonValue(QStringLiteral("ch%1.test").arg(i)) : QJsonValue());
        s.insert(QLatin1String("added"), number(1600000000 + i));
        s.insert(QLatin1String("is_adult"), number(0));
        s.insert(QLatin1String("category_id"), number(category));
        s.insert(QLatin1String("category_ids"), QJsonArray{category});
        s.insert(QLatin1String("custom_sid"), QString());
        // Only stream 1 has an archive, seven days long.
        s.insert(QLatin1String("tv_archive"), number(i == 1 ? 1 : 0));
        s.insert(QLatin1String("direct_source"), QString());
        s.insert(QLatin1String("tv_archive_duration"), number(i == 1 ? 7 : 0));
        list.append(s);
    }
    QByteArray json = QJsonDocument(list).toJson(QJsonDocument::Compact);
    if (categoryId.isEmpty())
        m_streamsCache = json;
    return json;
}

QByteArray ProviderServer::guide() const
{
    // Rounded down to the hour: programmes start an hour before it, at it and an hour after it, so
    // one is always on air.
    const qint64 hour = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"test panel\">\n";
    const int channels = std::min(m_streamCount, GuideChannels);
    for (int i = 1; i <= channels; ++i) {
        // Skips the same every-fifth streams that streamsAnswer lists with a null epg_channel_id,
        // so each guide channel matches a listed stream.
        if (i % 5 == 0)
            continue;
        xml += "  <channel id=\"ch" + QByteArray::number(i) + ".test\"><display-name>" + xmlEscaped(streamName(i)) +
               "</display-name></channel>\n";
    }
    // Every channel element is written before any programme element.
    for (int i = 1; i <= channels; ++i) {
        if (i % 5 == 0)
            continue;
        const QByteArray channel = "ch" + QByteArray::number(i) + ".test";
        for (int p = 0; p < 3; ++p) {
            const qint64 start = hour + (p - 1) * 3600;
            xml += "  <programme start=\"" + xmltvTime(start) + "\" stop=\"" + xmltvTime(start + 3600) +
                   "\" channel=\"" + channel + "\"><title>" +
                   xmlEscaped(QStringLiteral("Programme %1 on %2").arg(p + 1).arg(streamName(i))) + "</title></programme>\n";
        }
    }
    xml += "</tv>\n";
    return xml;
}

void ProviderServer::server_newConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
            if (s->property("answered").toBool()) {
                s->readAll(); // one request per connection; the rest is ignored
                return;
            }
            *buffer += s->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer->size() > MaxRequestHead)
                    s->abort();
                return;
            }
            // Marked before answering, because answer() may leave the socket open (stalling,
            // trickling, endless streams), and later bytes must not start a second reply.
            s->setProperty("answered", true);
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QByteArray target = lines.value(0).split(' ').value(1);
            Request r;
            // The query is split off here and decoded only when a value is asked for, through
            // Request::value.
            const qsizetype question = target.indexOf('?');
            r.path = question < 0 ? target : target.left(question);
            r.query = question < 0 ? QByteArray() : target.mid(question + 1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                // Only User-Agent is kept, its name matched in any case; every other header is
                // dropped.
                if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
                    r.userAgent = line.mid(colon + 1).trimmed();
            }
            requests << r;
            answer(s, r);
        });
    }
}

void ProviderServer::answer(QTcpSocket *socket, const Request &r)
{
    // With the agent check on, every path, the API included, is refused with an HTML 403 unless
    // the agent looks like a player.
    if (m_requirePlayerAgent && !looksLikePlayer(r.userAgent)) {
        send(socket, 403, "text/html", "<html><head><title>403 Forbidden</title></head><body>Forbidden</body></html>");
        return;
    }
    if (r.path == "/player_api.php") {
        if (!credentialsMatch(r.value("username"), r.value("password"))) {
            // Wrong credentials still get status 200; only auth 0 in the body marks the refusal.
            send(socket, 200, "application/json", R"({"user_info":{"auth":0}})", true);
            return;
        }
        // Unknown actions and a panel for which serving() is false get an empty JSON array, never
        // an error status; with trickling on, the stream list goes out byte by byte.
        const QString action = r.value("action");
        // The login answer comes before serving() is checked, so it is given whatever serving()
        // reports.
        if (action.isEmpty() || action == QLatin1String("get_account_info"))
            send(socket, 200, "application/json", loginAnswer(), true);
        else if (!serving())
            send(socket, 200, "application/json", "[]", true);
        else if (action == QLatin1String("get_live_categories"))
            send(socket, 200, "application/json", categoriesAnswer(), true);
        else if (action == QLatin1String("get_live_streams"))
            if (m_trickling)
                trickle(socket, streamsAnswer(r.value("category_id")));
            else
                send(socket, 200, "application/json", streamsAnswer(r.value("category_id")), true);
        else
            send(socket, 200, "application/json", "[]", true);
        return;
    }
    if (r.path == "/xmltv.php") {
        // Unlike the API, the guide uses real HTTP statuses: 401 for credentials, then any
        // configured guide status, then gzip or plain XML.
        if (!credentialsMatch(r.value("username"), r.value("password")))
            send(socket, 401, "text/plain", "Unauthorized");
        else if (m_guideStatus > 0)
            send(socket, m_guideStatus, "text/plain", "Guide unavailable");
        else if (m_guideGzip)
            send(socket, 200, "application/gzip", gzipped(guide()), true);
        else
            send(socket, 200, "application/xml", guide(), true);
        return;
    }
    if (r.path.startsWith("/live/")) {
        answerLive(socket, r);
        return;
    }
    send(socket, 404, "text/plain", "Not found");
}

void ProviderServer::answerLive(QTcpSocket *socket, const Request &r)
{
    // /live/U/P/{id}.{ext}: U and P are single path segments.
    const QList<QByteArray> parts = r.path.split('/');
    // "/live/U/P/1001.ts" splits into "", "live", "U", "P" and "1001.ts", five parts; a slash
    // inside U or P makes more parts and is refused.
    if (parts.size() != 5) {
        send(socket, 404, "text/plain", "Not found");
        return;
    }
    // Path segments are only percent-decoded: unlike query values, "+" stays a plus.
    const QString user = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2]));
    const QString password = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[3]));
    if (!credentialsMatch(user, password) || !serving()) {
        send(socket, 401, "text/plain", "Unauthorized");
        return;
    }
    const qsizetype dot = parts[4].lastIndexOf('.');
    bool ok = false;
    // Parses the name before the last dot; with no dot, left(-1) takes the whole name and ext
    // stays empty, so the request is refused.
    const int id = parts[4].left(dot).toInt(&ok);
    const QByteArray ext = dot < 0 ? QByteArray() : parts[4].mid(dot + 1);
    // Ids run from 1001 to 1000 + the stream count: with 10 streams, 1010 is served and 1011 gets
    // 404.
    if (!ok || id <= FirstStreamId || id > FirstStreamId + m_streamCount || (ext != "ts" && ext != "m3u8")) {
        send(socket, 404, "text/plain", "Not found");
        return;
    }
    if (ext == "m3u8") {
        // A short playlist fetch is no stream connection; its segment is.
        const QByteArray segment = "/live/" + parts[2] + '/' + parts[3] + '/' + QByteArray::number(id) + ".ts";
        // A finished one-entry playlist whose segment is the .ts address under the same
        // credentials, so fetching that segment opens a counted connection.
        send(socket, 200, "application/vnd.apple.mpegurl",
             "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n" + segment +
                 "\n#EXT-X-ENDLIST\n");
        return;
    }
    // A limit of 0 or less means no limit; at the limit, the request is counted in m_refusedLive
    // and answered with the configured refusal status.
    if (m_maxConnections > 0 && m_liveConnections >= m_maxConnections) {
        ++m_refusedLive;
        send(socket, m_refusalStatus, "text/plain", "Maximum connections reached");
        return;
    }
    // The count falls again when this socket disconnects; m_maxLiveConnections keeps the highest
    // count reached.
    ++m_liveConnections;
    m_maxLiveConnections = std::max(m_maxLiveConnections, m_liveConnections);
    connect(socket, &QTcpSocket::disconnected, this, [this] { --m_liveConnections; });

    // With no body set, the null-packet stream is used.
    const QByteArray body = m_streamBody.isEmpty() ? transportStreamBytes() : m_streamBody;
    if (!m_endlessStreams) {
        send(socket, 200, "video/mp2t", body);
        return;
    }
    // No Content-Length: the body has no end and runs until the client closes.
    socket->write("HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
    // Topped up as the client takes it, never queued faster.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket, body] {
        // Writes another copy only when less than one body is still queued, so the queue stays
        // bounded.
        if (socket->bytesToWrite() < body.size())
            socket->write(body);
    });
    socket->write(body);
}

void ProviderServer::send(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
                          bool mayStall)
{
    // Every status other than 200 carries the reason word "Error".
    const QByteArray head = "HTTP/1.0 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
                            "\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    // Only replies sent with mayStall can stall: the JSON answers and the guide's 200 replies;
    // errors and stream bodies always go out whole.
    if (mayStall && m_stalling) {
        // The connection stays open and silent: the client must give up.
        socket->write(head + body.left(body.size() / 2));
        return;
    }
    socket->write(head + body);
    socket->disconnectFromHost();
}


void ProviderServer::trickle(QTcpSocket *socket, const QByteArray &body)
{
    // Content-Length states the full size, so the client can tell the answer is unfinished while
    // bytes arrive.
    socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n");
    // Never silent for long, never anywhere near done.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, body, sent] {
        // One byte per 200 ms tick: a 5000-byte list takes 1000 seconds to arrive.
        if (*sent < body.size())
            socket->write(body.mid((*sent)++, 1));
    });
    timer->start(200);
}

} // namespace testsupport
