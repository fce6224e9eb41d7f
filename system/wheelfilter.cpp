#include "system/wheelfilter.h"

#include "system/mouse.h"

#include <QEvent>

WheelFilter::WheelFilter(QObject *parent)
    : QObject(parent)
{
}

bool WheelFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    return mouse::wheelWndProc(watched, event);
}
