#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QRect>

class QWidget;

// The main window's outer rectangle, frame included, in twips.
//
// X applies a top-level window's geometry later, when the window manager
// answers, and may merge several requests into one resize. So a size set by
// the program is recorded here and laid out at once, as if the resize had
// happened, and the resize event that follows finds nothing left to do:
//
//   setWidth(w) --> client = w - frame --> layout now
//        \--> QWidget::setGeometry(...) ..... resizeEvent(w) --> no change, no-op
//
// A resize the program did not ask for (the user dragging the border) is
// laid out when its event arrives.
class OuterGeometry
{
public:
    explicit OuterGeometry(QWidget *window);

    // Takes the window's present client rectangle as the recorded one.
    void adoptWindowGeometry();

    int width() const;
    int height() const;
    int left() const;
    int top() const;
    QMargins frame() const { return m_frame; }

    // True when the client size changed: the caller lays out.
    bool setOuterSize(int widthTw, int heightTw);
    void setLeft(int tw);
    void setTop(int tw);

    // The window manager's frame as it appears or changes. Returns the
    // change of the outer size in twips (zero when none); `first` is set the
    // first time the window gets a frame at all.
    struct FrameChange
    {
        int dw = 0;
        int dh = 0;
        bool first = false;
    };
    FrameChange syncFrame();
    // Called before the style changes: whether there will be a frame, with
    // the margins it had last time. The outer rectangle stays.
    void expectFrame(bool framed);

    // A resize event: true when it needs a layout (a size the program did
    // not ask for, or the first one once layouts are ready).
    bool resized(bool layoutReady);
    void moved();

    // The client minimum for an outer minimum in twips.
    QSize clientMinimum(const QSize &outerTw) const;

private:
    void apply();
    QMargins windowFrameMargins() const;

    QWidget *m_window;
    QRect m_client;         // client geometry in pixels as last requested or seen
    QMargins m_frame;       // frame around it, once the window manager framed it
    QMargins m_lastFrame;   // the frame it had before it went frameless
    bool m_framedOnce = false;
    QElapsedTimer m_movePending;
    enum class FrameExpected { Any, None, Some };
    FrameExpected m_frameExpected = FrameExpected::Any;
};
