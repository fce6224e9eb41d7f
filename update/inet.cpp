/*
 * Fetches one web address synchronously: OpenURL starts a GET and runs a local event loop until
 * the reply finishes, and then the result is built from what arrived. Timers, redirect checks and
 * size checks all report through one fail lambda, which keeps the first reason and aborts the
 * reply. m_reply and m_loop are set only while a fetch waits; abort() uses them to stop that
 * fetch, and a second call uses m_loop to refuse while one is waiting.
 */
#include "inet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Accepts only a valid URL with a host whose scheme is http or https in any letter case; the first
// address and each redirect target are both checked with it.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

} // namespace

Inet::Inet(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

Inet::~Inet()
{
    abort();
}

void Inet::abort()
{
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
    if (m_loop)
        m_loop->quit();
}

Inet::Result Inet::OpenURL(const QString &address)
{
    Result result;
    if (m_aborted) {
        result.error = QStringLiteral("aborted");
        return result;
    }
    // A call made from inside the running loop is refused rather than nesting a second loop.
    if (m_loop) {
        result.error = QStringLiteral("busy");
        return result;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url)) {
        result.error = QStringLiteral("not an http or https address");
        return result;
    }

    QNetworkRequest request(url);
    // Each redirect is checked here, so one cannot lead to another scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_maxRedirects);

    QNetworkReply *reply = m_manager->get(request);
    QEventLoop loop;
    QTimer connectTimer, transferTimer;
    QByteArray body;
    QString failure;
    const qint64 maxSize = m_maxReplySize;

    // Only the first reason is kept, so the reply's own error after abort() cannot replace "timed
    // out" or "reply too large".
    auto fail = [&](const QString &why) {
        if (failure.isEmpty())
            failure = why;
        reply->abort();
    };
    connectTimer.setSingleShot(true);
    transferTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, &loop, [&] { fail(QStringLiteral("no response")); });
    QObject::connect(&transferTimer, &QTimer::timeout, &loop, [&] { fail(QStringLiteral("timed out")); });
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &to) {
        if (isWebAddress(to))
            emit reply->redirectAllowed();
        else
            fail(QStringLiteral("redirect to an unsupported address"));
    });
    // The headers have arrived, so the server answered; a declared length over the limit fails
    // before the body is read, e.g. 5,000,000 bytes against 4 MiB.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        connectTimer.stop();
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > maxSize)
            fail(QStringLiteral("reply too large"));
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > maxSize)
            fail(QStringLiteral("reply too large"));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    m_reply = reply;
    m_loop = &loop;
    connectTimer.start(m_connectTimeoutMs);
    transferTimer.start(m_transferTimeoutMs);
    // Detects this object being destroyed while the loop ran, after which no member may be
    // touched.
    QPointer<Inet> self(this);
    if (!reply->isFinished())
        loop.exec();
    if (!self) {
        result.error = QStringLiteral("aborted");
        return result;
    }
    m_reply = nullptr;
    m_loop = nullptr;
    connectTimer.stop();
    transferTimer.stop();

    // The loop also ends when the application quits under it.
    if (!reply->isFinished()) {
        m_aborted = true;
        reply->abort();
    }
    // Checked in order: size, network error, then status; a 404 gives "HTTP status 404".
    if (failure.isEmpty() && !m_aborted) {
        body += reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body.size() > maxSize)
            failure = QStringLiteral("reply too large");
        else if (reply->error() != QNetworkReply::NoError)
            failure = reply->errorString();
        else if (status < 200 || status > 299)
            failure = QStringLiteral("HTTP status %1").arg(status);
    }
    // The lambdas capture locals by reference, so they must not run after this function returns.
    reply->disconnect(&loop);
    reply->deleteLater();

    // An abort outranks any other failure reason.
    if (m_aborted) {
        result.error = QStringLiteral("aborted");
        return result;
    }
    result.error = failure;
    result.failed = !failure.isEmpty();
    if (!result.failed)
        result.body = body;
    return result;
}
