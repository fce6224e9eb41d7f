#pragma once

#include <QIcon>
#include <QtGlobal>
#include <functional>

class QByteArray;
class QPainter;
class QRect;

// The red dot that marks a programme scheduled or being recorded, in the
// guide and the grid.
namespace recordmark {

// Whether a programme of a channel (its times, UTC seconds) is to be or is
// being recorded.
using Lookup = std::function<bool(const QByteArray &address, qint64 start, qint64 stop)>;

// A red dot in rect (square, a few pixels).
void paint(QPainter &painter, const QRect &rect);
QIcon icon();

} // namespace recordmark
