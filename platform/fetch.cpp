#include "platform/fetch.h"

#include "platform/logging.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {


void startIfSet(QTimer &timer, int ms)
{
    if (ms > 0)
        timer.start(ms);
    else
        timer.stop();
}

} // namespace

bool Fetch::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

Fetch::Fetch(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    qRegisterMetaType<Fetch::Result>();
    for (QTimer *t : {&m_connectTimer, &m_transferTimer, &m_inactivityTimer})
        t->setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &Fetch::connectTimer_timeout);
    connect(&m_transferTimer, &QTimer::timeout, this, &Fetch::transferTimer_timeout);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &Fetch::inactivityTimer_timeout);
    m_rateTimer.setInterval(1000);
    connect(&m_rateTimer, &QTimer::timeout, this, &Fetch::rateTimer_timeout);
}

Fetch::~Fetch()
{
    abort();
}

void Fetch::setRawHeader(const QByteArray &name, const QByteArray &value)
{
    m_headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty())
        m_headers.append({name, value});
}

bool Fetch::start(const QString &address)
{
    if (m_running)
        return false;
    ++m_generation;
    m_running = true;
    m_body.clear();
    m_received = 0;
    m_bodyFile.reset();
    m_url = QUrl(address, QUrl::StrictMode);
    if (!isWebAddress(m_url)) {
        Result result;
        result.url = m_url;
        result.error = QStringLiteral("not an http or https address");
        result.failure = Result::Failure::Address;
        finishLater(std::move(result));
        return true;
    }
    if (!m_bodyFilePath.isEmpty()) {
        m_bodyFile = std::make_unique<QFile>(m_bodyFilePath);
        if (!m_bodyFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Result result;
            result.url = m_url;
            result.error = QStringLiteral("cannot write the download: %1").arg(m_bodyFile->errorString());
            result.failure = Result::Failure::Write;
            m_bodyFile.reset();
            finishLater(std::move(result));
            return true;
        }
    }

    QNetworkRequest request(m_url);
    // Qt follows redirects itself, never to another scheme nor from https
    // to http; reply_redirected checks each one again. Verifying them here
    // instead (UserVerifiedRedirectPolicy) made Qt 6.4 send a request of a
    // redirect chain again on every spare connection.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_maxRedirects);
    for (const auto &[name, value] : std::as_const(m_headers))
        request.setRawHeader(name, value);

    m_reply = m_manager->get(request);
    // Into a file: what the network brings waits in a small buffer, not in
    // memory as fast as it comes while the file is written.
    if (m_bodyFile)
        m_reply->setReadBufferSize(1024 * 1024);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Fetch::reply_metaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &Fetch::reply_readyRead);
    connect(m_reply, &QNetworkReply::redirected, this, &Fetch::reply_redirected);
    connect(m_reply, &QNetworkReply::finished, this, &Fetch::reply_finished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Fetch::progress);
    startIfSet(m_connectTimer, m_connectTimeoutMs);
    startIfSet(m_transferTimer, m_transferTimeoutMs);
    m_inactivityTimer.stop();
    m_clock.start();
    if (m_minimumRate > 0)
        m_rateTimer.start();
    else
        m_rateTimer.stop();
    return true;
}

void Fetch::abort()
{
    ++m_generation;
    m_running = false;
    stopTimers();
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    dropBodyFile();
}

bool Fetch::takeBody(QNetworkReply *reply)
{
    const QByteArray data = reply->readAll();
    m_received += data.size();
    if (m_streamed) {
        if (!data.isEmpty())
            emit received(data);
        return true;
    }
    if (!m_bodyFile) {
        m_body += data;
        return true;
    }
    return m_bodyFile->write(data) == data.size();
}

void Fetch::dropBodyFile()
{
    if (!m_bodyFile)
        return;
    m_bodyFile->close();
    m_bodyFile->remove();
    m_bodyFile.reset();
}

qint64 Fetch::contentLength() const
{
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known ? length : -1;
}

void Fetch::reply_metaDataChanged()
{
    m_connectTimer.stop();
    startIfSet(m_inactivityTimer, m_inactivityTimeoutMs);
    // Refused before a byte of the body is read; a streamed body is
    // counted as it comes instead, so its receiver sees how it begins.
    if (!m_streamed && contentLength() > m_maxReplySize) {
        fail(Result::Failure::TooLarge, QStringLiteral("reply too large"));
        return;
    }
    // A stream's error page is not a piece of the stream.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // (A redirect's answer is Qt's to follow; its body is never handed out.)
    if (m_streamed && status.isValid() && (status.toInt() < 200 || status.toInt() >= 400))
        fail(Result::Failure::Status, QStringLiteral("HTTP status %1").arg(status.toInt()));
}

void Fetch::reply_readyRead()
{
    startIfSet(m_inactivityTimer, m_inactivityTimeoutMs);
    QNetworkReply *reply = m_reply;
    // Without a length the body is counted as it streams in.
    if (m_received + m_reply->bytesAvailable() > m_maxReplySize) {
        // A streamed body hands out what fits first: however much arrived
        // at once, the receiver sees how it begins.
        if (m_streamed && m_received < m_maxReplySize) {
            const QByteArray data = reply->read(m_maxReplySize - m_received);
            m_received += data.size();
            emit received(data);
            if (m_reply != reply)
                return; // the receiver ended it
        }
        fail(Result::Failure::TooLarge, QStringLiteral("reply too large"));
        return;
    }
    if (!takeBody(reply) && m_reply == reply)
        fail(Result::Failure::Write, QStringLiteral("cannot write the download: %1").arg(m_bodyFile->errorString()));
}

void Fetch::reply_redirected(const QUrl &to)
{
    if (!isWebAddress(to)) {
        fail(Result::Failure::Redirect, QStringLiteral("redirect to an address other than http or https"));
        return;
    }
    // A new server may be as silent as the first.
    startIfSet(m_connectTimer, m_connectTimeoutMs);
    m_inactivityTimer.stop();
}

void Fetch::reply_finished()
{
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    stopTimers();
    reply->disconnect(this);
    reply->deleteLater();

    Result result;
    result.url = m_url;
    result.finalUrl = reply->url();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto failWith = [&result](Result::Failure failure, const QString &why) {
        result.failure = failure;
        result.error = why;
    };
    if (m_received + reply->bytesAvailable() > m_maxReplySize)
        failWith(Result::Failure::TooLarge, QStringLiteral("reply too large"));
    else if (reply->error() != QNetworkReply::NoError && (reply->error() == QNetworkReply::InsecureRedirectError
                                                          || (result.status >= 300 && result.status <= 399)))
        // A redirect Qt would not follow: to another scheme, or from https.
        failWith(Result::Failure::Redirect, QStringLiteral("redirect to an address other than http or https"));
    else if (reply->error() != QNetworkReply::NoError && (result.status < 300 || result.status > 599))
        // Qt's text quotes the address, an account's password with it.
        failWith(Result::Failure::Network, logging::masked(reply->errorString()));
    else if (result.status < 200 || result.status > 299)
        failWith(Result::Failure::Status, QStringLiteral("HTTP status %1").arg(result.status));
    const quint64 generation = m_generation;
    if (result.error.isEmpty() && !takeBody(reply))
        failWith(Result::Failure::Write, QStringLiteral("cannot write the download: %1").arg(m_bodyFile->errorString()));
    if (result.error.isEmpty() && m_bodyFile && !m_bodyFile->flush())
        failWith(Result::Failure::Write, QStringLiteral("cannot write the download: %1").arg(m_bodyFile->errorString()));
    if (generation != m_generation)
        return; // aborted by the receiver of the last piece
    result.failed = !result.error.isEmpty();
    result.size = m_received;
    if (!result.failed) {
        result.body = std::exchange(m_body, {});
        if (m_bodyFile) {
            m_bodyFile->close();
            m_bodyFile.reset();
        }
    }
    m_body.clear();
    dropBodyFile();
    finishLater(std::move(result));
}

void Fetch::connectTimer_timeout()
{
    fail(Result::Failure::NoResponse, QStringLiteral("no response within %1 ms").arg(m_connectTimeoutMs));
}

void Fetch::transferTimer_timeout()
{
    fail(Result::Failure::TooSlow, QStringLiteral("not complete within %1 ms").arg(m_transferTimeoutMs));
}

void Fetch::inactivityTimer_timeout()
{
    fail(Result::Failure::Silent, QStringLiteral("no data for %1 ms").arg(m_inactivityTimeoutMs));
}

void Fetch::rateTimer_timeout()
{
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed >= m_rateGraceMs && m_received * 1000 < m_minimumRate * elapsed)
        fail(Result::Failure::TooSlow, QStringLiteral("slower than %1 bytes/s").arg(m_minimumRate));
}

void Fetch::fail(Result::Failure failure, const QString &why)
{
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    if (!reply)
        return;
    stopTimers();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    dropBodyFile();
    m_body.clear();
    Result result;
    result.url = m_url;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = why;
    result.failure = failure;
    finishLater(std::move(result));
}

void Fetch::finishLater(Result result)
{
    // Reported from the event loop: a receiver may start the next request
    // at once, which Qt 6.4 mishandles from inside a reply's abort() (the
    // new request to the same host ended at once with status 0), and a
    // caller never sees finished() before start() has returned.
    // Qt's reasons may quote the address; the reason is meant for logs.
    if (const QString password = m_url.password(); !password.isEmpty())
        result.error.replace(password, QStringLiteral("***"));
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation, result = std::move(result)]() mutable {
        if (generation == m_generation && m_running)
            finish(std::move(result));
    }, Qt::QueuedConnection);
}

void Fetch::finish(Result result)
{
    m_running = false;
    m_body.clear();
    emit finished(result);
}

void Fetch::stopTimers()
{
    m_connectTimer.stop();
    m_transferTimer.stop();
    m_inactivityTimer.stop();
    m_rateTimer.stop();
}
