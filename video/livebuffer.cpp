#include "video/livebuffer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

void LiveBuffer::setMinutes(int minutes)
{
    int best = Choices[0];
    for (int c : Choices) {
        if (std::abs(c - minutes) < std::abs(best - minutes))
            best = c;
    }
    m_minutes = best;
    m_bound = -1;
}

qint64 LiveBuffer::byteBound(double bytesPerSecond) const
{
    const double rate = bytesPerSecond > 0 ? bytesPerSecond : double(AssumedBytesPerSecond);
    // A tenth more: the rate of a live channel varies from scene to scene.
    const qint64 bound = qint64(rate * m_minutes * 60 * 1.1);
    return m_inMemory ? std::min(bound, MemoryBytes) : bound;
}

QList<QPair<QString, QString>> LiveBuffer::playerOptions(const QString &folder) const
{
    if (!enabled())
        return {{QStringLiteral("cache-on-disk"), QStringLiteral("no")}};
    const QString bytes = QString::number(byteBound(0));
    return {
        {QStringLiteral("cache"), QStringLiteral("yes")},
        {QStringLiteral("cache-on-disk"), QStringLiteral("yes")},
        {QStringLiteral("cache-dir"), folder},
        // Unlinked as soon as opened: a crash leaves nothing behind.
        {QStringLiteral("cache-unlink-files"), QStringLiteral("immediate")},
        // Behind and ahead of the picture: paused, the stream is read on
        // for as long as the buffer lasts.
        {QStringLiteral("demuxer-max-back-bytes"), bytes},
        {QStringLiteral("demuxer-max-bytes"), bytes},
        {QStringLiteral("cache-secs"), QString::number(m_minutes * 60)},
    };
}

LiveBuffer::Step LiveBuffer::update(const Cache &c)
{
    Step step;
    if (!enabled() || !c.valid())
        return step;
    if (!m_inMemory && c.freeDisk >= 0 && c.freeDisk < ReserveBytes) {
        // What is held stays; nothing more is kept.
        if (!m_diskFull) {
            m_diskFull = true;
            step.diskFull = true;
        }
        const qint64 bound = std::max<qint64>(c.bytes, 1024 * 1024);
        if (m_bound < 0 || bound < m_bound) {
            m_bound = bound;
            step.bound = bound;
        }
        return step;
    }
    if (m_diskFull)
        return step;
    const double span = c.end - c.start;
    if (span < 10 || c.bytes <= 0)
        return step; // too little read to know the rate
    const qint64 bound = byteBound(double(c.bytes) / span);
    // Changed only when it moves by a twentieth: the rate wanders.
    if (m_bound < 0 || std::abs(double(bound - m_bound)) > m_bound / 20.0) {
        m_bound = bound;
        step.bound = bound;
    }
    return step;
}

void LiveBuffer::reset()
{
    m_bound = -1;
    m_diskFull = false;
}

double LiveBuffer::lagOf(const Cache &c)
{
    return c.valid() ? std::clamp(c.end - c.position, 0.0, MaxLagSeconds) : 0.0;
}

double LiveBuffer::liveTarget(const Cache &c)
{
    if (!c.valid())
        return -1;
    return std::max(c.start, c.end - std::max(c.lag, 1.0));
}

double LiveBuffer::behind(const Cache &c)
{
    return c.valid() ? std::max(0.0, c.end - c.lag - c.position) : 0.0;
}

double LiveBuffer::seekTarget(const Cache &c, double seconds)
{
    if (!c.valid())
        return -1;
    return std::clamp(c.position + seconds, c.start, std::max(c.start, c.end - c.lag));
}

QString LiveBuffer::clockText(double seconds)
{
    const qint64 s = qint64(std::llround(std::max(0.0, seconds)));
    const QString ms = QStringLiteral("%1:%2")
                           .arg(s / 60 % 60, s >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
                           .arg(s % 60, 2, 10, QLatin1Char('0'));
    return s >= 3600 ? QString::number(s / 3600) + QLatin1Char(':') + ms : ms;
}

QString LiveBuffer::behindText(double seconds)
{
    return QStringLiteral("\u2212") + clockText(seconds);
}

bool LiveBuffer::readCacheState(const QByteArray &json, Cache *c)
{
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    if (o.isEmpty())
        return false;
    const QJsonArray ranges = o.value(QLatin1String("seekable-ranges")).toArray();
    double start = -1, end = -1;
    // The range the picture is in is the last one on a live channel. Only
    // a seekable range is a place a seek can land: the cache's end may lie
    // past it (data not yet cut at a key frame).
    for (const QJsonValue &r : ranges) {
        const double s = r.toObject().value(QLatin1String("start")).toDouble(-1);
        const double e = r.toObject().value(QLatin1String("end")).toDouble(-1);
        if (e >= s && s >= 0 && (start < 0 || e > end)) {
            start = s;
            end = e;
        }
    }
    const double cacheEnd = o.value(QLatin1String("cache-end")).toDouble(-1);
    if (end < 0 && cacheEnd >= 0)
        start = end = cacheEnd;
    c->start = start;
    c->end = end;
    c->bytes = qint64(o.value(QLatin1String("total-bytes")).toDouble(0));
    return end >= 0;
}
