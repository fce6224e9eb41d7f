#include "app/channelmemory.h"

#include <QCryptographicHash>
#include <QStandardPaths>

ChannelMemory::ChannelMemory()
    : ChannelMemory(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                    + QStringLiteral("/vistrel/channels.conf"))
{
}

ChannelMemory::ChannelMemory(const QString &path)
    : m_settings(path, QSettings::IniFormat)
{
}

QString ChannelMemory::groupOf(const QByteArray &address)
{
    return QString::fromLatin1(QCryptographicHash::hash(address, QCryptographicHash::Sha1).toHex());
}

QString ChannelMemory::value(const QByteArray &address, const QString &key) const
{
    return m_settings.value(groupOf(address) + QLatin1Char('/') + key).toString().left(MaxValueChars);
}

void ChannelMemory::setValue(const QByteArray &address, const QString &key, const QString &value)
{
    const QString name = groupOf(address) + QLatin1Char('/') + key;
    if (value.isEmpty() || value.size() > MaxValueChars)
        m_settings.remove(name);
    else
        m_settings.setValue(name, value);
}
