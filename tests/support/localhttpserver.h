#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>

namespace testsupport {

// A small HTTP/1.0 server on 127.0.0.1 inside the test's own event loop:
// serves fixed bodies by path and records each request's path and headers.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    LocalHttpServer();
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void serve(const QByteArray &path, const QByteArray &body, int status = 200);
    // Answers path with a redirect (302) to location.
    void redirect(const QByteArray &path, const QByteArray &location)
    {
        serve(path, {}, 302);
        m_locations.insert(path, location);
    }
    // A body without length and without end: piece after piece for as long
    // as the client reads.
    void serveEndless(const QByteArray &path, const QByteArray &head, const QByteArray &piece);
    void stop() { m_server.close(); }
    // Bodies from a byte offset when asked ("Range: bytes=N-"), so players
    // can seek in them; off by default, as on many live servers.
    void setRangeRequests(bool on) { m_ranges = on; }
    // Decides which served path answers a request (its path and query as
    // asked); empty: 404. Paths it returns unchanged are served as usual.
    void setRoute(std::function<QByteArray(const QByteArray &path)> route) { m_route = std::move(route); }
    QList<Request> requests;

private:
    void server_newConnection();
    QTcpServer m_server;
    QHash<QByteArray, QPair<int, QByteArray>> m_bodies;
    QHash<QByteArray, QByteArray> m_locations;
    QHash<QByteArray, QPair<QByteArray, QByteArray>> m_endless;
    std::function<QByteArray(const QByteArray &)> m_route;
    bool m_ranges = false;
};

} // namespace testsupport
