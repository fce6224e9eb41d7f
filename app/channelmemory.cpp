/*
 * Stores per-channel choices in an INI file, under a group named by the SHA-1 hex digest of the
 * channel address. The file is checked on first use and opened only when settingsfile::problemWith
 * reports nothing. Otherwise the values live in an in-memory hash for the run. Values longer than
 * MaxValueChars are never stored, and any that are read are cut to that length.
 */
#include "app/channelmemory.h"

#include "platform/logging.h"
#include "platform/settingsfile.h"

#include <QCryptographicHash>
#include <QStandardPaths>

ChannelMemory::ChannelMemory()
    : ChannelMemory(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                    + QStringLiteral("/vistrel/channels.conf"))
{
}

ChannelMemory::ChannelMemory(const QString &path)
    : m_path(path)
{
}

QSettings *ChannelMemory::settings() const
{
    // m_checked makes the check run once, so a refused file stays refused for the whole run and
    // m_settings stays null.
    if (!m_checked) {
        m_checked = true;
        const QString problem = settingsfile::problemWith(m_path, MaxFileBytes);
        if (problem.isEmpty())
            m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        else
            qCWarning(lcApp).noquote() << m_path << "was not read (" + problem + "): it is left as it is";
    }
    return m_settings.get();
}

QString ChannelMemory::groupOf(const QByteArray &address)
{
    // Any address, however long or whatever it holds, becomes 40 hex characters, which are always
    // usable as an INI group name.
    return QString::fromLatin1(QCryptographicHash::hash(address, QCryptographicHash::Sha1).toHex());
}

QString ChannelMemory::value(const QByteArray &address, const QString &key) const
{
    const QString name = groupOf(address) + QLatin1Char('/') + key;
    if (QSettings *s = settings())
        return s->value(name).toString().left(MaxValueChars);
    return m_unsaved.value(name);
}

void ChannelMemory::setValue(const QByteArray &address, const QString &key, const QString &value)
{
    const QString name = groupOf(address) + QLatin1Char('/') + key;
    // Empty and overlong values both erase the key, so an overlong value removes any earlier value
    // rather than leaving it in place.
    const bool remove = value.isEmpty() || value.size() > MaxValueChars;
    QSettings *s = settings();
    if (!s) {
        if (remove)
            m_unsaved.remove(name);
        else
            m_unsaved.insert(name, value);
    } else if (remove) {
        s->remove(name);
    } else {
        s->setValue(name, value);
    }
}
