#include "guide/recordmark.h"

#include "guide/archivemark.h"

#include <QPainter>

namespace recordmark {

void paint(QPainter &p, const QRect &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A light rim: the dot stays visible on a red or dark cell.
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

QIcon icon()
{
    // A little smaller than the square: a dot, not a disc.
    return archivemark::iconDrawnBy([](QPainter &p, const QRect &r) {
        const int inset = r.width() / 6;
        paint(p, r.adjusted(inset, inset, -inset, -inset));
    });
}

} // namespace recordmark
