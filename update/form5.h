#pragma once

#include "catalogueservers.h"
#include "inet.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class GifAnimator;
class QLabel;
class QTimer;

// "Updating Vistrel": fetches the catalogue once per run, stores it as the
// catalogue file and has the main window load it, then hides itself.
class Form5 : public QWidget
{
    Q_OBJECT
public:
    static inline const QString WorkingText = QStringLiteral("Perfoming database update, please be patient.");
    static inline const QString UpdatedText = QStringLiteral("List was updated successfully.");
    static inline const QString FailedText = QStringLiteral("Could not update the channel list; using the saved one.");
    static inline const QString SaveFailedText = QStringLiteral("Could not save the new channel list; using the saved one.");

    // mainWindow provides loadChannelsFromFile() and loadChannels(bool),
    // called by name.
    Form5(QObject *mainWindow, const CatalogueServers &servers, QWidget *parent = nullptr);
    ~Form5() override;

    QLabel *Label1;
    QList<QLabel *> AnimatedGIF;
    QTimer *Timer1;
    QTimer *Timer2;
    QTimer *AnimationTimer;
    Inet *Inet1;

public slots:
    // Called at shutdown: ends a waiting fetch; nothing is written or
    // loaded afterwards.
    void abortUpdate();

signals:
    // After the main window was told to load (true: a new catalogue was stored).
    void updateFinished(bool updated);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void Timer1_timeout();
    void Timer2_timeout();

private:
    Inet::Result fetch(const QString &base, const QString &path);

    QPointer<QObject> m_mainWindow;
    CatalogueServers m_servers;
    GifAnimator *m_animator;
    bool m_loaded = false;
};
