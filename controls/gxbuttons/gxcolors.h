#pragma once

#include <QColor>
#include <cstdint>
#include <vector>

// Colour arithmetic of the button control. Working colours are 0x00BBGGRR
// (red in the low byte); stored property colours may name a system colour
// by a set top bit and the index in the low byte.
namespace gx {

using Rgb = std::uint32_t;

// System colour index -> RGB from a fixed table of the classic desktop
// scheme; anything else is returned as it is.
Rgb TranslateColor(std::uint32_t colour);

// Adds amount to each channel (blue in proportion to its own value when
// blueProportional), clamps, optionally inverts; avoidExtremes retries once
// with the opposite amount when the result is pure black or white.
Rgb ShiftColor(Rgb colour, int amount, bool blueProportional = false, bool avoidExtremes = false,
               bool invert = false);

// n band colours from colourA (index 0, exact) towards colourB.
void BuildGradientTable(std::vector<Rgb> &table, int n, Rgb colourA, Rgb colourB);

inline int red(Rgb c) { return int(c & 0xFF); }
inline int green(Rgb c) { return int((c >> 8) & 0xFF); }
inline int blue(Rgb c) { return int((c >> 16) & 0xFF); }
inline Rgb rgb(int r, int g, int b) { return Rgb(r) | (Rgb(g) << 8) | (Rgb(b) << 16); }

// 0x00BBGGRR <-> the 0xAARRGGBB pixels of a QImage.
inline std::uint32_t toPixel(Rgb c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline Rgb fromPixel(std::uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }
inline QColor toQColor(Rgb c) { return QColor(red(c), green(c), blue(c)); }

} // namespace gx
