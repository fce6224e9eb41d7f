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
//   shown -> waiting (Timer1) -> primary -> [fallback] -> store -> report
//         -> loadRequested -> Timer2 -> hidden
//
// Every step is driven by a timer or by Inet1's finished(); the window never
// waits inside a handler. abortUpdate() ends it from any step before the load.
class UpdateWindow : public QWidget
{
    Q_OBJECT
public:
    static inline const QString WorkingText = QStringLiteral("Perfoming database update, please be patient.");
    static inline const QString UpdatedText = QStringLiteral("List was updated successfully.");
    static inline const QString FailedText = QStringLiteral("Could not update the channel list; using the saved one.");
    static inline const QString SaveFailedText = QStringLiteral("Could not save the new channel list; using the saved one.");

    explicit UpdateWindow(const CatalogueServers &servers, QWidget *parent = nullptr);
    ~UpdateWindow() override;

    // Turns a reply in another format (a playlist) into catalogue text before
    // it is stored; replies it leaves alone are stored as they are.
    using ReplyConverter = std::function<QByteArray(const QByteArray &reply, const QUrl &from)>;
    void setReplyConverter(ReplyConverter converter) { m_convert = std::move(converter); }

    QLabel *Label1;
    QList<QLabel *> AnimatedGIF;
    QTimer *Timer1;
    QTimer *Timer2;
    QTimer *AnimationTimer;
    Fetch *Inet1;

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
    void Timer1_timeout();
    void Timer2_timeout();
    void Inet1_finished(const Fetch::Result &result);
    void store_finished();

private:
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
