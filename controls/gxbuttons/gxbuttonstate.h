#pragma once

#include "controls/gxbuttons/gxcolors.h"
#include "controls/gxbuttons/gxpicture.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <cstdint>

// Stored colours: a set top bit names a system colour by its low byte,
// anything else is 0x00BBGGRR (red in the low byte).
using OleColor = std::uint32_t;

namespace gx {
constexpr OleColor ButtonFace = 0x8000000Fu;
constexpr OleColor ButtonText = 0x80000012u;

// stateFlags bits
enum StateFlag : int {
    ShowDefault = 1,
    Pressed = 2,
    Hot = 4,
    Shifted = 1024,
};
} // namespace gx

// Everything a button's look depends on: the properties as stored (no
// range checks, loading may store any value), the input state and the
// values the widget and its container hold. The button keeps one and hands
// it to the renderer for each step; the renderer never sees the button.
struct GxButtonState
{
    // properties
    int buttonStyle = 0;
    int mode = 0;
    QString caption;
    int captionAlign = 2;
    int captionStyle = 0;
    int buttonShape = 0;
    GxPicture picture;
    int pictureAlign = 0;
    int pictureSizePx = 0; // 0 reads as 16
    bool showFocusRect = true;
    bool value = false;
    OleColor foreColor = gx::ButtonText;
    OleColor backColor = gx::ButtonFace;
    OleColor gradientColor = 0;
    int gradientMode = 0;
    int hoverColorLocks = 0;
    OleColor hoverForeColor = gx::ButtonText;
    OleColor hoverBackColor = gx::ButtonFace;

    // input state
    int stateFlags = 0;
    bool held = false;
    bool hovering = false;

    // held by the widget and its container; the button refreshes them
    // before each renderer step
    QSize size;
    bool enabled = true;
    QFont font;
    bool designMode = false;
    QSize screenSize{1024, 768};
    gx::Rgb containerBackColor = 0;

    bool pushed() const { return (stateFlags & (gx::Pressed | gx::Hot)) == (gx::Pressed | gx::Hot); }
    // Drawn with the checked look: set, or a check/option button held down.
    bool checked() const { return value || (mode > 0 && held); }
};
