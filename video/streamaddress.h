#pragma once

#include <QString>
#include <QStringList>

// Stream addresses come from a downloaded catalogue. Only network stream
// schemes may reach the player: local files, device and pseudo-protocols
// (file, lavfi, edl, memory, av, fd, ...) would let a catalogue read or run
// things on this machine.
class StreamAddress
{
public:
    // The scheme of "scheme://rest" in lower case, or empty when the text
    // does not start with a well-formed scheme followed by "://".
    static QString scheme(const QString &address);

    // True for a network stream address that may be handed to the player.
    static bool isPlayable(const QString &address);
    // The address as the player takes it: its scheme in lower case (the
    // player's protocols are named in lower case only; "HTTP://" is refused
    // there). Anything else unchanged.
    static QString normalised(const QString &address);

    static const QStringList &schemes();
};
