#include "controls/gxbuttons/modgxtimer.h"

#include "controls/gxbuttons/gxbuttons.h"

#include <QVariant>
#include <QWidget>

namespace modGxTimer {

void HoverTimerProc(QWidget *hwnd, unsigned uMsg, quintptr idEvent, quint32 dwTime)
{
    Q_UNUSED(uMsg)
    Q_UNUSED(idEvent)
    Q_UNUSED(dwTime)
    if (!hwnd)
        return;
    const quintptr classId = hwnd->property("gx_ClassID").value<quintptr>();
    const int timerId = hwnd->property("gx_TimerID").toInt();
    // The property holds a bare address. Here the button and its window are
    // one object, so the address is only trusted when it names that window;
    // anything else could be a destroyed or foreign object.
    auto *button = qobject_cast<gxButtons_H *>(hwnd);
    if (!button || reinterpret_cast<quintptr>(button) != classId)
        return;
    button->HoverCheck(timerId);
}

} // namespace modGxTimer
