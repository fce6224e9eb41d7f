#pragma once

#include <Qt>

class QWidget;

// Window-style changes that leave the native window alive. QWidget's own
// setWindowFlags() recreates the native window and so destroys the video
// child embedded in it; these go through the existing QWindow instead.
namespace windowStyle {

enum FrameBit { CaptionFrame, SizingFrame };

// Sets flags on the widget and its QWindow. When the frame comes or goes
// the window's outer rectangle stays where it was.
void applyFlags(QWidget *window, Qt::WindowFlags flags);

// The two frame bits map onto Qt as: both off -> frameless; only the
// sizing frame off -> framed but fixed in size (min = max); otherwise an
// ordinary frame. A title bar without a sizing border, or a border
// without a title bar, has no separate hint on X11.
void setFrameBit(QWidget *window, FrameBit bit, bool on);
bool hasFrameBit(const QWidget *window, FrameBit bit);

} // namespace windowStyle
