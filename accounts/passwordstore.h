#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Account passwords: in the desktop's secret store when one runs on the
// session bus, else in secrets.conf in the settings folder, readable by the
// viewer alone (0600). The account list itself (server, user, agent) lives
// in the ordinary settings.
class PasswordStore : public QObject
{
    Q_OBJECT
public:
    // settingsFolder: ~/.config/vistrel.
    explicit PasswordStore(const QString &settingsFolder, QObject *parent = nullptr);

    // The desktop's secret store is running on the session bus.
    static bool keychainAvailable();
    bool usesKeychain() const { return m_keychain; }
    QString fallbackPath() const { return m_fallbackPath; }

    // done runs later, from the event loop, with the password (empty when
    // none is kept).
    void read(const QString &id, std::function<void(const QString &password)> done);
    // done gets false when the password could not be kept anywhere.
    void write(const QString &id, const QString &password, std::function<void(bool kept)> done = {});
    void remove(const QString &id);

private:
    static constexpr qint64 MaxFallbackBytes = 1024 * 1024;
    bool fallbackReadable() const;
    QString readFallback(const QString &id) const;
    bool writeFallback(const QString &id, const QString &password);

    QString m_fallbackPath;
    bool m_keychain = false;
};
