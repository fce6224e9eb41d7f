#include "accounts/passwordstore.h"

#include "platform/logging.h"
#include "platform/settingsfile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTimer>
#include <fcntl.h>
#include <qt6keychain/keychain.h>
#include <unistd.h>

namespace {

const QString Service = QStringLiteral("vistrel");
const QString SecretsService = QStringLiteral("org.freedesktop.secrets");

} // namespace

PasswordStore::PasswordStore(const QString &settingsFolder, QObject *parent)
    : QObject(parent)
    , m_fallbackPath(settingsFolder + QStringLiteral("/secrets.conf"))
    , m_keychain(keychainAvailable())
{
}

bool PasswordStore::keychainAvailable()
{
    // Only a store already running: one started on demand outside a
    // desktop session has no unlocked keyring, takes the password and
    // cannot give it back after a restart (measured with a private bus).
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(SecretsService);
}

void PasswordStore::read(const QString &id, std::function<void(const QString &)> done)
{
    // A password kept in the file (no secret store when it was added) is
    // found there whatever runs now.
    const QString kept = readFallback(id);
    if (!kept.isEmpty() || !m_keychain) {
        QTimer::singleShot(0, this, [done, kept] { done(kept); });
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(Service, this);
    job->setAutoDelete(true);
    job->setKey(id);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job *j) {
        const auto *r = static_cast<QKeychain::ReadPasswordJob *>(j);
        if (r->error() != QKeychain::NoError)
            qCWarning(lcApp).noquote() << "account password not read from the secret store:" << r->errorString();
        done(r->error() == QKeychain::NoError ? r->textData() : QString());
    });
    job->start();
}

void PasswordStore::write(const QString &id, const QString &password, std::function<void(bool)> done)
{
    logging::addSecret(password);
    if (!m_keychain) {
        const bool kept = writeFallback(id, password);
        if (done)
            QTimer::singleShot(0, this, [done, kept] { done(kept); });
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(Service, this);
    job->setAutoDelete(true);
    job->setKey(id);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this, id, password, done](QKeychain::Job *j) {
        bool kept = j->error() == QKeychain::NoError;
        if (!kept) {
            qCWarning(lcApp).noquote() << "secret store refused the account password (" << j->errorString()
                                       << "); kept in" << m_fallbackPath;
            kept = writeFallback(id, password);
        } else {
            writeFallback(id, QString()); // no stale copy in the file
        }
        if (done)
            done(kept);
    });
    job->start();
}

void PasswordStore::remove(const QString &id)
{
    writeFallback(id, QString());
    if (!m_keychain)
        return;
    auto *job = new QKeychain::DeletePasswordJob(Service, this);
    job->setAutoDelete(true);
    job->setKey(id);
    job->start();
}

bool PasswordStore::fallbackReadable() const
{
    // Opening a FIFO would wait for ever; such a file is left alone.
    const QString problem = settingsfile::problemWith(m_fallbackPath, MaxFallbackBytes);
    if (!problem.isEmpty())
        qCWarning(lcCatalogue).noquote() << m_fallbackPath << "is not read:" << problem;
    return problem.isEmpty();
}

QString PasswordStore::readFallback(const QString &id) const
{
    if (!QFile::exists(m_fallbackPath) || !fallbackReadable())
        return {};
    QSettings s(m_fallbackPath, QSettings::IniFormat);
    return s.value(QStringLiteral("passwords/") + id).toString();
}

bool PasswordStore::writeFallback(const QString &id, const QString &password)
{
    if (password.isEmpty() && !QFile::exists(m_fallbackPath))
        return true;
    if (!fallbackReadable())
        return false;
    QDir().mkpath(QFileInfo(m_fallbackPath).absolutePath());
    // Made the viewer's own before anything is written into it; later
    // writes replace it with the same permissions.
    const int fd = ::open(QFile::encodeName(m_fallbackPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    QFile::setPermissions(m_fallbackPath, QFile::ReadOwner | QFile::WriteOwner);
    QSettings s(m_fallbackPath, QSettings::IniFormat);
    if (password.isEmpty())
        s.remove(QStringLiteral("passwords/") + id);
    else
        s.setValue(QStringLiteral("passwords/") + id, password);
    s.sync();
    QFile::setPermissions(m_fallbackPath, QFile::ReadOwner | QFile::WriteOwner);
    return s.status() == QSettings::NoError;
}
