// The grid's arithmetic: where programmes lie in a row, which rows are read,
// where the time scale's marks go, across midnight and a daylight-saving
// change.
#include "guide/archivemark.h"
#include "guide/gridgeometry.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace gridgeometry;

namespace {

const QTimeZone Berlin("Europe/Berlin");

qint64 berlin(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Berlin).toSecsSinceEpoch();
}

xmltv::Programme programme(qint64 start, qint64 stop, const char *title = "")
{
    xmltv::Programme p;
    p.start = start;
    p.stop = stop;
    p.title = QString::fromUtf8(title);
    return p;
}

// A row as text: "[start-stop minutes from `from`] title" per cell, gaps "-".
std::string row(const QList<Cell> &cells, const QList<xmltv::Programme> &ps, qint64 from)
{
    std::string out;
    for (const Cell &c : cells) {
        out += "[" + std::to_string((c.start - from) / 60) + "-" + std::to_string((c.stop - from) / 60) + "]";
        out += c.programme < 0 ? std::string("-") : ps[c.programme].title.toStdString();
        out += " ";
    }
    return out;
}

} // namespace

TEST(GridGeometry, ProgrammesInARow)
{
    const qint64 from = berlin(2026, 6, 10, 20, 0);
    const qint64 h = 3600;
    struct Case
    {
        const char *name;
        QList<xmltv::Programme> programmes;
        std::string expected; // view [from, from + 3 h)
    } cases[] = {
        {"contiguous", {programme(from, from + h, "A"), programme(from + h, from + 3 * h, "B")}, "[0-60]A [60-180]B "},
        {"gap and missing end", {programme(from + h, from + 2 * h, "A")}, "[0-60]- [60-120]A [120-180]- "},
        {"overlap clipped, not stacked",
         {programme(from, from + 2 * h, "A"), programme(from + h, from + 3 * h, "B")}, "[0-120]A [120-180]B "},
        {"one hidden by another",
         {programme(from, from + 3 * h, "A"), programme(from + h, from + 2 * h, "B")}, "[0-180]A "},
        {"clipped at both edges", {programme(from - h, from + 4 * h, "A")}, "[0-180]A "},
        {"no stop: until the next", {programme(from, 0, "A"), programme(from + 30 * 60, from + 3 * h, "B")},
         "[0-30]A [30-180]B "},
        {"no stop, last: an hour", {programme(from, 0, "A")}, "[0-60]A [60-180]- "},
        {"outside the view", {programme(from - 2 * h, from - h, "A"), programme(from + 4 * h, from + 5 * h, "B")},
         "[0-180]- "},
        // 23:30-00:30 local: placed by its UTC times, whatever the date says.
        {"across midnight",
         {programme(berlin(2026, 6, 10, 22, 0), berlin(2026, 6, 10, 23, 30), "A"),
          programme(berlin(2026, 6, 10, 23, 30), berlin(2026, 6, 11, 0, 30), "B")},
         "[0-120]- [120-180]A "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Cell> cells = layRow(c.programmes, from, from + 3 * h, 0.1, from + 90 * 60);
        EXPECT_EQ(row(cells, c.programmes, from), c.expected);
        // Cells tile the view: each starts where the last ended, in pixels too.
        int x = 0;
        for (const Cell &cell : cells) {
            EXPECT_EQ(cell.x, x);
            x += cell.width;
        }
        EXPECT_EQ(x, xOf(from + 3 * h, from, 0.1));
    }
}

TEST(GridGeometry, PastRunningAndCellUnderThePointer)
{
    const qint64 from = 1'800'000'000;
    const QList<xmltv::Programme> ps{programme(from, from + 600), programme(from + 600, from + 1200)};
    const QList<Cell> cells = layRow(ps, from, from + 1800, 1.0, from + 600);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_TRUE(cells[0].past);
    EXPECT_FALSE(cells[0].running);
    EXPECT_TRUE(cells[1].running); // starts at now
    EXPECT_FALSE(cells[1].past);
    EXPECT_EQ(cellAt(cells, 0), 0);
    EXPECT_EQ(cellAt(cells, 600), 1);
    EXPECT_EQ(cellAt(cells, 1799), 2);
    EXPECT_EQ(cellAt(cells, 1800), -1);
}

// The night the clocks go forward (02:00 becomes 03:00): a programme from
// 01:30 to 03:30 lasts an hour and is drawn an hour wide; the marks stay on
// the local half hours and skip the missing hour.
// What a channel's archive offers: programmes that began within its reach,
// played again once ended, from their start while they run.
TEST(ArchiveMark, WhatTheArchiveOffers)
{
    using archivemark::Offer;
    const qint64 now = 1'800'000'000;
    const qint64 day = 86400;
    struct Case
    {
        qint64 start;
        qint64 stop;
        int days;
        Offer offer;
    } cases[] = {
        {now - 3600, now - 60, 1, Offer::Replay},        // earlier today
        {now - 3600, now, 1, Offer::Replay},             // just ended
        {now - 60, now + 60, 1, Offer::FromStart},       // running
        {now, now + 3600, 1, Offer::FromStart},          // just begun
        {now + 60, now + 3600, 7, Offer::None},          // not yet begun
        {now - day, now - day + 3600, 1, Offer::Replay}, // exactly at the reach
        {now - day - 1, now - 3600, 1, Offer::None},     // beyond it
        {now - 6 * day, now - 6 * day + 60, 7, Offer::Replay},
        {now - 3600, now - 60, 0, Offer::None},          // no archive
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(now - c.start);
        EXPECT_EQ(archivemark::offerOf(c.start, c.stop, now, c.days), c.offer);
    }
}

TEST(GridGeometry, DaylightSavingChange)
{
    const qint64 from = berlin(2026, 3, 29, 1, 0);
    const qint64 start = berlin(2026, 3, 29, 1, 30);
    const qint64 stop = berlin(2026, 3, 29, 3, 30);
    ASSERT_EQ(stop - start, 3600);
    const QList<Cell> cells = layRow({programme(start, stop, "A")}, from, from + 3 * 3600, 0.1, 0);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[1].width, 360);

    QStringList labels;
    for (const Mark &m : marks(from, from + 2 * 3600, 30, Berlin))
        labels << m.label;
    EXPECT_EQ(labels.join(' ').toStdString(), "01:00 01:30 03:00 03:30");

    // Back in October 03:00 becomes 02:00 again: the hour is shown twice.
    const qint64 autumn = berlin(2026, 10, 25, 1, 0);
    labels.clear();
    for (const Mark &m : marks(autumn, autumn + 3 * 3600, 30, Berlin))
        labels << m.label;
    EXPECT_EQ(labels.join(' ').toStdString(), "01:00 01:30 02:00 02:30 02:00 02:30");
}

TEST(GridGeometry, MarksAtMidnightAndOnOddZones)
{
    const qint64 from = berlin(2026, 6, 10, 23, 10);
    const QList<Mark> m = marks(from, from + 3600, 30, Berlin);
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].label, QStringLiteral("23:30"));
    EXPECT_TRUE(m[1].midnight);
    EXPECT_EQ(m[1].utc, berlin(2026, 6, 11, 0, 0));

    // India is UTC+5:30: its marks fall on its own half hours.
    const QTimeZone india("Asia/Kolkata");
    const qint64 t = QDateTime(QDate(2026, 6, 10), QTime(10, 10), india).toSecsSinceEpoch();
    const QList<Mark> k = marks(t, t + 3600, 30, india);
    ASSERT_FALSE(k.isEmpty());
    EXPECT_EQ(k[0].label, QStringLiteral("10:30"));
}

TEST(GridGeometry, RowsOnScreenAndRowsRead)
{
    struct Case
    {
        int scrollY, viewHeight, rowHeight, rows;
        Span visible, read;
    } cases[] = {
        {0, 360, 36, 10000, {0, 10}, {0, 20}},
        {36 * 5000, 360, 36, 10000, {5000, 10}, {4990, 30}},
        {36 * 9995, 360, 36, 10000, {9995, 5}, {9990, 10}},
        {0, 360, 36, 3, {0, 3}, {0, 3}},
        {0, 360, 36, 0, {0, 0}, {0, 0}},
        {0, 0, 36, 10, {0, 0}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scrollY);
        const Span v = visibleRows(c.scrollY, c.viewHeight, c.rowHeight, c.rows);
        EXPECT_EQ(v.first, c.visible.first);
        EXPECT_EQ(v.count, c.visible.count);
        const Span r = rowsToRead(v, c.rows);
        EXPECT_EQ(r.first, c.read.first);
        EXPECT_EQ(r.count, c.read.count);
    }
    EXPECT_EQ(openingStart(1800 * 100 + 1000), 1800 * 99);
}
