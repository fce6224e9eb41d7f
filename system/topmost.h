#pragma once

class QWidget;

// Puts the window in (or takes it out of) the always-on-top layer and
// shows it; it keeps its place and size.
void setTopMost(bool onTop, QWidget *window);
