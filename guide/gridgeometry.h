#pragma once

#include "guide/xmltvreader.h"

#include <QList>
#include <QString>
#include <QTimeZone>

// The arithmetic of the grid guide, without widgets: where a programme
// lies in a row, which rows and hours are worth reading, where the time
// scale's marks go. Times are UTC seconds throughout; only the marks' labels
// are local, so midnight and a daylight-saving change move labels, never
// programmes.
//
//   from                 now                          to
//   |  past (dimmed)      |                            |
//   |==A===|==B=====|  gap  |====C=======|---- D ------>   D runs on: clipped
//   x = (t - from) * pixelsPerSecond
namespace gridgeometry {

struct Cell
{
    qint64 start = 0;   // as drawn: an overlap is cut off at the previous programme's end
    qint64 stop = 0;
    int x = 0;          // pixels from the row's left edge
    int width = 0;
    int programme = -1; // index into the row's programmes; -1 for a gap ("No information")
    bool past = false;  // ended at or before now
    bool running = false;
};

// Pixel of a time in a view starting at from.
int xOf(qint64 t, qint64 from, double pixelsPerSecond);

// A row's cells over [from, to): programmes in start order, each clipped to
// the view and to the end of the one before it (overlaps are clipped, not
// stacked; one wholly hidden by another is dropped); every stretch without
// a programme is a gap cell. A programme without a stop lasts until the
// next one starts (the last: an hour).
QList<Cell> layRow(const QList<xmltv::Programme> &programmes, qint64 from, qint64 to, double pixelsPerSecond,
                   qint64 now);

// The cell under x, or -1.
int cellAt(const QList<Cell> &cells, int x);

struct Span
{
    int first = 0;
    int count = 0;
    bool contains(int row) const { return row >= first && row < first + count; }
};
// Rows on screen for a scroll position, and those worth reading: the
// screen and one screen before and after, within [0, rowCount).
Span visibleRows(int scrollY, int viewHeight, int rowHeight, int rowCount);
Span rowsToRead(const Span &visible, int rowCount);

// Marks of the time scale: every stepMinutes of local time (so a mark
// falls on 00:00 and 00:30 whatever the zone's offset), with "HH:mm"
// labels, and the day's name at local midnight.
struct Mark
{
    qint64 utc = 0;
    QString label;
    bool midnight = false;
};
QList<Mark> marks(qint64 from, qint64 to, int stepMinutes, const QTimeZone &zone);

// The view's first second for a grid opened at now: half an hour before,
// on a whole half hour.
qint64 openingStart(qint64 now);

} // namespace gridgeometry
