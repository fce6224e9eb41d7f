#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <memory>

#include <unistd.h>

namespace {

// A request is a line "activate", then one line per argument (base64 of its
// UTF-8, so any text fits on a line), then an empty line.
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

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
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
        return askRunningCopy(probe, arguments) ? Role::Second : Role::Failed;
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

bool SingleInstance::askRunningCopy(QLocalSocket &s, const QStringList &arguments)
{
    QByteArray request = Request;
    for (const QString &a : arguments.mid(0, MaxArguments)) {
        if (!a.isEmpty()) // an empty line ends the request
            request += a.toUtf8().toBase64() + '\n';
    }
    request += '\n';
    s.write(request);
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
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QLocalSocket::readyRead, this, [this, s, buffer] {
            // The peer is the same user, but what it sends is still bounded
            // and checked: anything else is dropped with the connection.
            *buffer += s->read(MaxRequestBytes + 1 - buffer->size());
            const bool complete = buffer->endsWith("\n\n");
            if (!complete && buffer->size() <= MaxRequestBytes && buffer->startsWith(Request.left(buffer->size())))
                return;
            QStringList arguments;
            bool asked = complete && buffer->startsWith(Request);
            if (asked) {
                const QList<QByteArray> lines = buffer->mid(Request.size()).split('\n');
                for (const QByteArray &line : lines) {
                    if (line.isEmpty())
                        continue;
                    const auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
                    if (!decoded || arguments.size() >= MaxArguments) {
                        asked = false;
                        break;
                    }
                    arguments << QString::fromUtf8(*decoded);
                }
            }
            if (asked) {
                s->write(Reply);
                s->flush();
            }
            buffer->clear();
            s->disconnectFromServer();
            if (asked)
                emit activationRequested(arguments);
        });
    }
}
