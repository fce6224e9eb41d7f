#pragma once

#include <cmath>

// The window state and layout are kept in twips, as the catalogue of design
// values is; pixels appear only where Qt is called.
namespace twips {

constexpr int perPixel = 15;

inline int toPx(double tw) { return int(std::lround(tw / perPixel)); }
inline int fromPx(int px) { return px * perPixel; }

} // namespace twips
