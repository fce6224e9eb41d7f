#pragma once

#include "controls/gxbuttons/gxbuttons.h"

#include <QFont>
#include <memory>

// Puts a button into input states for pixel tests, and reads its buffer.
struct gxButtonsTestAccess
{
    static void setFlags(gxButtons_H &b, int flags) { b.m_state.stateFlags = flags; }
    static void setHovering(gxButtons_H &b, bool on) { b.m_state.hovering = on; }
    static void setHeld(gxButtons_H &b, bool on) { b.m_state.held = on; }
    static const GxRenderer &renderer(const gxButtons_H &b) { return b.m_render; }
    static gx::Rgb containerBackColor(const gxButtons_H &b) { return b.m_state.containerBackColor; }
    static const QImage &redraw(gxButtons_H &b)
    {
        b.Redraw();
        return b.m_render.buffer();
    }
    // What the screen shows after a Redraw: the buffer plus any region frame.
    static const QImage &shown(gxButtons_H &b)
    {
        b.Redraw();
        return b.m_render.shown();
    }
};

namespace gxtest {

// A hidden button of the given style and size with an Arial caption font.
inline std::unique_ptr<gxButtons_H> makeButton(int style, QSize size = {60, 24}, const QString &caption = {})
{
    auto b = std::make_unique<gxButtons_H>();
    b->DelayDrawing(true);
    b->setFont(QFont(QStringLiteral("Arial"), 9));
    b->setButtonStyle(style);
    b->setCaption(caption);
    b->resize(size);
    b->DelayDrawing(false);
    return b;
}

inline gx::Rgb px(const QImage &img, int x, int y) { return gx::fromPixel(img.pixel(x, y)); }

} // namespace gxtest
