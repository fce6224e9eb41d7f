#include "topmost.h"

#include "windowstyle.h"

#include <QWidget>

void setTopMost(bool onTop, QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    Qt::WindowFlags f = window->windowFlags();
    f.setFlag(Qt::WindowStaysOnTopHint, onTop);
    windowStyle::applyFlags(window, f);
    if (!window->isVisible())
        window->show();
}
