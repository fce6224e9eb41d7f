/*
 * Works out what a channel's archive offers for a programme and draws the clock that marks one.
 * offerOf compares times in seconds against the archive's length in days. iconDrawnBy renders any
 * drawing function at 12, 16 and 24 pixels into one icon, and icon does that with paint.
 */
#include "guide/archivemark.h"

#include <QPainter>
#include <QPixmap>

namespace archivemark {

Offer offerOf(qint64 start, qint64 stop, qint64 now, int archiveDays)
{
    // With 7 days and now at 1,000,000, only starts from 395,200 to 1,000,000 qualify; a start in
    // the future or before that window gets None.
    if (archiveDays <= 0 || start > now || start < now - qint64(archiveDays) * 86400)
        return Offer::None;
    return stop > now ? Offer::FromStart : Offer::Replay;
}

void paint(QPainter &p, const QRect &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline's pen inside the square instead of clipped at its
    // edges.
    const QRectF face = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(20, 110, 60), 1.2));
    p.setBrush(QColor(60, 170, 100));
    p.drawEllipse(face);
    // Hands at twelve and three: plainly a clock at any size.
    const QPointF c = face.center();
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, QPointF(c.x(), face.top() + face.height() * 0.22));
    p.drawLine(c, QPointF(face.right() - face.width() * 0.25, c.y()));
    p.restore();
}

QIcon iconDrawnBy(const std::function<void(QPainter &, const QRect &)> &draw)
{
    QIcon out;
    for (int size : {12, 16, 24}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        draw(p, QRect(0, 0, size, size));
        p.end();
        out.addPixmap(pm);
    }
    return out;
}

QIcon icon()
{
    return iconDrawnBy(&paint);
}

} // namespace archivemark
