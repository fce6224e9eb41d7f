#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTimeZone>
#include <zlib.h>

namespace guidefixtures {

inline QString fixture(const QString &name)
{
    return QStringLiteral(VISTREL_SOURCE_DIR "/tests/guide/fixtures/") + name;
}

inline QByteArray readFixture(const QString &name)
{
    QFile f(fixture(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline qint64 utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

// The tests' now: the fixtures' programmes are laid out around it.
inline qint64 fixtureNow()
{
    return utc(2026, 12, 13, 12, 30);
}

// A gzip member of bytes, made in pieces so that inputs far larger than the
// result need not exist whole: repeat times the filler between head and tail.
inline QByteArray gzip(const QByteArray &head, const QByteArray &filler = {}, qint64 repeat = 0,
                       const QByteArray &tail = {})
{
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    auto feed = [&](const QByteArray &in, int flush) {
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        s.avail_in = uInt(in.size());
        do {
            s.next_out = reinterpret_cast<Bytef *>(buffer.data());
            s.avail_out = uInt(buffer.size());
            deflate(&s, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(s.avail_out));
        } while (s.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    for (qint64 i = 0; i < repeat; ++i)
        feed(filler, Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&s);
    return out;
}

} // namespace guidefixtures
