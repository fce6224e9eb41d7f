#pragma once

#include <QChar>
#include <QString>

// Outside names may be written right to left (Arabic, Hebrew, Persian)
// beside a left-to-right country, time or label. Drawn as one paragraph, the
// first strong letter turns the whole line around ("Arabic;(720p) ..."), so
// each part is wrapped in a first-strong isolate: it keeps its own
// direction and the parts stay in their written order, left to right.
// Text without right-to-left letters is returned unchanged.
namespace bidi {

bool hasRightToLeft(const QString &text);
// Without the embedding, override and isolate controls (U+202A-U+202E,
// U+2066-U+2069) outside text may bring: an override would draw a name
// reversed, or reorder what follows it. isolate() and isolateParts() take
// them out first.
QString withoutControls(const QString &text);
// One part: U+2068 text U+2069.
QString isolate(const QString &text);
// Each part between separators isolated, the separators left between them;
// a left-to-right mark first so the line itself reads left to right.
QString isolateParts(const QString &text, QChar separator);

} // namespace bidi
