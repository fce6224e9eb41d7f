/*
 * Turns a channel's catch-up declaration and a programme's times into one archive address. kindOf
 * maps a declared name to a Kind. build splits off the request options, picks or rewrites a
 * pattern for that kind, and fills it through expand. It then compares origins to decide whether
 * the options may travel with the result. expand finds placeholders with one shared regular
 * expression and fills them from the programme's start, its stop (an hour after start when
 * unknown), the current time, and the times' zone and correction, with formatTime writing the
 * dates. startPrecision reads the same placeholders to tell how finely a start can be named.
 */
#include "catchup/archiveaddress.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace archiveaddress {

Kind kindOf(const QString &name)
{
    // Surrounding spaces and case are dropped first, so " Flussonic-HLS " gives Kind::Flussonic;
    // every name not listed below gives Kind::None, which build refuses.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("default"))
        return Kind::Default;
    if (n == QLatin1String("append"))
        return Kind::Append;
    if (n == QLatin1String("shift") || n == QLatin1String("timeshift"))
        return Kind::Shift;
    if (n == QLatin1String("flussonic") || n == QLatin1String("flussonic-hls") || n == QLatin1String("flussonic-ts")
        || n == QLatin1String("fs"))
        return Kind::Flussonic;
    if (n == QLatin1String("xc"))
        return Kind::Xc;
    if (n == QLatin1String("vod"))
        return Kind::Vod;
    return Kind::None;
}

namespace {

// ${(b)FORMAT|ZONE}, ${name} and ${name:FORMAT}, {name} and {name:arg}.
const QRegularExpression &placeholderPattern()
{
    // The alternatives are tried in order: an edge letter in parentheses with a format and an
    // optional zone after a bar; a lower-case name after a dollar with an optional format; a name
    // of letters and hyphens in braces with an optional argument. Exactly one of the groups edge,
    // dollar or name is set in a match, which is how expand and startPrecision tell the forms
    // apart.
    static const QRegularExpression placeholder(QStringLiteral(
        R"(\$\{\((?<edge>[a-z])\)(?<edgeFormat>[^{}|]*)(?:\|(?<zone>[^{}]*))?\})"
        R"(|\$\{(?<dollar>[a-z]+)(?::(?<dollarFormat>[^{}]*))?\})"
        R"(|\{(?<name>[A-Za-z-]+)(?::(?<arg>[^{}]*))?\})"));
    return placeholder;
}

// What is left of a placeholder in the text between the ones read.
const QRegularExpression &leftoverPattern()
{
    // Matches a bare "${" or a brace pair whose content starts with a letter or "(", so "${
    // start}", which the main pattern rejects, is still noticed, while ordinary braces such as
    // "{}" or "{1}" are not.
    static const QRegularExpression leftover(QStringLiteral(R"(\$\{|\{[A-Za-z(][^{}]*\})"));
    return leftover;
}

QString twoDigits(int n)
{
    // Zero-padded to width 2: 7 gives "07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A time in a format as sources write it. Doubled letters read as date
// patterns do (yyyy MM dd HH mm ss), single ones as the archive's own
// letters (Y m d H M S), and strftime's %Y %m %d %H %M %S as well; any
// other character is text.
// *finest: the smallest unit it names, in seconds (0: none finer than a day).
QString formatTime(const QString &format, const QDateTime &local, int *finest = nullptr)
{
    // The smallest unit named so far, in seconds; it stays 0 until an hour, minute or second is
    // written, since year, month and day name nothing finer than a day.
    int unit = 0;
    auto names = [&unit](int seconds) {
        if (unit == 0 || seconds < unit)
            unit = seconds;
    };
    QString out;
    const QDate date = local.date();
    const QTime time = local.time();
    for (qsizetype i = 0; i < format.size();) {
        QChar c = format.at(i);
        // strftime's %Y ... %S read as the archive's single letters.
        const bool percent =
            c == QLatin1Char('%') && i + 1 < format.size() && QStringLiteral("YmdHMS").contains(format.at(i + 1));
        // The percent sign is skipped and its letter is read alone with a run of 1, so "%Y%m%d"
        // gives the same as "Ymd".
        if (percent)
            c = format.at(++i);
        qsizetype run = 1;
        // Without a percent sign, equal letters are taken together, so "yyyy" is one run of 4 and
        // "HHmm" two runs of 2; each branch below decides on the letter and its run length.
        while (!percent && i + run < format.size() && format.at(i + run) == c)
            ++run;
        // Non-ASCII characters become 0, match no branch and are copied as text.
        const char l = char(c.unicode() < 128 ? c.unicode() : 0);
        QString part;
        // Case decides month against minute: "MM" and "m" are months, "mm" and "M" minutes. Traced
        // for "yyyy-MM-dd HH:mm" at 2024-03-05 09:07, the runs give 2024, -, 03, -, 05, space, 09,
        // :, 07, and finest ends as 60. Runs no branch accepts, such as "yyy" or a single "s", are
        // copied unchanged.
        if ((l == 'y' || l == 'Y') && (run == 4 || run == 1))
            part = QString::number(date.year());
        else if ((l == 'y' || l == 'Y') && run == 2)
            part = twoDigits(date.year() % 100);
        else if ((l == 'M' && run == 2) || (l == 'm' && run == 1))
            part = twoDigits(date.month());
        else if (l == 'd' && run <= 2)
            part = twoDigits(date.day());
        else if (l == 'H' && run <= 2)
            part = twoDigits(time.hour()), names(3600);
        else if ((l == 'm' && run == 2) || (l == 'M' && run == 1))
            part = twoDigits(time.minute()), names(60);
        else if ((l == 's' && run == 2) || (l == 'S' && run <= 2))
            part = twoDigits(time.second()), names(1);
        else
            part = format.mid(i, run);
        out += part;
        i += run;
    }
    if (finest)
        *finest = unit;
    return out;
}

// "UTC", "GMT", "Z", "+03:00", "+0300", "-5" or a zone's name; invalid when
// none of these.
QTimeZone zoneNamed(const QString &text)
{
    const QString z = text.trimmed();
    if (z.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0 || z.compare(QLatin1String("GMT"), Qt::CaseInsensitive) == 0
        || z == QLatin1String("Z"))
        return QTimeZone::utc();
    // An optional UTC or GMT prefix, a sign, one or two hour digits and optional minutes with or
    // without a colon: "+0300" and "UTC+03:00" both give 10800 seconds east, and "-5" gives
    // -18000.
    static const QRegularExpression offset(QStringLiteral(R"(^(?:UTC|GMT)?([+-])(\d{1,2})(?::?(\d{2}))?$)"));
    if (const QRegularExpressionMatch m = offset.match(z); m.hasMatch()) {
        const int hours = m.captured(2).toInt();
        const int minutes = m.captured(3).toInt();
        // Past 14 hours or 59 minutes, the default, invalid zone is returned, which expand treats
        // as a placeholder it cannot fill.
        if (hours > 14 || minutes > 59)
            return {};
        return QTimeZone((m.captured(1) == QLatin1String("-") ? -1 : 1) * (hours * 3600 + minutes * 60));
    }
    // Anything else is read as a zone identifier; QTimeZone is invalid for names it does not know,
    // with the same result.
    return QTimeZone(z.toLatin1());
}

QDateTime localTime(qint64 t, const QTimeZone &zone, const Times &times)
{
    // The correction moves the instant before it is read in the zone, rounded to whole seconds:
    // 1.5 hours adds 5400 seconds, and -0.25 subtracts 900.
    return QDateTime::fromSecsSinceEpoch(t + qint64(std::llround(times.correctionHours * 3600)), zone);
}

} // namespace

QString expand(const QString &pattern, const Programme &p, const Times &times, QString *problem)
{
    const qint64 now = times.now;
    // An unknown or non-positive stop stands for one hour after start, the same rule durationOf
    // applies, so {utcend} and {duration} agree.
    const qint64 stop = p.stop > p.start ? p.stop : p.start + 3600;
    const qint64 duration = durationOf(p, now);
    // How far now is past the start, never negative: a programme that starts in the future gives
    // 0.
    const qint64 offset = std::max<qint64>(0, now - p.start);
    // Only the first problem is kept, so *problem names the earliest failure met while walking the
    // pattern, even when several occur.
    auto complain = [problem](const QString &what) {
        if (problem && problem->isEmpty())
            *problem = what;
    };
    // Text between placeholders is copied as it is; it raises a problem only when leftoverPattern
    // finds something placeholder-like that the main pattern did not accept, quoting up to 40
    // characters from there.
    auto literal = [&](QStringView text) {
        if (const QRegularExpressionMatch left = leftoverPattern().match(text); left.hasMatch())
            complain(QStringLiteral("cannot fill %1").arg(text.mid(left.capturedStart()).left(40)));
        return text;
    };
    QString out;
    qsizetype last = 0;
    auto it = placeholderPattern().globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += literal(QStringView(pattern).mid(last, m.capturedStart() - last));
        last = m.capturedEnd();
        QString value;
        bool known = true;
        if (m.capturedStart(u"edge") >= 0) {
            // ${(b)yyyyMMddHHmmss|UTC}: begin, end or now in a date pattern,
            // in the zone named after the bar (else the archive's).
            const QChar edge = m.captured(u"edge").at(0);
            // b is the programme's start, e its stop and n now; any other letter is rejected on
            // the next test and leaves the placeholder unfilled.
            const qint64 t = edge == QLatin1Char('b') ? p.start : edge == QLatin1Char('e') ? stop : now;
            QTimeZone zone = times.zone;
            if (m.capturedStart(u"zone") >= 0)
                zone = zoneNamed(m.captured(u"zone"));
            // A zone after the bar replaces the archive's zone; an invalid zone or an empty format
            // leaves the placeholder as text, so "${(b)HHmm|UTC+15}" is kept and reported.
            known = QStringLiteral("ben").contains(edge) && zone.isValid() && !m.captured(u"edgeFormat").isEmpty();
            if (known)
                value = formatTime(m.captured(u"edgeFormat"), localTime(t, zone, times));
        } else if (m.capturedStart(u"dollar") >= 0) {
            const QString name = m.captured(u"dollar");
            const bool start = name == QLatin1String("start");
            const bool end = name == QLatin1String("end");
            const bool current = name == QLatin1String("now") || name == QLatin1String("timestamp");
            // With a format, only start, end, now and timestamp are accepted; ${duration:...} and
            // ${offset:...} stay unfilled.
            if (m.capturedStart(u"dollarFormat") >= 0) {
                // ${start:FORMAT}: the time in the archive's zone.
                known = (start || end || current) && !m.captured(u"dollarFormat").isEmpty();
                if (known)
                    value = formatTime(m.captured(u"dollarFormat"), localTime(start ? p.start : end ? stop : now, times.zone, times));
            } else if (start) {
                value = QString::number(p.start);
            } else if (end) {
                value = QString::number(stop);
            } else if (current) {
                value = QString::number(now);
            } else if (name == QLatin1String("duration")) {
                value = QString::number(duration);
            } else if (name == QLatin1String("offset")) {
                value = QString::number(offset);
            } else {
                known = false;
            }
        } else {
            const QString name = m.captured(u"name");
            const QString arg = m.captured(u"arg");
            const bool hasArg = m.capturedStart(u"arg") >= 0;
            // {duration:N} and {offset:N} divide by N, rounding down: a duration of 1830 seconds
            // with {duration:60} gives 30. N must parse and be above 0; otherwise the divisor
            // problem is recorded first and the text is kept.
            if (hasArg && (name == QLatin1String("duration") || name == QLatin1String("offset"))) {
                bool ok = false;
                const qint64 by = arg.toLongLong(&ok);
                if (ok && by > 0)
                    value = QString::number(std::max<qint64>(0, name == QLatin1String("duration") ? duration : offset) / by);
                else
                    complain(QStringLiteral("bad divisor in %1").arg(m.captured(0)));
                known = ok && by > 0;
            } else if (hasArg && (name == QLatin1String("utc") || name == QLatin1String("utcend") || name == QLatin1String("lutc"))) {
                value = formatTime(arg, localTime(name == QLatin1String("utc") ? p.start : name == QLatin1String("utcend") ? stop : now,
                                                  times.zone, times));
            } else if (hasArg) {
                known = false;
            } else if (name == QLatin1String("utc")) {
                value = QString::number(p.start);
            } else if (name == QLatin1String("utcend")) {
                value = QString::number(stop);
            } else if (name == QLatin1String("lutc")) {
                value = QString::number(now);
            } else if (name == QLatin1String("duration")) {
                value = QString::number(duration);
            } else if (name == QLatin1String("offset")) {
                value = QString::number(offset);
            } else if (name == QLatin1String("catchup-id")) {
                value = p.catchupId;
            } else if (name.size() == 1 && QStringLiteral("YmdHMS").contains(name)) {
                value = formatTime(name, localTime(p.start, times.zone, times));
            } else {
                known = false;
            }
        }
        if (!known)
            complain(QStringLiteral("cannot fill %1").arg(m.captured(0).left(40)));
        // Unfilled placeholders are copied as written, so the caller gets both the text and the
        // problem.
        out += known ? value : m.captured(0);
    }
    // The text after the last placeholder is checked the same way.
    out += literal(QStringView(pattern).mid(last));
    return out;
}

QString originOf(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // An address QUrl cannot parse, or one without a host, gives an empty origin.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

namespace {

// The origin a pattern writes out itself, before any placeholder is
// filled: none when a placeholder stands in its scheme or host.
QString literalOriginOf(const QString &pattern)
{
    const qsizetype scheme = pattern.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return {};
    // The scheme and host run from the start to the first slash, question mark or hash after
    // "://", or to the end.
    qsizetype end = scheme + 3;
    while (end < pattern.size() && !QStringLiteral("/?#").contains(pattern[end]))
        ++end;
    const QString head = pattern.left(end);
    if (head.contains(QLatin1Char('{')) || head.contains(QLatin1Char('$')))
        return {};
    return originOf(head);
}

} // namespace

QString build(Kind kind, const QString &streamAddress, const QString &source, const Programme &p, const Times &times,
              QString *problem, bool *foreign)
{
    // *foreign is reset first, so every early return leaves it false; it becomes true only on the
    // path where the guide supplied the host.
    if (foreign)
        *foreign = false;
    // A zone is at most 14 hours from UTC; a correction past a day is junk,
    // and a request built from it would ask for another programme.
    if (!(std::abs(times.correctionHours) <= 24)) {
        // The test is written negated so that a NaN correction, which compares false, is refused
        // as well.
        if (problem)
            *problem = QStringLiteral("catchup-correction out of range");
        return {};
    }
    // Request options ("|User-Agent=...") stay at the end.
    const qsizetype bar = streamAddress.indexOf(QLatin1Char('|'));
    const QString stream = bar < 0 ? streamAddress : streamAddress.left(bar);
    const QString options = bar < 0 ? QString() : streamAddress.mid(bar);
    QString pattern;
    switch (kind) {
    case Kind::None:
        if (problem)
            *problem = QStringLiteral("no archive declared");
        return {};
    case Kind::Default:
        // An empty source makes the live stream's address the pattern.
        pattern = source.isEmpty() ? stream : source;
        break;
    case Kind::Append:
        pattern = stream + source;
        break;
    case Kind::Shift:
        // The stream's own query is kept: "?" starts a query, and "&" extends one already there.
        pattern = stream + (stream.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
                  + QStringLiteral("utc={utc}&lutc={lutc}");
        break;
    case Kind::Vod:
        pattern = source;
        break;
    case Kind::Flussonic: {
        static const QRegularExpression file(QStringLiteral(R"(^(.*/)(mpegts|index\.m3u8|mono\.m3u8)(\?.*)?$)"));
        const QRegularExpressionMatch m = file.match(stream);
        if (!m.hasMatch()) {
            if (problem)
                *problem = QStringLiteral("not a flussonic stream address");
            return {};
        }
        const QString name = m.captured(2);
        const QString rewritten = name == QLatin1String("mpegts")       ? QStringLiteral("timeshift_abs-{utc}.ts")
                                  : name == QLatin1String("index.m3u8") ? QStringLiteral("timeshift_rel-{offset:1}.m3u8")
                                                                        : QStringLiteral("mono-timeshift_rel-{offset:1}.m3u8");
        pattern = m.captured(1) + rewritten + m.captured(3);
        break;
    }
    case Kind::Xc: {
        static const QRegularExpression xc(QStringLiteral(R"(^(https?://[^/]+)/(?:live/)?([^/]+)/([^/]+)/([^/?.]+)(\.[A-Za-z0-9]+)?$)"));
        const QRegularExpressionMatch m = xc.match(stream);
        if (!m.hasMatch()) {
            if (problem)
                *problem = QStringLiteral("not an account's stream address");
            return {};
        }
        // Panels serve their archive as MPEG-TS whatever the live stream's
        // form, and refuse an HLS suffix on it.
        pattern = m.captured(1) + QStringLiteral("/timeshift/") + m.captured(2) + QLatin1Char('/') + m.captured(3)
                  + QStringLiteral("/{duration:60}/{Y}-{m}-{d}:{H}-{M}/") + m.captured(4) + QStringLiteral(".ts");
        break;
    }
    }
    // A request with a placeholder in it would only be refused, or worse
    // read as something else: no address at all.
    QString unfilled;
    const QString address = expand(pattern, p, times, &unfilled);
    if (!unfilled.isEmpty()) {
        if (problem)
            *problem = unfilled;
        return {};
    }
    // The options stay only when the built origin is the stream's, or the one the source writes
    // out literally; a host that expansion supplied, such as one inside {catchup-id}, matches
    // neither.
    const QString origin = originOf(address);
    const QString streamOrigin = originOf(stream);
    const QString sourceOrigin = literalOriginOf(source);
    if (origin == streamOrigin || (!sourceOrigin.isEmpty() && origin == sourceOrigin))
        return address + options;
    if (foreign)
        *foreign = true;
    // From here the host came out of expansion; it is accepted only when the programme's guide was
    // fetched from the stream's or the source's origin, and an unknown guide is refused.
    const QString guideOrigin = originOf(p.guideAddress);
    if (guideOrigin.isEmpty() || (guideOrigin != streamOrigin && guideOrigin != sourceOrigin)) {
        if (problem)
            *problem = QStringLiteral("the guide names an archive on another host");
        return {};
    }
    return address;
}

qint64 durationOf(const Programme &p, qint64 now)
{
    const qint64 stop = p.stop > p.start ? p.stop : p.start + 3600;
    // Now is first raised to the start and then capped at the stop: start 1000, stop 4600 and now
    // 2000 give 1000; now 9000 gives 3600; now 500 gives 0.
    return std::max<qint64>(0, std::min(stop, std::max(now, p.start)) - p.start);
}

int startPrecision(Kind kind, const QString &source)
{
    // Kinds whose address build fixes answer directly: shift and flussonic name epoch seconds or
    // offsets in seconds, and xc names minutes.
    switch (kind) {
    case Kind::None:
        return 0;
    case Kind::Shift:
    case Kind::Flussonic:
        return 1;
    case Kind::Xc:
        return 60;
    case Kind::Default:
    case Kind::Append:
    case Kind::Vod:
        break;
    }
    // The finest start the source's placeholders give.
    const QRegularExpression &placeholder = placeholderPattern();
    int finest = 0;
    // Keeps the smallest positive unit; 0, a placeholder naming nothing finer than a day, is
    // ignored.
    auto take = [&finest](int seconds) {
        if (seconds > 0 && (finest == 0 || seconds < finest))
            finest = seconds;
    };
    auto it = placeholder.globalMatch(source);
    // A format's unit is found by formatting any instant, here epoch 0 in UTC, and reading the
    // finest part it wrote.
    auto ofFormat = [](const QString &f) {
        int unit = 0;
        formatTime(f, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), &unit);
        return unit;
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only placeholders that say where the programme starts count: the b edge, ${start},
        // {utc}, {offset} and the single letters S, M and H; end and now say nothing of the start.
        if (m.capturedStart(u"edge") >= 0) {
            if (m.captured(u"edge") == QLatin1String("b"))
                take(ofFormat(m.captured(u"edgeFormat")));
            continue;
        }
        if (m.capturedStart(u"dollar") >= 0) {
            if (m.captured(u"dollar") == QLatin1String("start"))
                take(m.capturedStart(u"dollarFormat") >= 0 ? ofFormat(m.captured(u"dollarFormat")) : 1);
            continue;
        }
        const QString name = m.captured(u"name");
        const QString arg = m.captured(u"arg");
        if (name == QLatin1String("offset")) {
            // {offset} counts seconds, and {offset:N} counts units of N seconds, at most a day; an
            // argument of 0 or one that is not a number gives 0 and is ignored.
            take(arg.isEmpty() ? 1 : int(std::clamp<qint64>(arg.toLongLong(), 0, 86400)));
        } else if (name == QLatin1String("utc")) {
            take(m.capturedStart(u"arg") >= 0 ? ofFormat(arg) : 1);
        } else if (name == QLatin1String("S")) {
            take(1);
        } else if (name == QLatin1String("M")) {
            take(60);
        } else if (name == QLatin1String("H")) {
            take(3600);
        }
    }
    // 0 when the source names no start at all, or only its date, as a vod source with just
    // {catchup-id} does.
    return finest;
}

} // namespace archiveaddress
