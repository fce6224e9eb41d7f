#include "system/mouse.h"

#include "system/wheelfilter.h"
#include "system/windowstyle.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

namespace mouse {

WheelTarget wheelTarget;

namespace {

QPointer<WheelFilter> s_filter;

bool isWindowOf(const QWindow *win, const QWidget *top)
{
    const QWindow *topWindow = top->windowHandle();
    if (!topWindow)
        return false;
    for (const QWindow *w = win; w; w = w->parent()) {
        if (w == topWindow)
            return true;
    }
    return false;
}

int keyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    int keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (buttons & Qt::BackButton)
        keys |= MK_XBUTTON1;
    if (buttons & Qt::ForwardButton)
        keys |= MK_XBUTTON2;
    if (mods & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

} // namespace

void hookWheel(WheelTarget target)
{
    wheelTarget = std::move(target);
    if (!s_filter && qApp) {
        s_filter = new WheelFilter(qApp);
        qApp->installEventFilter(s_filter);
    }
}

void unhookWheel()
{
    if (s_filter) {
        qApp->removeEventFilter(s_filter);
        s_filter->deleteLater();
    }
    s_filter = nullptr;
    wheelTarget = {};
}

bool wheelWndProc(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !wheelTarget || !receiver)
        return false;
    // A copy: wheelTurned may unhook while it runs.
    const WheelTarget target = wheelTarget;
    QWidget *top = target.window;

    if (receiver->isWindowType()) {
        if (!isWindowOf(static_cast<QWindow *>(receiver), top))
            return false;
        const auto *wheel = static_cast<const QWheelEvent *>(event);
        // Only the vertical wheel; a horizontal one is another message.
        const int rotation = wheel->angleDelta().y();
        if (rotation == 0)
            return false;
        const QPoint pos = wheel->globalPosition().toPoint();
        target.wheelTurned(keyFlags(wheel->buttons(), wheel->modifiers()), rotation, pos.x(), pos.y());
        return false;
    }

    if (auto *bar = qobject_cast<QScrollBar *>(receiver); bar && (bar == top || top->isAncestorOf(bar))) {
        event->accept();
        return true;
    }
    return false;
}

void setCaptionFrame(QWidget *window, bool flag)
{
    windowStyle::setFrameBit(window, windowStyle::CaptionFrame, flag);
}

} // namespace mouse
