/*
 * Shows a small status window that, on its first show, starts the progress animation and a
 * one-second timer. When the timer fires, the catalogue is requested from the primary server and,
 * if that reply is unusable, from the fallback. A usable reply is written to the catalogue file,
 * the label reports the outcome, and the main window is told by name to reload. A second timer
 * then hides the window two seconds later. After the fetches, processEvents and each invoked
 * method, a QPointer and the Inet abort flag are checked again, so a deleted window or abortUpdate
 * ends the chain there.
 */
#include "form5.h"

#include "cataloguefile.h"
#include "gifanimator.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>

namespace {

// Window layout in pixels: status text left, animation right.
//   +--------------------------------------------+
//   | Label1 (wrapped)           AnimatedGIF(0)  |
//   +--------------------------------------------+
constexpr int WindowWidth = 390;
constexpr int WindowHeight = 80;
const QRect LabelRect(12, 10, 240, 60);
const QPoint AnimationPos(270, 30);

} // namespace

Form5::Form5(QObject *mainWindow, const CatalogueServers &servers, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , Label1(new QLabel(WorkingText, this))
    , Timer1(new QTimer(this))
    , Timer2(new QTimer(this))
    , Inet1(new Inet(this))
    , m_mainWindow(mainWindow)
    , m_servers(servers)
    , m_animator(new GifAnimator(this))
{
    setWindowTitle(QStringLiteral("Updating Vistrel"));
    setFixedSize(WindowWidth, WindowHeight);
    Label1->setGeometry(LabelRect);
    Label1->setWordWrap(true);

    auto *image = new QLabel(this);
    image->move(AnimationPos);
    AnimatedGIF.append(image);
    // Points at a timer inside m_animator, so it is valid only as long as the animator lives.
    AnimationTimer = &m_animator->AnimationTimer;

    Timer1->setInterval(1000);
    Timer2->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &Form5::Timer1_timeout);
    connect(Timer2, &QTimer::timeout, this, &Form5::Timer2_timeout);
}

Form5::~Form5()
{
    // Ends a fetch that may still be waiting, so no reply is handled after destruction.
    abortUpdate();
}

void Form5::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading and the fetch happen on the first show only; later shows just display the window.
    if (m_loaded)
        return;
    m_loaded = true;
    m_animator->LoadAniGif(QStringLiteral("progress_bar.gif"), AnimatedGIF);
    // Not started when abortUpdate already ran before the first show.
    if (!Inet1->isAborted())
        Timer1->start();
}

void Form5::abortUpdate()
{
    Timer1->stop();
    Inet1->abort();
}

Inet::Result Form5::fetch(const QString &base, const QString &path)
{
    // Not configured: a failed request, without touching the network.
    if (base.isEmpty())
        return {};
    // Encoded, so a key holding "&" or "#" cannot change the request.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(m_servers.key));
    return Inet1->OpenURL(base + path + key);
}

void Form5::Timer1_timeout()
{
    Timer1->stop();
    QPointer<Form5> self(this);

    // A reply of nothing but white space would load as an empty catalogue.
    auto usable = [](const Inet::Result &r) { return !r.failed && !r.body.trimmed().isEmpty(); };
    // The fallback is tried when the primary failed, was not configured, or answered only white
    // space.
    Inet::Result reply = fetch(m_servers.primary, QStringLiteral("/list.php?key="));
    if (!self || Inet1->isAborted())
        return;
    if (!usable(reply)) {
        reply = fetch(m_servers.fallback, QStringLiteral("/Vistrel/list.php?key="));
        if (!self || Inet1->isAborted())
            return;
    }

    bool updated = false;
    if (!usable(reply)) {
        Label1->setText(FailedText);
    } else if (!cataloguefile::write(QString::fromLatin1(cataloguefile::FileName), reply.body)) {
        Label1->setText(SaveFailedText);
    } else {
        Label1->setText(UpdatedText);
        updated = true;
    }
    // Lets the new label text paint before the loads; events handled here may delete this window
    // or abort, hence the check that follows.
    QCoreApplication::processEvents();
    if (!self || Inet1->isAborted() || !m_mainWindow)
        return;

    // Also after a failure: the main window loads whatever file there is.
    QMetaObject::invokeMethod(m_mainWindow, "loadChannelsFromFile", Qt::DirectConnection);
    if (!self || !m_mainWindow)
        return;
    QMetaObject::invokeMethod(m_mainWindow, "loadChannels", Qt::DirectConnection, Q_ARG(bool, false));
    if (!self)
        return;
    // The window hides itself two seconds from here; the signal goes out only after both loads
    // have returned.
    Timer2->start();
    emit updateFinished(updated);
}

void Form5::Timer2_timeout()
{
    Timer2->stop();
    hide();
}
