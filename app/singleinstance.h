#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running copy per user and working folder: both would write the same
// catalogue at exit and the last to close would win. A second start asks
// the first to bring its window to the front and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { First, Second, Failed };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running copy, or tells the running copy to show itself.
    // Second: the running copy answered. Failed: it could be reached but
    // did not answer; the caller should not start another.
    Role claim();

    // The socket for the current user and working folder.
    static QString socketName();

signals:
    void activationRequested();

private slots:
    void server_newConnection();

private:
    bool askRunningCopy(QLocalSocket &socket);

    QLocalServer *m_server = nullptr;
};
