#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {

const QByteArray Request = "activate\n";
const QByteArray Reply = "ok\n";
// A running copy answers at once unless it is busy with a modal message.
constexpr int AnswerMs = 3000;
constexpr int LockMs = 5000;

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketName()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::tempPath();
    const QByteArray folder = QDir::current().canonicalPath().toUtf8();
    const QByteArray key = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    return dir + QStringLiteral("/vistrel-%1-%2").arg(::getuid()).arg(QString::fromLatin1(key));
}

SingleInstance::Role SingleInstance::claim()
{
    const QString name = socketName();
    // Two copies started together must not both find no server and then
    // remove each other's socket.
    QLockFile lock(name + QStringLiteral(".lock"));
    lock.setStaleLockTime(LockMs * 2);
    const bool locked = lock.tryLock(LockMs);

    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(AnswerMs))
        return askRunningCopy(probe) ? Role::Second : Role::Failed;
    // Nobody listens: whatever socket file is left there is stale.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::server_newConnection);
    if (!m_server->listen(name)) {
        // Not being reachable only costs the protection; the program runs.
        delete m_server;
        m_server = nullptr;
    }
    if (locked)
        lock.unlock();
    return Role::First;
}

bool SingleInstance::askRunningCopy(QLocalSocket &s)
{
    s.write(Request);
    if (!s.waitForBytesWritten(AnswerMs))
        return false;
    QByteArray answer;
    while (answer.size() < Reply.size() && s.waitForReadyRead(AnswerMs))
        answer += s.read(Reply.size() - answer.size());
    return answer == Reply;
}

void SingleInstance::server_newConnection()
{
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            // Anything but the one request is dropped; the peer is the same
            // user, but there is no reason to read more than a line.
            if (s->bytesAvailable() < Request.size())
                return;
            const bool asked = s->read(Request.size()) == Request;
            if (asked) {
                s->write(Reply);
                s->flush();
            }
            s->disconnectFromServer();
            if (asked)
                emit activationRequested();
        });
    }
}
