/*
 * Pure arithmetic for the grid, with no state kept between calls. layRow walks a row's programmes
 * once, keeping how far the row is already covered, and turns them into programme cells and gap
 * cells in pixel space. cellAt hit-tests those cells. visibleRows and rowsToRead pick which rows
 * are drawn and which are fetched. marks steps through local clock times to place the scale's
 * ticks, and openingStart rounds the moment a grid opens.
 */
#include "guide/gridgeometry.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace gridgeometry {

namespace {

// Length given to a programme whose stop is not after its start, unless the next programme starts
// sooner.
constexpr qint64 UnknownLength = 3600;

} // namespace

int xOf(qint64 t, qint64 from, double pixelsPerSecond)
{
    // Rounded to the nearest pixel, so t 95 s after from at 0.1 px/s gives 10; times before from
    // give negative x.
    return int(std::lround(double(t - from) * pixelsPerSecond));
}

QList<Cell> layRow(const QList<xmltv::Programme> &programmes, qint64 from, qint64 to, double pixelsPerSecond,
                   qint64 now)
{
    QList<Cell> cells;
    // An empty or reversed view yields no cells, not even a gap.
    if (to <= from)
        return cells;
    // Past and running are judged on the clipped times passed in. A cell that rounds to zero width
    // is dropped, so a very short programme at a wide zoom leaves no cell at all.
    auto add = [&](qint64 start, qint64 stop, int programme) {
        Cell c;
        c.start = start;
        c.stop = stop;
        c.x = xOf(start, from, pixelsPerSecond);
        c.width = xOf(stop, from, pixelsPerSecond) - c.x;
        c.programme = programme;
        c.past = stop <= now;
        c.running = start <= now && now < stop;
        if (c.width > 0)
            cells << c;
    };
    qint64 covered = from; // everything before this is drawn
    for (int i = 0; i < programmes.size(); ++i) {
        const xmltv::Programme &p = programmes[i];
        qint64 stop = p.stop;
        // A missing stop: start 1000 with the next starting at 2800 gives min(4600, 2800) = 2800;
        // as the last programme it gives 4600.
        if (stop <= p.start) {
            stop = p.start + UnknownLength;
            if (i + 1 < programmes.size() && programmes[i + 1].start > p.start)
                stop = std::min(stop, programmes[i + 1].start);
        }
        // Clipped to where the previous cell ended and to the view's right edge, so a programme
        // 100–500 after one ending at 300 is drawn as 300–500.
        const qint64 start = std::max(p.start, covered);
        const qint64 end = std::min(stop, to);
        if (end <= start)
            continue; // hidden by the one before, or outside the view
        // A hole between the covered end and this start becomes a gap cell with programme -1.
        if (start > covered)
            add(covered, start, -1);
        add(start, end, int(i));
        covered = end;
        // Once the view is filled, later programmes cannot show.
        if (covered >= to)
            break;
    }
    // Time after the last programme becomes one trailing gap, and so does the whole view when
    // there are no programmes.
    if (covered < to)
        add(covered, to, -1);
    return cells;
}


int cellAt(const QList<Cell> &cells, int x)
{
    // Linear scan. layRow's cells are in order and meet edge to edge (each x plus width is the
    // next x), so at most one matches; x outside all of them gives -1.
    for (int i = 0; i < cells.size(); ++i) {
        if (x >= cells[i].x && x < cells[i].x + cells[i].width)
            return i;
    }
    return -1;
}

Span visibleRows(int scrollY, int viewHeight, int rowHeight, int rowCount)
{
    if (rowHeight <= 0 || rowCount <= 0 || viewHeight <= 0)
        return {};
    // Integer division: scrollY 100, viewHeight 300 and rowHeight 36 give first 2 and last 399/36
    // = 11, so 10 rows. last is clamped to at least first, so count is never below 1.
    const int first = std::clamp(scrollY / rowHeight, 0, rowCount - 1);
    const int last = std::clamp((scrollY + viewHeight - 1) / rowHeight, first, rowCount - 1);
    return {first, last - first + 1};
}

Span rowsToRead(const Span &visible, int rowCount)
{
    if (visible.count <= 0)
        return {};
    // One screen before and after the visible rows: visible {10, 8} in 100 rows reads rows 2..25,
    // that is first 2 and count 24.
    const int first = std::max(0, visible.first - visible.count);
    const int end = std::min(rowCount, visible.first + 2 * visible.count);
    return {first, end - first};
}

QList<Mark> marks(qint64 from, qint64 to, int stepMinutes, const QTimeZone &zone)
{
    QList<Mark> out;
    if (stepMinutes <= 0 || to <= from)
        return out;
    const qint64 step = qint64(stepMinutes) * 60;
    // The first mark on the local clock: zones 30 or 45 minutes off UTC get
    // their own half hours.
    QDateTime t = QDateTime::fromSecsSinceEpoch(from, zone);
    const QTime local = t.time();
    const int minutes = local.hour() * 60 + local.minute();
    // The local minute of day is rounded up to a multiple of the step: 20:47 with 30 minutes is
    // 1247, which becomes 1260 (21:00). 23:50 rounds to 1440, which is handled as the next day's
    // midnight.
    const int firstMark = (minutes + stepMinutes - 1) / stepMinutes * stepMinutes;
    t = firstMark >= 24 * 60 ? QDateTime(t.date().addDays(1), QTime(0, 0), zone)
                             : QDateTime(t.date(), QTime(firstMark / 60, firstMark % 60), zone);
    // Seconds are dropped above, so a from of 21:00:30 yields 21:00:00, which is before from; one
    // step moves the mark past it.
    if (t.toSecsSinceEpoch() < from)
        t = t.addSecs(step);
    // The guard caps the list at 10000 marks whatever the span.
    for (int guard = 0; t.toSecsSinceEpoch() < to && guard < 10000; ++guard) {
        const QTime lt = t.time();
        Mark m;
        m.utc = t.toSecsSinceEpoch();
        m.midnight = lt.hour() == 0 && lt.minute() == 0;
        m.label = m.midnight ? t.date().toString(QStringLiteral("ddd d")) : lt.toString(QStringLiteral("HH:mm"));
        // Only strictly increasing times are kept, so no UTC second gets two marks.
        if (out.isEmpty() || out.last().utc < m.utc)
            out << m;
        // Steps of elapsed time: a daylight-saving change moves the clock by
        // whole hours, so the marks stay on the local half hours, and the
        // labels show the hour skipped or repeated.
        t = t.addSecs(step);
    }
    return out;
}

qint64 openingStart(qint64 now)
{
    const qint64 half = 1800;
    // Subtract 30 minutes, then truncate to a half hour; for times after the epoch, now at 21:47
    // gives 21:17 and then 21:00.
    return (now - half) / half * half;
}

} // namespace gridgeometry
