#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;

// Fetches a document as text in one call that returns when the reply is
// complete. It waits in a local event loop, so windows keep painting, and
// every request is bounded in time, size and redirects.
class Inet : public QObject
{
    Q_OBJECT
public:
    struct Result {
        QByteArray body;
        bool failed = true; // refused, time-out, HTTP error, too large, aborted
        QString error;
    };

    explicit Inet(QObject *parent = nullptr);
    ~Inet() override;

    // Only http and https addresses are fetched.
    Result OpenURL(const QString &address);

    // Ends a waiting fetch at once; every later fetch fails without a request.
    void abort();
    bool isAborted() const { return m_aborted; }

    // Time until the response headers arrive (a dead or silent server).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    // Time for the whole request, however slowly the body trickles in.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    void setMaxReplySize(qint64 bytes) { m_maxReplySize = bytes; }
    void setMaxRedirects(int n) { m_maxRedirects = n; }

private:
    QNetworkAccessManager *m_manager;
    QNetworkReply *m_reply = nullptr;
    QEventLoop *m_loop = nullptr;
    bool m_aborted = false;
    int m_connectTimeoutMs = 10000;
    int m_transferTimeoutMs = 15000;
    qint64 m_maxReplySize = 4 * 1024 * 1024;
    int m_maxRedirects = 3;
};
