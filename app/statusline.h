#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QStringList>

class QTimer;

// The one line over the panel's title. Two kinds of text share it:
// progress of long work ("Downloading playlist ...", replaced as it goes and
// cleared when done) and one-line messages (a failed refresh, a refusal),
// each shown for its time. A message is never cut short by progress or by
// the end of some work; messages that arrive meanwhile wait their turn, and
// progress shows again once no message is being read.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    // How long a message stays: alone, and when others wait behind it.
    static constexpr int MessageMs = 8000;
    static constexpr int QueuedMessageMs = 4000;
    // Messages beyond this many waiting are dropped (the log has them all).
    static constexpr int MaxWaiting = 8;
    // Shorter times for the tests.
    void setTimes(int messageMs, int queuedMs)
    {
        m_messageMs = messageMs;
        m_queuedMs = queuedMs;
    }

    explicit StatusLine(QWidget *parent = nullptr);

    // Where a line of text goes (the panel's title strip). A message that
    // does not fit grows downwards over what is below, up to MaxLines.
    void setStrip(const QRect &strip);
    static constexpr int MaxLines = 4;
    // The text as it fits width: the addresses in it (with "://", "@" or a
    // path) shortened in their middle first, its words kept whole.
    static QString fitted(const QString &text, const QFontMetrics &metrics, int width);

    void setProgress(const QString &text);
    void clearProgress();
    void showMessage(const QString &text);

    // What it would show if it were visible (the full text; the label's own
    // text may be elided).
    QString fullText() const { return m_shown; }
    bool messageShowing() const;

private:
    void messageTimer_timeout();
    void showNow(const QString &text);
    void startMessage(const QString &text);

    QTimer *m_messageTimer = nullptr;
    QElapsedTimer m_messageShown;
    int m_messageMs = MessageMs;
    int m_queuedMs = QueuedMessageMs;
    QString m_progress;
    QString m_shown;
    QStringList m_waiting;
    QRect m_strip;
};
