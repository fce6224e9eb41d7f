#pragma once

#include <QStringList>

// What the player settings accept, shared by the settings file's reader and
// the Preferences window (header only, so the window's library needs no
// player to know them).
namespace playeroptions {

// Hardware decoding methods the player is given; fallback lists are not
// offered (the surface resolves "auto-safe" itself).
inline QStringList hardwareDecodingChoices()
{
    return {QStringLiteral("no"),         QStringLiteral("auto-safe"),  QStringLiteral("auto"),
            QStringLiteral("auto-copy"),  QStringLiteral("vaapi"),      QStringLiteral("vaapi-copy"),
            QStringLiteral("vdpau"),      QStringLiteral("vdpau-copy"), QStringLiteral("nvdec"),
            QStringLiteral("nvdec-copy")};
}

// Seconds a silent server may take before a channel counts as unavailable.
inline constexpr int MinNetworkTimeout = 1;
inline constexpr int MaxNetworkTimeout = 60;

} // namespace playeroptions
