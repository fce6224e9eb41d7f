#pragma once

#include <QtGlobal>

class QWidget;

// The hover poll of the buttons. A hovered button runs a 50 ms timer on its
// own window; each tick lands here with that window and finds the button
// through the window's "gx_ClassID" and "gx_TimerID" properties.
namespace modGxTimer {

// Timer id of the hover poll, stored in "gx_TimerID".
constexpr int HoverTimerId = 237;
constexpr int HoverPeriodMs = 50;
// The message a timer tick arrives with; only the window argument is used.
constexpr unsigned WM_TIMER = 0x0113;

void HoverTimerProc(QWidget *hwnd, unsigned uMsg, quintptr idEvent, quint32 dwTime);

} // namespace modGxTimer
