#pragma once

#include "update/catalogueservers.h"
#include "platform/fetch.h"

#include <QFutureWatcher>
#include <QList>
#include <QWidget>
#include <QUrl>
#include <functional>

class GifAnimator;
class QLabel;
class QTimer;

// "Updating Vistrel": fetches the catalogue once per run, stores it as the
// catalogue file and has the main window load it, then hides itself.
//
//   shown -> waiting (m_waitTimer) -> primary -> [fallback] -> store -> report
//         -> loadRequested -> m_hideTimer -> hidden
//
// Every step is driven by a timer or by m_fetch's finished(); the window never
// waits inside a handler. abortUpdate() ends it from any step before the load.
class UpdateWindow : public QWidget
{
    Q_OBJECT
public:
    // What the window says; the English texts are the ones it always showed.
    static QString workingText() { return tr("Perfoming database update, please be patient."); }
    static QString updatedText() { return tr("List was updated successfully."); }
    static QString failedText() { return tr("Could not update the channel list; using the saved one."); }
    static QString saveFailedText() { return tr("Could not save the new channel list; using the saved one."); }

    explicit UpdateWindow(const CatalogueServers &servers, QWidget *parent = nullptr);
    ~UpdateWindow() override;

    // Turns a reply in another format (a playlist) into catalogue text before
    // it is stored; replies it leaves alone are stored as they are.
    using ReplyConverter = std::function<QByteArray(const QByteArray &reply, const QUrl &from)>;
    void setReplyConverter(ReplyConverter converter) { m_convert = std::move(converter); }

    // What the window says now, and where (tests and the layout read it).
    QString statusText() const;
    QRect statusGeometry() const;
    const QList<QLabel *> &progressFrames() const { return m_progressFrames; }
    QTimer *waitTimer() const { return m_waitTimer; }
    QTimer *hideTimer() const { return m_hideTimer; }
    QTimer *animationTimer() const { return m_animationTimer; }
    Fetch *fetch() const { return m_fetch; }

public slots:
    // Called at shutdown: ends a waiting fetch; nothing is written or
    // loaded afterwards.
    void abortUpdate();

signals:
    // The catalogue file is final: the main window loads it now. Emitted
    // once per run, after a failed update too (the saved file then).
    void loadRequested();
    // After the load (true: a new catalogue was stored).
    void updateFinished(bool updated);
    // A reply was stored as the catalogue file, before loadRequested: the
    // reply as received, for what its records cannot carry (a playlist's
    // logos and headers).
    void replyStored(const QByteArray &reply, const QUrl &from);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void waitTimer_timeout();
    void hideTimer_timeout();
    void fetch_finished(const Fetch::Result &result);
    void store_finished();

private:
    QLabel *m_statusLabel;
    QList<QLabel *> m_progressFrames;
    QTimer *m_waitTimer;   // the pause before the first request
    QTimer *m_hideTimer;   // the window stays a moment after the load
    QTimer *m_animationTimer;
    Fetch *m_fetch;
    ReplyConverter m_convert;
    enum class Step { Idle, Waiting, Primary, Fallback, Storing, Loading, Done, Aborted };
    struct Stored
    {
        bool ok = false;
        QString error;
    };

    void OpenURL(const QString &base, const QString &path);
    void tryFallbackOrFail();
    void report(const QString &text, bool updated);
    void requestLoad();

    CatalogueServers m_servers;
    GifAnimator *m_animator;
    Step m_step = Step::Idle;
    bool m_shown = false;
    bool m_updated = false;
    // Converting and writing run on a worker: a large playlist reply takes
    // longer than the window may stop responding.
    QFutureWatcher<Stored> m_store;
    Fetch::Result m_reply;
    Step m_storingFrom = Step::Idle;
};
