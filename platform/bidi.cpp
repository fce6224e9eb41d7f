/*
 * Detects right-to-left letters by Unicode direction class and wraps text in first-strong
 * isolates. Embedding, override and isolate controls are removed first, so outside text cannot
 * reorder what surrounds it.
 */
#include "platform/bidi.h"

#include <QStringList>

namespace {

const QChar FirstStrongIsolate(0x2068);
const QChar PopDirectionalIsolate(0x2069);
const QChar LeftToRightMark(0x200E);

} // namespace

namespace bidi {

bool hasRightToLeft(const QString &text)
{
    // Iterates UTF-16 units, so each surrogate is classed by itself rather than by its code point.
    for (const QChar c : text) {
        // Surrogates: every right-to-left script in use sits in the BMP.
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString withoutControls(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)))
            out += c;
    }
    // When nothing was removed, the original string is returned.
    return out.size() == text.size() ? text : out;
}

QString isolate(const QString &given)
{
    const QString text = withoutControls(given);
    // Text without right-to-left letters still comes back with its controls stripped.
    if (!hasRightToLeft(text))
        return text;
    return FirstStrongIsolate + text + PopDirectionalIsolate;
}

QString isolateParts(const QString &given, QChar separator)
{
    const QString text = withoutControls(given);
    if (!hasRightToLeft(text))
        return text;
    // Empty parts are kept: "a;;b" gives three parts, each isolated, and the empty one becomes a
    // bare isolate pair.
    QStringList parts = text.split(separator);
    for (QString &p : parts)
        p = FirstStrongIsolate + p + PopDirectionalIsolate;
    return LeftToRightMark + parts.join(separator);
}

} // namespace bidi
