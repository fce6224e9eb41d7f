/*
 * Draws straight into the pixel rows of a 32-bit QImage. setImage caches the row pointer, the
 * stride in pixels and the size, so each primitive can index pixels directly. Every write goes
 * through plot or fillSpan, which drop pixels outside the image or the optional clip region.
 * setPen and fillBox set the pen colour and style that line and polyline then use. With no image
 * attached, drawing calls do nothing.
 */
#include "controls/gxbuttons/gxcanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

void GxCanvas::setImage(QImage *image)
{
    m_image = image;
    if (image && !image->isNull()) {
        Q_ASSERT(image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32);
        m_rows = reinterpret_cast<std::uint32_t *>(image->bits());
        // bytesPerLine can include padding, so the stride is counted in 32-bit pixels rather than
        // taken from the width.
        m_stride = int(image->bytesPerLine() / 4);
        m_w = image->width();
        m_h = image->height();
    } else {
        m_rows = nullptr;
        m_stride = m_w = m_h = 0;
    }
}

void GxCanvas::fillSpan(int x1, int x2, int y, std::uint32_t px)
{
    // Example: x1 = -3, x2 = 10, and a clip rect with left 4 and right 7. The fill covers pixels
    // 4..7, because a = 4 and b = right + 1 = 8, since QRect's right edge is inclusive.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, m_w);
    if (y < 0 || y >= m_h || x1 >= x2)
        return;
    if (m_clip.isNull()) {
        std::fill(m_rows + y * m_stride + x1, m_rows + y * m_stride + x2, px);
        return;
    }
    for (const QRect &r : m_clip) {
        if (y < r.top() || y > r.bottom())
            continue;
        const int a = std::max(x1, r.left()), b = std::min(x2, r.right() + 1);
        if (a < b)
            std::fill(m_rows + y * m_stride + a, m_rows + y * m_stride + b, px);
    }
}

void GxCanvas::fillBox(int x1, int y1, int x2, int y2, gx::Rgb colour)
{
    // Swapping lets callers pass the corners in either order; the right and bottom edges still
    // stay excluded.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // The pen is set before the image check, so it changes even when nothing gets drawn.
    setPen(colour);
    if (!m_rows)
        return;
    const std::uint32_t px = gx::toPixel(colour);
    for (int y = std::max(y1, 0); y < std::min(y2, m_h); ++y)
        fillSpan(x1, x2, y, px);
}

void GxCanvas::setPen(gx::Rgb colour, int style)
{
    m_pen = colour;
    m_penStyle = style;
}

void GxCanvas::line(QPoint from, QPoint to)
{
    if (!m_rows)
        return;
    // Bresenham from 'from' towards 'to', stopping before 'to'. The dotted
    // pen draws three pixels on, three off, counted along the line.
    const std::uint32_t px = gx::toPixel(m_pen);
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    // When from equals to, nothing is drawn. For the dotted pen, steps 0 to 2 are drawn and steps
    // 3 to 5 skipped.
    for (int step = 0; x != to.x() || y != to.y(); ++step) {
        if (m_penStyle != Dot || (step / 3) % 2 == 0)
            plot(x, y, px);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void GxCanvas::polyline(const QPoint *points, int count)
{
    // The endpoint of each segment is not drawn, so every inner vertex is drawn just once, as the
    // start of the next segment. The final point stays blank, and a count below 2 draws nothing.
    for (int i = 1; i < count; ++i)
        line(points[i - 1], points[i]);
}

void GxCanvas::setPixel(int x, int y, gx::Rgb colour)
{
    if (m_rows)
        plot(x, y, gx::toPixel(colour));
}

gx::Rgb GxCanvas::pixel(int x, int y) const
{
    // Outside the image this reads as 0, the same value as black.
    if (!m_rows || x < 0 || y < 0 || x >= m_w || y >= m_h)
        return 0;
    return gx::fromPixel(m_rows[y * m_stride + x]);
}

void GxCanvas::focusRect(const QRect &r)
{
    if (!m_rows || r.width() <= 0 || r.height() <= 0)
        return;
    // A checkerboard anchored at the buffer's origin, XORed onto the outline,
    // so drawing it twice restores the pixels.
    auto invert = [this](int x, int y) {
        if ((x + y) % 2 == 0 && visible(x, y))
            m_rows[y * m_stride + x] ^= 0x00FFFFFFu;
    };
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    for (int x = l; x <= rr; ++x) {
        invert(x, t);
        // For a one-row rectangle, the guard stops the row being inverted twice, which would
        // cancel out. The column check below does the same for one-column rectangles.
        if (b != t)
            invert(x, b);
    }
    for (int y = t + 1; y < b; ++y) {
        invert(l, y);
        if (rr != l)
            invert(rr, y);
    }
}

void GxCanvas::frameRegion(const QRegion &region, gx::Rgb colour, int penStyle)
{
    // The frame is every pixel of the region with a 4-neighbour outside it.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1)
                          & region.translated(0, -1);
    const std::uint32_t px = gx::toPixel(colour);
    if (penStyle != Dot) {
        for (const QRect &r : region - inner)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    plot(x, y, px);
        return;
    }
    std::vector<QPoint> frame;
    for (const QRect &r : region - inner)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                frame.push_back(QPoint(x, y));
    const QRect box = region.boundingRect();
    // Centre of the pixel cells. For example, left 0 and width 10 gives cx = 4.5.
    const double cx = box.left() + (box.width() - 1) / 2.0, cy = box.top() + (box.height() - 1) / 2.0;
    auto angle = [cx, cy](QPoint p) { return std::atan2(p.y() - cy, p.x() - cx); };
    // stable_sort keeps the row-by-row scan order for pixels at equal angles, so the dot pattern
    // stays the same from run to run.
    std::stable_sort(frame.begin(), frame.end(), [&](QPoint a, QPoint b) { return angle(a) < angle(b); });
    for (std::size_t i = 0; i < frame.size(); ++i)
        if ((i / 3) % 2 == 0)
            plot(frame[i].x(), frame[i].y(), px);
}
