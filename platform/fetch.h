#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// One bounded asynchronous GET of an http or https address. start() returns
// at once; the outcome arrives from the event loop as finished(), exactly
// once per started request unless abort() ends it first. Every request is bounded in time,
// size and redirects; a redirect may lead only to http or https, and never
// from https to http.
//
// One request at a time per object; the object can be started again from a
// slot connected to finished().
class Fetch : public QObject
{
    Q_OBJECT
public:
    struct Result {
        // What went wrong, for callers that explain it in their own words.
        enum class Failure { None, Network, Status, TooLarge, Redirect, NoResponse, TooSlow, Silent, Write, Address };
        QByteArray body;    // only when not failed
        bool failed = true; // refused, time-out, HTTP error, too large, bad address
        QString error;      // why it failed, for a log; never holds the address's password
        int status = 0;     // HTTP status of the last response, 0 when none came
        QUrl url;           // the address as requested, before any redirect
        QUrl finalUrl;      // where the body came from, after redirects: what
                            // relative addresses in it are resolved against
        qint64 size = 0;    // bytes of the body received (in memory or in the body file)
        Failure failure = Failure::None;
    };

    // The only addresses fetched, and the only ones a redirect may lead to.
    static bool isWebAddress(const QUrl &url);

    explicit Fetch(QObject *parent = nullptr);
    ~Fetch() override;

    // False (and nothing is emitted) while a request is still running. An
    // address other than http or https fails through finished(), without
    // any request.
    bool start(const QString &address);

    // Ends a running request at once; finished() is not emitted for it.
    void abort();
    bool isRunning() const { return m_running; }

    // Limits apply to the next start(). A time of 0 means no such limit.
    // Time until the response headers arrive (a dead or silent server);
    // counted again for each redirect.
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    // Time for the whole request, however slowly the body trickles in.
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    // Longest silence after the headers: for large bodies whose total time
    // is not known beforehand.
    void setInactivityTimeout(int ms) { m_inactivityTimeoutMs = ms; }
    // Fails a body that comes slower on average than bytesPerSecond once
    // graceMs have passed: a large answer trickled in to hold a client,
    // whose total time cannot be fixed beforehand. 0: no such limit.
    void setMinimumRate(qint64 bytesPerSecond, int graceMs)
    {
        m_minimumRate = bytesPerSecond;
        m_rateGraceMs = graceMs;
    }
    void setMaxReplySize(qint64 bytes) { m_maxReplySize = bytes; }
    void setMaxRedirects(int n) { m_maxRedirects = n; }
    void setUserAgent(const QByteArray &agent) { setRawHeader("User-Agent", agent); }
    // Sent with every request; an empty value removes the header.
    void setRawHeader(const QByteArray &name, const QByteArray &value);
    // Writes the body to this file as it arrives instead of keeping it in
    // memory (large downloads); Result::body then stays empty. The file is
    // created anew at start() and removed again when the request fails or is
    // aborted, so it exists afterwards only with a whole body. Empty: memory.
    void setBodyFile(const QString &path) { m_bodyFilePath = path; }
    // Hands the body out as it arrives (received()) instead of keeping it:
    // for streams without an end. A response other than 2xx fails before
    // any of its body is handed out. The size bound still applies.
    void setStreamed(bool on) { m_streamed = on; }
    QString bodyFile() const { return m_bodyFilePath; }

    int connectTimeout() const { return m_connectTimeoutMs; }
    int transferTimeout() const { return m_transferTimeoutMs; }
    int inactivityTimeout() const { return m_inactivityTimeoutMs; }
    qint64 maxReplySize() const { return m_maxReplySize; }
    int maxRedirects() const { return m_maxRedirects; }

signals:
    void finished(const Fetch::Result &result);
    // Bytes of the body so far; total is -1 while the length is unknown.
    void progress(qint64 received, qint64 total);
    // The next piece of a streamed body (setStreamed()). A receiver may
    // abort() from here.
    void received(const QByteArray &data);

private slots:
    void reply_metaDataChanged();
    void reply_readyRead();
    void reply_redirected(const QUrl &to);
    void reply_finished();
    void connectTimer_timeout();
    void transferTimer_timeout();
    void inactivityTimer_timeout();
    void rateTimer_timeout();

private:
    void fail(Result::Failure failure, const QString &why);
    void finishLater(Result result);
    void finish(Result result);
    void stopTimers();
    qint64 contentLength() const;
    bool takeBody(QNetworkReply *reply); // false when the body file cannot be written
    void dropBodyFile();

    QNetworkAccessManager *m_manager;
    QNetworkReply *m_reply = nullptr;
    QTimer m_connectTimer;
    QTimer m_transferTimer;
    QTimer m_inactivityTimer;
    QTimer m_rateTimer;
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_streamed = false;
    quint64 m_generation = 0; // tells a stale queued failure from the current request
    QUrl m_url;
    QByteArray m_body;
    qint64 m_received = 0;
    QString m_bodyFilePath;
    std::unique_ptr<QFile> m_bodyFile;
    QList<QPair<QByteArray, QByteArray>> m_headers;

    int m_connectTimeoutMs = 10000;
    int m_transferTimeoutMs = 15000;
    int m_inactivityTimeoutMs = 0;
    qint64 m_minimumRate = 0;
    int m_rateGraceMs = 0;
    qint64 m_maxReplySize = 4 * 1024 * 1024;
    int m_maxRedirects = 3;
};

Q_DECLARE_METATYPE(Fetch::Result)
