#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running copy per user and working folder: both would write the same
// catalogue at exit and the last to close would win. A second start hands
// its arguments (playlists, guides) to the first, which acts on them and
// brings its window to the front; the second ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { First, Second, Failed };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running copy, or hands the running copy these arguments
    // and tells it to show itself. Second: the running copy answered.
    // Failed: it could be reached but did not answer; the caller should not
    // start another.
    Role claim(const QStringList &arguments = {});

    // Bounds of what a running copy reads from a second start.
    static constexpr int MaxArguments = 256;
    static constexpr qsizetype MaxRequestBytes = 256 * 1024;

    // The socket for the current user and working folder.
    static QString socketName();

signals:
    // A second start: its arguments (none: just come to the front).
    void activationRequested(const QStringList &arguments);

private slots:
    void server_newConnection();

private:
    bool askRunningCopy(QLocalSocket &socket, const QStringList &arguments);

    QLocalServer *m_server = nullptr;
};
