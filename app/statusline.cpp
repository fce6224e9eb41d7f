#include "app/statusline.h"

#include "platform/logging.h"
#include "platform/plaintext.h"

#include <QFontMetrics>
#include <QRegularExpression>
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

void StatusLine::setStrip(const QRect &strip)
{
    m_strip = strip;
    if (!m_shown.isEmpty())
        showNow(m_shown);
    else
        setGeometry(strip);
}

QString StatusLine::fitted(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Addresses and account names are the long, least read parts: each is
    // cut in its middle to a share of the line, its ends (scheme and host,
    // file) kept; the words around them stay whole.
    static const QRegularExpression address(QStringLiteral(R"([^\s"]*(?:://|@|/)[^\s"]*)"));
    QString out;
    qsizetype last = 0;
    auto it = address.globalMatch(text);
    const int share = std::max(width / 3, metrics.horizontalAdvance(QStringLiteral("http://a…b")));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += metrics.elidedText(m.captured(0), Qt::ElideMiddle, share);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

void StatusLine::showNow(const QString &given)
{
    // Every line passes here: a known password in it, in any spelling, is
    // never shown.
    const QString text = logging::masked(given);
    m_shown = text;
    if (text.isEmpty()) {
        hide();
        return;
    }
    const QRect strip = m_strip.isValid() ? m_strip : geometry();
    const int width = std::max(1, strip.width() - 4);
    const QFontMetrics metrics = fontMetrics();
    const QString shown = fitted(text, metrics, width);
    // What still does not fit on one line is wrapped, whole words, the
    // line growing downwards: nothing of a message is cut.
    const bool wrap = metrics.horizontalAdvance(shown) > width;
    setWordWrap(wrap);
    QRect area = strip;
    if (wrap) {
        const int needed = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::AlignCenter, shown).height() + 4;
        area.setHeight(std::clamp(needed, strip.height(), metrics.lineSpacing() * MaxLines + 4));
    }
    setGeometry(area);
    setText(shown);
    setToolTip(plaintext::toolTip(text));
    show();
    raise();
}
