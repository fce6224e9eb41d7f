#include "app/outergeometry.h"

#include "platform/twips.h"

#include <QWidget>

OuterGeometry::OuterGeometry(QWidget *window)
    : m_window(window)
{
}

void OuterGeometry::adoptWindowGeometry()
{
    m_client = QRect(m_window->pos(), m_window->size());
}

QMargins OuterGeometry::windowFrameMargins() const
{
    const QRect frame = m_window->frameGeometry();
    const QRect client = m_window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

int OuterGeometry::width() const
{
    return twips::fromPx(m_client.width() + m_frame.left() + m_frame.right());
}

int OuterGeometry::height() const
{
    return twips::fromPx(m_client.height() + m_frame.top() + m_frame.bottom());
}

int OuterGeometry::left() const
{
    return twips::fromPx(m_client.x() - m_frame.left());
}

int OuterGeometry::top() const
{
    return twips::fromPx(m_client.y() - m_frame.top());
}

bool OuterGeometry::setOuterSize(int widthTw, int heightTw)
{
    const QSize client(std::max(1, twips::toPx(widthTw) - m_frame.left() - m_frame.right()),
                       std::max(1, twips::toPx(heightTw) - m_frame.top() - m_frame.bottom()));
    if (client == m_client.size())
        return false;
    m_client.setSize(client);
    apply();
    return true;
}

void OuterGeometry::setLeft(int tw)
{
    m_client.moveLeft(twips::toPx(tw) + m_frame.left());
    m_movePending.start();
    apply();
}

void OuterGeometry::setTop(int tw)
{
    m_client.moveTop(twips::toPx(tw) + m_frame.top());
    m_movePending.start();
    apply();
}

// Placed by the client rectangle: Qt's own idea of the frame lags behind
// when the frame has just been added or removed.
void OuterGeometry::apply()
{
    m_window->setGeometry(m_client);
}

// The frame is known only once the window manager has framed the window; its
// appearance changes the outer size without any layout, so the recorded
// sizes (and the load size the minimum comes from) take it in silently.
OuterGeometry::FrameChange OuterGeometry::syncFrame()
{
    FrameChange change;
    const QMargins m = windowFrameMargins();
    // Until the window manager has done what was asked, its reports describe
    // the window as it was.
    if (m_frameExpected != FrameExpected::Any) {
        if (m.isNull() != (m_frameExpected == FrameExpected::None))
            return change;
        m_frameExpected = FrameExpected::Any;
    }
    if (m == m_frame)
        return change;
    change.dw = twips::fromPx((m.left() + m.right()) - (m_frame.left() + m_frame.right()));
    change.dh = twips::fromPx((m.top() + m.bottom()) - (m_frame.top() + m_frame.bottom()));
    m_frame = m;
    if (!m_framedOnce && !m.isNull()) {
        m_framedOnce = true;
        change.first = true;
    }
    return change;
}

// The frame of a window changes when the window manager gets round to it;
// the program knows at once whether there will be one, and with what
// margins it had last time. The window keeps its outer rectangle when the
// frame comes or goes (the client area takes or gives the frame's room), so
// the recorded outer size stands and no layout follows from it.
void OuterGeometry::expectFrame(bool framed)
{
    if (!m_frame.isNull())
        m_lastFrame = m_frame;
    const QMargins m = framed ? m_lastFrame : QMargins();
    m_frame = m;
    m_frameExpected = !framed ? FrameExpected::None : m.isNull() ? FrameExpected::Any : FrameExpected::Some;
}

bool OuterGeometry::resized(bool layoutReady)
{
    // The first resize, when the window is shown, only records the size.
    if (m_window->size() == m_client.size() && layoutReady)
        return false;
    m_client.setSize(m_window->size());
    return true;
}

void OuterGeometry::moved()
{
    // Reports of the old place may still arrive after the program moved the
    // window; the user's own moves are taken once those have passed.
    const QPoint at = m_window->geometry().topLeft();
    if (m_movePending.isValid() && !m_movePending.hasExpired(500)) {
        if (at != m_client.topLeft())
            return;
        m_movePending.invalidate();
    }
    m_client.moveTopLeft(at);
}

QSize OuterGeometry::clientMinimum(const QSize &outerTw) const
{
    return QSize(std::max(1, twips::toPx(outerTw.width()) - m_frame.left() - m_frame.right()),
                 std::max(1, twips::toPx(outerTw.height()) - m_frame.top() - m_frame.bottom()));
}
