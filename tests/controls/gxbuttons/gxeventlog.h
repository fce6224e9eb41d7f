/*
 * Lets tests see what a gxButtons_H raised and in what order. A GxEventLog connects to each of the
 * button's event signals and turns every emission into a short text line, with an optional prefix
 * in front. Mouse moves only raise a counter. withoutHover and count then filter or tally the
 * recorded lines. PrintTo makes GoogleTest print a QStringList as a bracketed list when a check
 * fails.
 */
#pragma once

#include "controls/gxbuttons/gxbuttons.h"

#include <QObject>
#include <QStringList>
#include <ostream>

// Readable lists in test failures.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QLatin1String(", ")).toStdString() << ']';
}

// Records a button's events as short lines ("MouseDown 1", "Click", ...),
// in the order they are raised. Moves are kept apart: they come in numbers
// that depend on how the pointer travelled.
class GxEventLog
{
public:
    explicit GxEventLog(gxButtons_H *b, const QString &prefix = {})
    {
        // The prefix is captured by value and every line is appended to lines in the order the
        // signals arrive.
        auto add = [this, prefix](const QString &s) { lines << prefix + s; };
        // Each connection uses the button as its context object, so Qt drops the connection when
        // the button is destroyed.
        QObject::connect(b, &gxButtons_H::MouseDown, b,
                         [add](short button, short, float, float) { add(QStringLiteral("MouseDown %1").arg(button)); });
        QObject::connect(b, &gxButtons_H::MouseUp, b,
                         [add](short button, short, float, float) { add(QStringLiteral("MouseUp %1").arg(button)); });
        // Moves are only counted, so a test that compares lines does not depend on how many move
        // events the pointer produced.
        QObject::connect(b, &gxButtons_H::MouseMove, b, [this](short, short, float, float) { ++moves; });
        QObject::connect(b, &gxButtons_H::KeyDown, b,
                         [add](short code, short) { add(QStringLiteral("KeyDown %1").arg(code)); });
        QObject::connect(b, &gxButtons_H::KeyUp, b,
                         [add](short code, short) { add(QStringLiteral("KeyUp %1").arg(code)); });
        QObject::connect(b, &gxButtons_H::KeyPress, b,
                         [add](short ascii) { add(QStringLiteral("KeyPress %1").arg(ascii)); });
        QObject::connect(b, &gxButtons_H::MouseOnButton, b,
                         [add](bool on) { add(on ? QStringLiteral("OnButton") : QStringLiteral("OffButton")); });
        QObject::connect(b, &gxButtons_H::Click, b, [add] { add(QStringLiteral("Click")); });
        QObject::connect(b, &gxButtons_H::DoubleClick, b,
                         [add](short button) { add(QStringLiteral("DoubleClick %1").arg(button)); });
    }
    // The lines without the hover ones.
    QStringList withoutHover() const
    {
        QStringList out;
        for (const QString &l : lines)
            if (!l.endsWith(QLatin1String("OnButton")) && !l.endsWith(QLatin1String("OffButton")))
                out << l;
        return out;
    }
    // Only whole lines that match exactly are counted, prefix included: with a prefix,
    // count("Click") is 0.
    int count(const QString &line) const { return int(lines.count(line)); }

    QStringList lines;
    int moves = 0;
};
