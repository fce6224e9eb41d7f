#pragma once

#include <QByteArray>
#include <QSettings>

// The channel playing when the program last ran, kept in a small file of its
// own (~/.config/vistrel/state.conf): it changes with every channel, and
// writing it into the settings file rewrote all of that file each time,
// however large the viewer's settings had grown.
class LastChannel
{
public:
    // Longer addresses are not remembered (no stream needs them).
    static constexpr qsizetype MaxAddressBytes = 8192;

    LastChannel();

    // The state file's address, else one an older version kept in the
    // settings file.
    QByteArray address() const;
    // Written only when it differs from the one kept.
    void remember(const QByteArray &address);

private:
    QSettings m_state;
    bool m_madePrivate = false;
};
