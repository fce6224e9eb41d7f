#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

// What the viewer chose for each channel (audio and subtitle track, the
// picture's shape, deinterlacing), kept in a file of its own
// (~/.config/vistrel/channels.conf). Channels are named by a hash of their
// address: an account's address holds its password, which has no place in
// a settings file.
class ChannelMemory
{
public:
    // Longer values are not kept (a title of a hostile stream).
    static constexpr qsizetype MaxValueChars = 512;

    ChannelMemory();
    // For the tests: another file.
    explicit ChannelMemory(const QString &path);

    QString value(const QByteArray &address, const QString &key) const;
    // Empty removes it.
    void setValue(const QByteArray &address, const QString &key, const QString &value);

private:
    static QString groupOf(const QByteArray &address);
    QSettings m_settings;
};
