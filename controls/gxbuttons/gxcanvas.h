#pragma once

#include "controls/gxbuttons/gxcolors.h"

#include <QImage>
#include <QPoint>
#include <QRegion>

// The few drawing primitives the button styles are written against, with
// the pixel rules those styles assume (no antialiasing anywhere):
//   fillBox    fills [x1, x2) x [y1, y2): right and bottom edges excluded;
//   line       a 2-point polyline: the last point is not drawn;
//   focusRect  dotted XOR frame, every other pixel inverted;
//   frameRegion  the 1-pixel inner border of a region (solid or dotted).
// Lines use the current pen; fillBox also leaves its colour as the pen, as a
// solid rectangle with an outline of the same colour does.
class GxCanvas
{
public:
    enum PenStyle { Solid = 0, Dot = 2 };

    explicit GxCanvas(QImage *image = nullptr) { setImage(image); }
    void setImage(QImage *image);
    QImage *image() const { return m_image; }
    int width() const { return m_w; }
    int height() const { return m_h; }

    void fillBox(int x1, int y1, int x2, int y2, gx::Rgb colour);
    void setPen(gx::Rgb colour, int style = Solid);
    gx::Rgb penColour() const { return m_pen; }
    void line(QPoint from, QPoint to);
    void polyline(const QPoint *points, int count);
    void setPixel(int x, int y, gx::Rgb colour);
    // Pixels x1 .. x2 - 1 of row y; the pen stays as it is.
    void span(int x1, int x2, int y, gx::Rgb colour) { fillSpan(x1, x2, y, gx::toPixel(colour)); }
    gx::Rgb pixel(int x, int y) const;
    void focusRect(const QRect &r);
    // The dotted pen counts its three-on, three-off steps around the
    // region's centre, as a pen going round an ellipse would.
    void frameRegion(const QRegion &region, gx::Rgb colour, int penStyle = Solid);

    // Drawing is limited to the clip region when one is set; a null region
    // means no clip at all.
    void setClip(const QRegion &clip) { m_clip = clip; }
    const QRegion &clip() const { return m_clip; }

private:
    bool visible(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_w && y < m_h && (m_clip.isNull() || m_clip.contains(QPoint(x, y)));
    }
    void plot(int x, int y, std::uint32_t px)
    {
        if (visible(x, y))
            m_rows[y * m_stride + x] = px;
    }
    void fillSpan(int x1, int x2, int y, std::uint32_t px);

    QImage *m_image = nullptr;
    std::uint32_t *m_rows = nullptr;
    int m_stride = 0;
    int m_w = 0;
    int m_h = 0;
    gx::Rgb m_pen = 0;
    int m_penStyle = Solid;
    QRegion m_clip;
};
