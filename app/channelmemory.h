#pragma once

#include <QByteArray>
#include <QSettings>
#include <QHash>
#include <QString>
#include <memory>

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

    // Larger files are not read (nor written): the choices are then only
    // kept for this run.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    QString value(const QByteArray &address, const QString &key) const;
    // Empty removes it.
    void setValue(const QByteArray &address, const QString &key, const QString &value);

private:
    static QString groupOf(const QByteArray &address);
    // The file is read at the first question, not at start-up.
    QSettings *settings() const;

    QString m_path;
    mutable std::unique_ptr<QSettings> m_settings;
    mutable QHash<QString, QString> m_unsaved; // when the file is not fit to read
    mutable bool m_checked = false;
};
