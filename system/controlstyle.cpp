#include "controlstyle.h"

#include "windowstyle.h"

namespace controlStyle {

void setSizingFrame(QWidget *window, bool flag)
{
    windowStyle::setFrameBit(window, windowStyle::SizingFrame, flag);
}

} // namespace controlStyle
