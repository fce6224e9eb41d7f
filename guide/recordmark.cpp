#include "guide/recordmark.h"

#include <QPainter>
#include <QPixmap>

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
    QIcon out;
    for (int size : {12, 16, 24}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(p, QRect(size / 6, size / 6, size - size / 3, size - size / 3));
        p.end();
        out.addPixmap(pm);
    }
    return out;
}

} // namespace recordmark
