#pragma once

class QWidget;

namespace controlStyle {

// Adds or removes the sizing frame. Alone (title bar kept) it stops the
// user from resizing the window; together with the title-bar frame it
// removes the decoration.
void setSizingFrame(QWidget *window, bool flag);

} // namespace controlStyle
