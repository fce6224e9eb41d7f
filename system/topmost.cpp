#include "system/topmost.h"

#include "system/windowstyle.h"

#include <QWidget>

void setTopMost(bool onTop, QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    // Shown first: Qt's xcb plugin recreates the native window (and so
    // loses every native child) when it shows a window whose on-top flag
    // changed since it was last shown. Mapped windows get the change as a
    // window-manager message instead.
    if (!window->isVisible())
        window->show();
    Qt::WindowFlags f = window->windowFlags();
    f.setFlag(Qt::WindowStaysOnTopHint, onTop);
    windowStyle::applyFlags(window, f);
}
