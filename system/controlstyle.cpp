#include "system/controlstyle.h"

#include "system/windowstyle.h"

namespace controlStyle {

void setSizingFrame(QWidget *window, bool flag)
{
    windowStyle::setFrameBit(window, windowStyle::SizingFrame, flag);
}

} // namespace controlStyle
