#include "app/statusline.h"

#include "platform/plaintext.h"

#include <QTimer>

#include <algorithm>

StatusLine::StatusLine(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    // Outside text (names, addresses, reasons) is never read as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    setPalette(p);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_messageTimer = new QTimer(this);
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, this, &StatusLine::messageTimer_timeout);
}

bool StatusLine::messageShowing() const
{
    return m_messageTimer->isActive();
}

void StatusLine::setProgress(const QString &text)
{
    m_progress = text;
    if (!messageShowing())
        showNow(text);
}

void StatusLine::clearProgress()
{
    setProgress({});
}

void StatusLine::showMessage(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!messageShowing()) {
        startMessage(text);
        return;
    }
    // The same line again (one failure per source in a row) is read once.
    if (text == m_shown || m_waiting.contains(text) || m_waiting.size() >= MaxWaiting)
        return;
    m_waiting << text;
    // The line being read is shortened to its queued time, never below it.
    const int left = int(std::max<qint64>(0, m_queuedMs - m_messageShown.elapsed()));
    if (left < m_messageTimer->remainingTime())
        m_messageTimer->start(left);
}

void StatusLine::startMessage(const QString &text)
{
    showNow(text);
    m_messageShown.start();
    m_messageTimer->start(m_waiting.isEmpty() ? m_messageMs : m_queuedMs);
}

void StatusLine::messageTimer_timeout()
{
    if (!m_waiting.isEmpty()) {
        startMessage(m_waiting.takeFirst());
        return;
    }
    showNow(m_progress);
}

void StatusLine::showNow(const QString &text)
{
    m_shown = text;
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(fontMetrics().elidedText(text, Qt::ElideMiddle, width() - 4));
    setToolTip(plaintext::toolTip(text));
    show();
    raise();
}
