#pragma once

#include <QIcon>
#include <QtGlobal>
#include <functional>

class QPainter;
class QRect;

// What a channel's archive offers for a programme, and the small clock that
// marks one the viewer can watch again.
namespace archivemark {

enum class Offer {
    None,
    Replay,    // ended within the archive's days: plays from the archive
    FromStart, // running: "Watch from the start"
};

Offer offerOf(qint64 start, qint64 stop, qint64 now, int archiveDays);

// A clock face in rect (square, a few pixels).
void paint(QPainter &painter, const QRect &rect);
QIcon icon();

// An icon at the sizes lists and menus use, each drawn by paint into its
// whole square (the marks of the guide share it).
QIcon iconDrawnBy(const std::function<void(QPainter &, const QRect &)> &paint);

} // namespace archivemark
