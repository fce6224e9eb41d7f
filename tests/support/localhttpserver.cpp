/*
 * Accepts connections on a loopback port that the system picks and answers each with one HTTP/1.0
 * reply once the request head is complete. Every request is recorded, then passed through the
 * optional route. The resulting path is looked up first among endless bodies, then among fixed
 * bodies with their status, redirect locations and optional byte ranges; anything unknown gets 404
 * "not found".
 */
#include "localhttpserver.h"

#include <QTcpSocket>

namespace testsupport {

LocalHttpServer::LocalHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::server_newConnection);
}

void LocalHttpServer::serve(const QByteArray &path, const QByteArray &body, int status)
{
    m_bodies.insert(path, {status, body});
}

void LocalHttpServer::serveEndless(const QByteArray &path, const QByteArray &head, const QByteArray &piece)
{
    // Repeats the piece to about 256 KiB, so each top-up write is large: a 1000-byte piece becomes
    // 262 copies, and an empty piece still gives one copy.
    m_endless.insert(path, {head, piece.repeated(std::max<qsizetype>(1, (256 * 1024) / std::max<qsizetype>(1, piece.size())))});
}

void LocalHttpServer::server_newConnection()
{
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        // Holds the bytes read so far on this socket, so a head split over several reads is joined
        // before it is parsed.
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
            *buffer += s->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            Request r;
            // The second word of the request line, query included; a missing request line gives an
            // empty path.
            r.path = lines.value(0).split(' ').value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            requests << r;
            // Recording happens before routing, so requests keeps the path as the client asked it,
            // not as the route rewrote it.
            const QByteArray path = m_route ? m_route(r.path) : r.path;
            if (const auto endless = m_endless.constFind(path); endless != m_endless.cend()) {
                const QByteArray piece = endless->second;
                s->write("HTTP/1.0 200 X\r\nConnection: close\r\n\r\n" + endless->first);
                // Topped up as the client takes it, never queued faster.
                connect(s, &QTcpSocket::bytesWritten, s, [s, piece] {
                    // Writes another piece only when less than one piece is still queued, so the
                    // queue stays bounded while the client reads.
                    if (s->bytesToWrite() < piece.size())
                        s->write(piece);
                });
                s->write(piece);
                return;
            }
            const auto found = m_bodies.constFind(path);
            int status = found == m_bodies.cend() ? 404 : found->first;
            QByteArray body = found == m_bodies.cend() ? QByteArray("not found") : found->second;
            // "Range: bytes=N-": the rest from N, so a player can seek.
            QByteArray extra = status == 200 && m_ranges ? QByteArray("Accept-Ranges: bytes\r\n") : QByteArray();
            if (const auto location = m_locations.constFind(path); status == 302 && location != m_locations.cend())
                extra += "Location: " + *location + "\r\n";
            const QByteArray range = r.headers.value("range");
            if (status == 200 && m_ranges && range.startsWith("bytes=") && range.endsWith('-')) {
                // Takes the digits between "bytes=" and "-": for "bytes=100-" on a 300-byte body,
                // 200 bytes go out as 206 with "Content-Range: bytes 100-299/300"; an offset at or
                // past the end keeps the full 200 reply.
                const qsizetype from = range.mid(6, range.size() - 7).toLongLong();
                if (from >= 0 && from < body.size()) {
                    extra += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(body.size() - 1) + '/'
                             + QByteArray::number(body.size()) + "\r\n";
                    body = body.mid(from);
                    status = 206;
                }
            }
            s->write("HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body);
            // Closing after the reply matches "Connection: close" and lets the disconnected signal
            // delete the socket.
            s->disconnectFromHost();
        });
    }
}

} // namespace testsupport
