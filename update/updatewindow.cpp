#include "update/updatewindow.h"

#include "catalogue/cataloguefile.h"
#include "update/gifanimator.h"
#include "platform/logging.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace {

// Window layout in pixels: status text left, animation right.
//   +--------------------------------------------+
//   | m_statusLabel (wrapped)           m_progressFrames(0)  |
//   +--------------------------------------------+
constexpr int WindowWidth = 390;
constexpr int WindowHeight = 80;
const QRect LabelRect(12, 10, 240, 60);
const QPoint AnimationPos(270, 30);

const QString PrimaryPath = QStringLiteral("/list.php?key=");
const QString FallbackPath = QStringLiteral("/Vistrel/list.php?key=");

// storeReply's reason for a reply without any channel; any other reason is
// a failed write.
// A catalogue is small, but a server may answer with a playlist as large as
// the viewer's own may be.
constexpr qint64 MaxReplyBytes = qint64(256) * 1024 * 1024;

const QString NoChannelReason = QStringLiteral("no channel in the reply");

} // namespace

UpdateWindow::UpdateWindow(const CatalogueServers &servers, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_statusLabel(new QLabel(workingText(), this))
    , m_waitTimer(new QTimer(this))
    , m_hideTimer(new QTimer(this))
    , m_fetch(new Fetch(this))
    , m_servers(servers)
    , m_animator(new GifAnimator(this))
{
    setWindowTitle(tr("Updating Vistrel"));
    setFixedSize(WindowWidth, WindowHeight);
    m_statusLabel->setGeometry(LabelRect);
    m_statusLabel->setWordWrap(true);

    auto *image = new QLabel(this);
    image->move(AnimationPos);
    m_progressFrames.append(image);
    m_animationTimer = &m_animator->frameTimer;

    // A server that does not connect within this is down. The reply may be
    // a large playlist, so a silent server is given up on, a slow one only
    // after two minutes.
    m_fetch->setConnectTimeout(10000);
    m_fetch->setInactivityTimeout(15000);
    m_fetch->setTransferTimeout(120000);
    m_fetch->setMaxReplySize(MaxReplyBytes);
    m_fetch->setMaxRedirects(3);
    connect(m_fetch, &Fetch::finished, this, &UpdateWindow::fetch_finished);
    connect(&m_store, &QFutureWatcher<Stored>::finished, this, &UpdateWindow::store_finished);

    m_waitTimer->setInterval(1000);
    m_hideTimer->setInterval(2000);
    // Coarse timers may fire up to 5 % early; these times are the window's
    // visible behaviour.
    m_waitTimer->setTimerType(Qt::PreciseTimer);
    m_hideTimer->setTimerType(Qt::PreciseTimer);
    connect(m_waitTimer, &QTimer::timeout, this, &UpdateWindow::waitTimer_timeout);
    connect(m_hideTimer, &QTimer::timeout, this, &UpdateWindow::hideTimer_timeout);
}

UpdateWindow::~UpdateWindow()
{
    abortUpdate();
}

void UpdateWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_animator->load(QStringLiteral("progress_bar.gif"), m_progressFrames);
    if (m_step == Step::Idle) {
        m_step = Step::Waiting;
        m_waitTimer->start();
    }
}

void UpdateWindow::abortUpdate()
{
    m_waitTimer->stop();
    m_fetch->abort();
    // A write in flight finishes first, so whoever reads or saves the
    // catalogue next meets one whole file, the new one.
    m_store.waitForFinished();
    if (m_step != Step::Done) {
        if (m_step != Step::Aborted)
            qCDebug(lcUpdate) << "update aborted";
        m_step = Step::Aborted;
    }
}

void UpdateWindow::waitTimer_timeout()
{
    m_waitTimer->stop();
    if (m_step != Step::Waiting)
        return;
    m_step = Step::Primary;
    OpenURL(m_servers.primary, PrimaryPath);
}

void UpdateWindow::OpenURL(const QString &base, const QString &path)
{
    if (base.isEmpty()) {
        // Not configured: a failed request, without touching the network.
        qCDebug(lcUpdate) << (m_step == Step::Primary ? "primary" : "fallback") << "server not configured";
        tryFallbackOrFail();
        return;
    }
    // Encoded, so a key holding "&" or "#" cannot change the request.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(m_servers.key));
    const QString address = base + path + key;
    qCDebug(lcUpdate).noquote() << "fetching" << logging::maskedAddress(address);
    m_fetch->start(address);
}

void UpdateWindow::fetch_finished(const Fetch::Result &result)
{
    if (m_step != Step::Primary && m_step != Step::Fallback)
        return;
    const QString address = logging::maskedAddress(result.url.toString());
    if (result.failed) {
        qCWarning(lcUpdate).noquote() << "fetch of" << address << "failed:" << result.error;
        tryFallbackOrFail();
        return;
    }
    qCDebug(lcUpdate).noquote() << "received" << result.body.size() << "bytes from" << address;

    // The old file stays whole unless the reply holds a loadable catalogue
    // and the new one was written completely.
    m_storingFrom = m_step;
    m_step = Step::Storing;
    m_reply = result;
    m_store.setFuture(QtConcurrent::run([convert = m_convert, body = result.body, url = result.url] {
        Stored out;
        const QByteArray reply = convert ? convert(body, url) : body;
        out.ok = cataloguefile::storeReply(QString::fromLatin1(cataloguefile::FileName), reply, &out.error);
        return out;
    }));
}

void UpdateWindow::store_finished()
{
    const Stored stored = m_store.result();
    const Fetch::Result reply = std::exchange(m_reply, {});
    if (m_step != Step::Storing)
        return; // aborted meanwhile: nothing is loaded
    const QString address = logging::maskedAddress(reply.url.toString());
    if (stored.ok) {
        qCDebug(lcUpdate) << "catalogue stored";
        emit replyStored(reply.body, reply.url);
        report(updatedText(), true);
    } else if (stored.error == NoChannelReason) {
        qCWarning(lcUpdate).noquote() << "reply of" << address << "unusable:" << stored.error;
        m_step = m_storingFrom;
        tryFallbackOrFail();
    } else {
        // The next server's reply would meet the same disk.
        qCWarning(lcUpdate).noquote() << "could not store the catalogue:" << stored.error;
        report(saveFailedText(), false);
    }
}

void UpdateWindow::tryFallbackOrFail()
{
    if (m_step == Step::Primary) {
        m_step = Step::Fallback;
        OpenURL(m_servers.fallback, FallbackPath);
    } else {
        report(failedText(), false);
    }
}

void UpdateWindow::report(const QString &text, bool updated)
{
    m_statusLabel->setText(text);
    m_step = Step::Loading;
    m_updated = updated;
    // Queued behind the text's repaint, so the window shows the outcome
    // before the main window is busy loading.
    QTimer::singleShot(0, this, &UpdateWindow::requestLoad);
}

void UpdateWindow::requestLoad()
{
    if (m_step != Step::Loading)
        return;
    QPointer<UpdateWindow> self(this);
    qCDebug(lcUpdate) << "main window loads the catalogue file";
    emit loadRequested();
    // The load may end the program (a message box, then a close) under us.
    if (!self || m_step != Step::Loading)
        return;
    m_step = Step::Done;
    m_hideTimer->start();
    emit updateFinished(m_updated);
}

void UpdateWindow::hideTimer_timeout()
{
    m_hideTimer->stop();
    qCDebug(lcUpdate) << "update window hides";
    hide();
}

QString UpdateWindow::statusText() const
{
    return m_statusLabel->text();
}

QRect UpdateWindow::statusGeometry() const
{
    return m_statusLabel->geometry();
}
