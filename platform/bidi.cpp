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

QString isolate(const QString &text)
{
    if (!hasRightToLeft(text))
        return text;
    return FirstStrongIsolate + text + PopDirectionalIsolate;
}

QString isolateParts(const QString &text, QChar separator)
{
    if (!hasRightToLeft(text))
        return text;
    QStringList parts = text.split(separator);
    for (QString &p : parts)
        p = FirstStrongIsolate + p + PopDirectionalIsolate;
    return LeftToRightMark + parts.join(separator);
}

} // namespace bidi
