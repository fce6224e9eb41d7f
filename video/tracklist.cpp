/*
 * Turns the player's JSON track list into Track values and supports a track menu. parse reads the
 * list and keeps at most MaxTracks audio and subtitle entries. ofType and label order and name one
 * type's tracks for the menu. A chosen track becomes a Choice through choiceOf, is kept as text by
 * toString, and is read back by fromString. find then matches it against a later opening's tracks,
 * whose ids may differ.
 */
#include "video/tracklist.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace tracklist {

namespace {

// Every string taken from the stream or from kept text is cut to this length before use.
constexpr int MaxTextChars = 200;
const QChar Separator(0x1f);

QString text(const QJsonObject &o, const char *key)
{
    // Cutting comes before simplified, so the whitespace collapse never runs over more than 200
    // characters; a missing key gives an empty string.
    return o.value(QLatin1String(key)).toString().left(MaxTextChars).simplified();
}

// Titles and flags that say "audio description" where the stream has no
// flag for it.
bool describesPicture(const QJsonObject &o, const QString &title)
{
    if (o.value(QLatin1String("visual-impaired")).toBool())
        return true;
    const QString t = title.toLower();
    // "AD" and "English AD" count as audio description, but "Adventure" does not, because the "ad
    // " prefix needs the space.
    return t.contains(QLatin1String("audio description")) || t.contains(QLatin1String("audiodeskription"))
           || t == QLatin1String("ad") || t.startsWith(QLatin1String("ad ")) || t.endsWith(QLatin1String(" ad"))
           || t.contains(QLatin1String("(ad)"));
}

QString languageName(const QString &code)
{
    if (code.isEmpty())
        return QCoreApplication::translate("tracklist", "Unknown language");
    const QLocale::Language l = QLocale::codeToLanguage(code, QLocale::AnyLanguageCode);
    // A code QLocale does not know is shown as it stands, so "xx" labels the track "xx".
    if (l == QLocale::AnyLanguage || l == QLocale::C)
        return code;
    return QLocale::languageToString(l);
}

QString channelsText(int n)
{
    switch (n) {
    case 1: return QStringLiteral("mono");
    case 2: return QStringLiteral("stereo");
    case 6: return QStringLiteral("5.1");
    case 8: return QStringLiteral("7.1");
    // Other counts read as "4 channels"; zero or negative gives empty, and label then leaves the
    // channel part out.
    default: return n > 0 ? QCoreApplication::translate("tracklist", "%n channels", nullptr, n) : QString();
    }
}

} // namespace

QString Choice::toString() const
{
    if (off)
        return QStringLiteral("off");
    // An unset place is written as "-1", which fromString maps back to -1 through its range check.
    return QStringList{lang, title, codec, QString::number(channels), QString::number(place)}.join(Separator);
}

Choice Choice::fromString(const QString &t)
{
    Choice c;
    if (t == QLatin1String("off")) {
        c.off = true;
        return c;
    }
    const QStringList parts = t.split(Separator);
    // A single field (for example empty text) leaves the choice empty, so find returns -1 for it.
    if (parts.size() < 2)
        return c;
    c.lang = parts.at(0).left(MaxTextChars);
    c.title = parts.at(1).left(MaxTextChars);
    // The older two-field form leaves codec empty, channels 0 and place -1.
    if (parts.size() >= 5) {
        c.codec = parts.at(2).left(MaxTextChars);
        c.channels = std::clamp(parts.at(3).toInt(), 0, 64);
        bool ok = false;
        const int place = parts.at(4).toInt(&ok);
        c.place = ok && place >= 0 && place < MaxTracks ? place : -1;
    }
    return c;
}

QList<Track> parse(const QByteArray &json)
{
    QList<Track> out;
    const QJsonArray list = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &v : list) {
        // Only kept tracks count towards the cap; skipped entries do not.
        if (out.size() >= MaxTracks)
            break;
        const QJsonObject o = v.toObject();
        Track t;
        t.type = text(o, "type");
        t.id = o.value(QLatin1String("id")).toInt(0);
        if (t.id <= 0 || (t.type != u"audio" && t.type != u"sub"))
            continue;
        t.lang = text(o, "lang");
        t.title = text(o, "title");
        t.codec = text(o, "codec");
        t.channels = std::clamp(o.value(QLatin1String("demux-channel-count")).toInt(0), 0, 64);
        t.isDefault = o.value(QLatin1String("default")).toBool();
        t.forced = o.value(QLatin1String("forced")).toBool();
        t.selected = o.value(QLatin1String("selected")).toBool();
        // Only audio tracks can be marked as audio description; subtitle titles with "AD" are not.
        t.audioDescription = t.type == u"audio" && describesPicture(o, t.title);
        t.hearingImpaired = o.value(QLatin1String("hearing-impaired")).toBool();
        out.append(std::move(t));
    }
    return out;
}

QList<Track> ofType(const QList<Track> &tracks, const QString &type)
{
    QList<Track> out;
    for (const Track &t : tracks) {
        if (t.type == type)
            out.append(t);
    }
    // A stable sort keeps the stream's order within each group and only moves audio-description
    // tracks behind the rest.
    std::stable_sort(out.begin(), out.end(),
                     [](const Track &a, const Track &b) { return !a.audioDescription && b.audioDescription; });
    return out;
}

QString label(const Track &t)
{
    QStringList parts{languageName(t.lang)};
    // A title that merely repeats the language name is dropped, e.g. lang "en" and title
    // "english".
    if (!t.title.isEmpty() && t.title.compare(parts.first(), Qt::CaseInsensitive) != 0)
        parts << t.title;
    QString format = t.codec.toUpper();
    const QString channels = channelsText(t.channels);
    if (!channels.isEmpty())
        format += (format.isEmpty() ? QString() : QStringLiteral(" ")) + channels;
    if (!format.isEmpty())
        parts << format;
    if (t.audioDescription)
        parts << QCoreApplication::translate("tracklist", "audio description");
    if (t.hearingImpaired)
        parts << QCoreApplication::translate("tracklist", "for the hard of hearing");
    if (t.forced)
        parts << QCoreApplication::translate("tracklist", "forced");
    if (t.isDefault)
        parts << QCoreApplication::translate("tracklist", "default");
    return parts.join(QStringLiteral(" · "));
}

int find(const QList<Track> &tracks, const Choice &c)
{
    // VideoSurface::selectTrack turns 0 into "no", which switches the type off.
    if (c.off)
        return 0;
    if (c.isEmpty())
        return -1;
    // The same language and title; among several such, the same codec and
    // channels, then the same place among them; else the same language alone.
    QList<Track> same;
    for (const Track &t : tracks) {
        if (t.lang == c.lang && t.title == c.title)
            same << t;
    }
    if (same.size() == 1)
        return same.first().id;
    if (!same.isEmpty()) {
        // Example: two unlabelled English tracks, aac stereo then ac3 5.1, with a kept place of 1
        // for ac3/6. same[1] matches and gives its id; if the order changed, the loop below finds
        // the ac3/6 track instead.
        if (c.place >= 0 && c.place < same.size() && same.at(c.place).codec == c.codec
            && same.at(c.place).channels == c.channels)
            return same.at(c.place).id;
        for (const Track &t : same) {
            if (!c.codec.isEmpty() && t.codec == c.codec && t.channels == c.channels)
                return t.id;
        }
        return c.place >= 0 && c.place < same.size() ? same.at(c.place).id : same.first().id;
    }
    // The first track of that language wins, skipping audio description so that it is never picked
    // by language alone.
    for (const Track &t : tracks) {
        if (!c.lang.isEmpty() && t.lang == c.lang && !t.audioDescription)
            return t.id;
    }
    return -1;
}

Choice choiceOf(const QList<Track> &tracks, const Track &t)
{
    Choice c;
    c.lang = t.lang;
    c.title = t.title;
    c.codec = t.codec;
    c.channels = t.channels;
    int place = 0;
    for (const Track &other : tracks) {
        // place counts in the order of the given list, so choiceOf and find must receive the same
        // ordering. If the track is not in the list, place stays -1.
        if (other.type != t.type || other.lang != t.lang || other.title != t.title)
            continue;
        if (other.id == t.id) {
            c.place = place;
            break;
        }
        ++place;
    }
    return c;
}

} // namespace tracklist
