#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace testsupport {

// A mock provider panel on 127.0.0.1 (a free port) inside the test's own
// event loop, answering as real panels do:
//
//   /player_api.php?username=U&password=P[&action=get_account_info|get_live_categories|get_live_streams]
//   /xmltv.php?username=U&password=P           a small XMLTV guide (gzip when asked)
//   /live/U/P/{id}.{ext}                        the stream file, or MPEG-TS-looking bytes
//
// Wrong credentials get {"user_info":{"auth":0}} from the API and 401
// elsewhere. Every request is recorded; stream connections are counted.
class ProviderServer : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Active,
        Expired,  // status "Expired", exp_date passed
        ExpiredByDate, // status "Active", but exp_date has passed: still serves
        Disabled, // auth 0, status "Disabled"
        Banned,   // status "Banned"
    };
    enum class Numbers {
        Strings,  // "exp_date":"1700000000", "stream_id":"1001", as many panels write them
        Integers, // "exp_date":1700000000, "stream_id":1001
    };

    struct Request
    {
        QByteArray path;  // without the query, still percent-encoded
        QByteArray query; // as sent
        QByteArray userAgent;
        QString value(const QByteArray &key) const; // a query value, decoded as the panel decodes it
    };

    // The expired scenario's exp_date: 2023-11-14 22:13:20 UTC.
    static constexpr qint64 PastExpiry = 1700000000;

    ProviderServer();
    ~ProviderServer() override;

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    quint16 port() const { return m_server.serverPort(); }
    void stop() { m_server.close(); }

    // The one account the panel knows; "viewer" / "s3cret" by default.
    void setAccount(const QString &user, const QString &password);
    QString user() const { return m_user; }
    QString password() const { return m_password; }

    void setStatus(Status status) { m_status = status; }
    bool serving() const { return m_status == Status::Active || m_status == Status::ExpiredByDate; }
    void setNumbers(Numbers numbers);
    // 0: no limit (the default is 2). A stream asked for beyond the limit
    // is refused with refusalStatus (real panels use 403 or 458).
    void setMaxConnections(int n, int refusalStatus = 403);
    // Everything is refused with 403 unless the User-Agent contains VLC,
    // mpv, Kodi, ExoPlayer or Vistrel.
    void setRequirePlayerAgent(bool on) { m_requirePlayerAgent = on; }
    // count live streams spread over categories (by default 5 in 2, with
    // awkward names and null fields among them).
    void setStreams(int count, int categories);
    // API and guide answers announce their full length, send half of it
    // and then nothing, leaving the connection open.
    void setStalling(bool on) { m_stalling = on; }
    // The stream list comes a byte at a time, a few a second.
    void setTrickling(bool on) { m_trickling = on; }
    void setGuideGzip(bool on) { m_guideGzip = on; }
    // The guide answered with this HTTP status instead (0: served).
    void setGuideStatus(int status) { m_guideStatus = status; }
    // The body every /live/ request gets (a test stream file's bytes);
    // empty: a few KB of MPEG-TS null packets.
    void setStreamBody(const QByteArray &bytes) { m_streamBody = bytes; }
    // A /live/ answer repeats its body for as long as the client reads, as
    // a live channel does, instead of ending.
    void setEndlessStreams(bool on) { m_endlessStreams = on; }

    int streamCount() const { return m_streamCount; }
    // The answers as served, for tests that check a reader against them.
    QByteArray loginAnswer() const;
    QByteArray categoriesAnswer() const;
    QByteArray streamsAnswer(const QString &categoryId = {});
    QByteArray guide() const;

    int liveConnections() const { return m_liveConnections; }
    int maxLiveConnections() const { return m_maxLiveConnections; }
    int refusedLiveConnections() const { return m_refusedLive; }
    QList<Request> requests;

private:
    void server_newConnection();
    void answer(QTcpSocket *socket, const Request &request);
    void answerLive(QTcpSocket *socket, const Request &request);
    void send(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
              bool mayStall = false);
    void trickle(QTcpSocket *socket, const QByteArray &body);
    bool credentialsMatch(const QString &user, const QString &password) const;
    QJsonValue number(qint64 n) const; // as the Numbers setting writes it
    QString streamName(int index) const;

    QTcpServer m_server;
    QString m_user = QStringLiteral("viewer");
    QString m_password = QStringLiteral("s3cret");
    Status m_status = Status::Active;
    Numbers m_numbers = Numbers::Strings;
    int m_maxConnections = 2;
    int m_refusalStatus = 403;
    bool m_requirePlayerAgent = false;
    int m_streamCount = 5;
    int m_categoryCount = 2;
    bool m_stalling = false;
    bool m_trickling = false;
    bool m_guideGzip = false;
    int m_guideStatus = 0;
    QByteArray m_streamBody;
    bool m_endlessStreams = false;
    QByteArray m_streamsCache; // all streams, rebuilt when the settings change

    int m_liveConnections = 0;
    int m_maxLiveConnections = 0;
    int m_refusedLive = 0;
};

} // namespace testsupport
