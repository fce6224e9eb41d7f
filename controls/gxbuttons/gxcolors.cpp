#include "controls/gxbuttons/gxcolors.h"

#include <algorithm>
#include <cmath>

namespace gx {

namespace {
// The classic desktop scheme, indexed by system colour number. A fixed table
// rather than the Qt palette: the styles' constants (light 233, checked face
// 223, the orange/blue edge sets) were chosen against these colours, and a
// desktop theme must not change a button's pixels.
constexpr Rgb kSystemColours[] = {
    0xC8D0D4, // 0 scroll bar
    0x000000, // 1 desktop
    0x6A240A, // 2 active caption
    0x808080, // 3 inactive caption
    0xC8D0D4, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xC8D0D4, // 10 active border
    0xC8D0D4, // 11 inactive border
    0x808080, // 12 application workspace
    0x6A240A, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xC8D0D4, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC8D0D4, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x404040, // 21 3D dark shadow
    0xC8D0D4, // 22 3D light
    0x000000, // 23 tooltip text
    0xE1FFFF, // 24 tooltip background
    0xB5B5B5, // 25 alternate button face
    0xC80000, // 26 hot-tracked item
    0xF0CAA6, // 27 active caption gradient
    0xC0C0C0, // 28 inactive caption gradient
    0x6A240A, // 29 menu highlight
    0xC8D0D4, // 30 menu bar
};

int clampChannel(int v) { return std::clamp(v, 0, 255); }
} // namespace

Rgb TranslateColor(std::uint32_t colour)
{
    if (!(colour & 0x80000000u))
        return colour & 0xFFFFFFu;
    const unsigned index = colour & 0xFF;
    // An unknown index reads as black, as an unset system colour would.
    return index < std::size(kSystemColours) ? kSystemColours[index] : 0;
}

Rgb ShiftColor(Rgb colour, int amount, bool blueProportional, bool avoidExtremes, bool invert)
{
    const int r = red(colour), g = green(colour), b = blue(colour);
    // With |amount| < 128 a single retry always leaves the extremes.
    for (int attempt = 0;; ++attempt) {
        int r2 = clampChannel(r + amount);
        int g2 = clampChannel(g + amount);
        int b2 = clampChannel(blueProportional ? b + (amount * b) / 192 : b + amount);
        if (invert) {
            r2 = 255 - r2;
            g2 = 255 - g2;
            b2 = 255 - b2;
        }
        const Rgb result = rgb(r2, g2, b2);
        if (!avoidExtremes || attempt > 0 || (result != 0 && result != 0xFFFFFF))
            return result;
        amount = amount == 0 ? 64 : -amount;
    }
}

void BuildGradientTable(std::vector<Rgb> &table, int n, Rgb colourA, Rgb colourB)
{
    table.assign(std::max(n, 0), colourA);
    if (n < 2)
        return; // a single band keeps colour A
    double ch[3] = {double(red(colourA)), double(green(colourA)), double(blue(colourA))};
    const double end[3] = {double(red(colourB)), double(green(colourB)), double(blue(colourB))};
    double inc[3];
    for (int i = 0; i < 3; ++i)
        inc[i] = (end[i] - ch[i]) / (n - 1);
    for (int k = 1; k < n; ++k) {
        int v[3];
        for (int i = 0; i < 3; ++i) {
            ch[i] = std::clamp(ch[i] + inc[i], 0.0, 255.0);
            v[i] = int(std::floor(ch[i]));
        }
        table[k] = rgb(v[0], v[1], v[2]);
    }
}

} // namespace gx
