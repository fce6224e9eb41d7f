#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) turned into
// a Qt signal on the user-interface thread. The handler itself only writes
// the signal number into a socket pair; everything else runs from the
// event loop.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private slots:
    void notifier_activated();

private:
    static void handle(int signalNumber);

    QSocketNotifier *m_notifier = nullptr;
};
