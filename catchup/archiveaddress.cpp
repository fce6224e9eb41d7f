#include "catchup/archiveaddress.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace archiveaddress {

Kind kindOf(const QString &name)
{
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

// {name}, {name:arg} and ${name}.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\$\{([a-z]+)\}|\{([A-Za-z-]+)(?::([^{}]*))?\})"));
    return placeholder;
}


QString dateParts(const QString &format, qint64 t, const Times &times)
{
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(t + qint64(std::llround(times.correctionHours * 3600)), times.zone);
    QString out;
    for (const QChar c : format) {
        switch (c.unicode()) {
        case 'Y': out += QString::number(local.date().year()); break;
        case 'm': out += QStringLiteral("%1").arg(local.date().month(), 2, 10, QLatin1Char('0')); break;
        case 'd': out += QStringLiteral("%1").arg(local.date().day(), 2, 10, QLatin1Char('0')); break;
        case 'H': out += QStringLiteral("%1").arg(local.time().hour(), 2, 10, QLatin1Char('0')); break;
        case 'M': out += QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0')); break;
        case 'S': out += QStringLiteral("%1").arg(local.time().second(), 2, 10, QLatin1Char('0')); break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

QString expand(const QString &pattern, const Programme &p, const Times &times, QString *problem)
{
    const qint64 now = times.now;
    const qint64 stop = p.stop > p.start ? p.stop : p.start + 3600;
    const qint64 duration = durationOf(p, now);
    const qint64 offset = std::max<qint64>(0, now - p.start);
    const QRegularExpression &placeholder = placeholderPattern();
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(pattern).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const bool dollar = m.capturedLength(1) > 0;
        const QString name = dollar ? m.captured(1) : m.captured(2);
        const QString arg = m.captured(3);
        const bool hasArg = m.capturedStart(3) >= 0;
        QString value;
        bool known = true;
        auto divided = [&](qint64 n) {
            bool ok = false;
            const qint64 by = arg.toLongLong(&ok);
            if (!ok || by <= 0) {
                if (problem && problem->isEmpty())
                    *problem = QStringLiteral("bad divisor in %1").arg(m.captured(0));
                return m.captured(0);
            }
            return QString::number(std::max<qint64>(0, n) / by);
        };
        if (dollar) {
            if (name == QLatin1String("start"))
                value = QString::number(p.start);
            else if (name == QLatin1String("end"))
                value = QString::number(stop);
            else if (name == QLatin1String("now") || name == QLatin1String("timestamp"))
                value = QString::number(now);
            else if (name == QLatin1String("duration"))
                value = QString::number(duration);
            else
                known = false;
        } else if (hasArg && (name == QLatin1String("duration") || name == QLatin1String("offset"))) {
            value = divided(name == QLatin1String("duration") ? duration : offset);
        } else if (hasArg && (name == QLatin1String("utc") || name == QLatin1String("utcend") || name == QLatin1String("lutc"))) {
            value = dateParts(arg, name == QLatin1String("utc") ? p.start : name == QLatin1String("utcend") ? stop : now, times);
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
            value = dateParts(name, p.start, times);
        } else {
            known = false;
        }
        out += known ? value : m.captured(0);
    }
    out += QStringView(pattern).mid(last);
    return out;
}

QString build(Kind kind, const QString &streamAddress, const QString &source, const Programme &p, const Times &times,
              QString *problem)
{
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
        pattern = source.isEmpty() ? stream : source;
        break;
    case Kind::Append:
        pattern = stream + source;
        break;
    case Kind::Shift:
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
        const QString ext = m.capturedLength(5) > 0 ? m.captured(5) : QStringLiteral(".ts");
        pattern = m.captured(1) + QStringLiteral("/timeshift/") + m.captured(2) + QLatin1Char('/') + m.captured(3)
                  + QStringLiteral("/{duration:60}/{Y}-{m}-{d}:{H}-{M}/") + m.captured(4) + ext;
        break;
    }
    }
    return expand(pattern, p, times, problem) + options;
}

qint64 durationOf(const Programme &p, qint64 now)
{
    const qint64 stop = p.stop > p.start ? p.stop : p.start + 3600;
    return std::max<qint64>(0, std::min(stop, std::max(now, p.start)) - p.start);
}

int startPrecision(Kind kind, const QString &source)
{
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
    auto take = [&finest](int seconds) {
        if (seconds > 0 && (finest == 0 || seconds < finest))
            finest = seconds;
    };
    auto it = placeholder.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.capturedLength(1) > 0 ? m.captured(1) : m.captured(2);
        const QString arg = m.captured(3);
        if (m.capturedLength(1) > 0) {
            if (name == QLatin1String("start"))
                take(1);
        } else if (name == QLatin1String("offset")) {
            take(arg.isEmpty() ? 1 : int(std::clamp<qint64>(arg.toLongLong(), 0, 86400)));
        } else if (name == QLatin1String("utc")) {
            const QString f = m.capturedStart(3) >= 0 ? arg : QStringLiteral("S");
            take(f.contains(QLatin1Char('S')) ? 1 : f.contains(QLatin1Char('M')) ? 60 : f.contains(QLatin1Char('H')) ? 3600 : 0);
        } else if (name == QLatin1String("S")) {
            take(1);
        } else if (name == QLatin1String("M")) {
            take(60);
        } else if (name == QLatin1String("H")) {
            take(3600);
        }
    }
    return finest;
}

} // namespace archiveaddress
