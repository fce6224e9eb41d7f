/*
 * Builds a recording's file name from a channel title and a start time, then finds a path for it
 * that no file or link already holds. cleanTitle feeds fileName; freePath makes the result unique
 * within the folder; partPath derives the names of later parts from the first path.
 */
#include "recording/recordingfile.h"

#include <QDir>
#include <QFileInfo>

namespace recordingfile {

namespace {
constexpr int MaxTitleLength = 120;

bool refused(QChar c)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || forbidden.contains(c);
}
} // namespace

QString cleanTitle(const QString &title)
{
    QString out;
    out.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        // A valid surrogate pair is copied whole, so characters beyond the BMP survive.
        if (c.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            out += c;
            out += title[++i];
        } else if (c.isSurrogate()) {
            out += QLatin1Char(' '); // half a pair has no UTF-8 form
        } else {
            out += refused(c) ? QLatin1Char(' ') : c;
        }
    }
    // simplified turns each run of whitespace into a single space and trims both ends.
    out = out.simplified();
    while (!out.isEmpty() && (out.front() == QLatin1Char('.') || out.front() == QLatin1Char(' ')))
        out.remove(0, 1);
    // The length counts UTF-16 units. A high surrogate left at the cut would be half a pair, so it
    // is dropped.
    if (out.size() > MaxTitleLength) {
        out.truncate(MaxTitleLength);
        if (out.back().isHighSurrogate())
            out.chop(1);
    }
    // Trailing dots and spaces are trimmed after the cut, because the cut can expose new ones.
    while (!out.isEmpty() && (out.back() == QLatin1Char('.') || out.back() == QLatin1Char(' ')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("Channel") : out;
}

QString fileName(const QString &title, const QDateTime &start)
{
    return cleanTitle(title) + QLatin1Char(' ') + start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"))
           + QStringLiteral(".ts");
}

QString freePath(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name);
    const QString base = QFileInfo(name).completeBaseName();
    const QString suffix = QFileInfo(name).suffix();
    // A link whose target is gone still takes its name: writing through it
    // would fail, or land where the link points.
    const auto taken = [](const QString &p) {
        const QFileInfo info(p);
        return info.exists() || info.isSymLink();
    };
    // If "News.ts" is taken this tries "News (2).ts", then "News (3).ts", and so on, until one is
    // free.
    for (int n = 2; taken(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix));
    return path;
}

QString partPath(const QString &firstPath, int part)
{
    if (part <= 1)
        return firstPath;
    const QFileInfo info(firstPath);
    // Part 3 of /r/News.ts gives /r/News-part3.ts; a part of 1 or less gives firstPath unchanged.
    return info.dir().filePath(QStringLiteral("%1-part%2.%3").arg(info.completeBaseName()).arg(part).arg(info.suffix()));
}

} // namespace recordingfile
