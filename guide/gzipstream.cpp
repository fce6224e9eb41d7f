/*
 * Works out from the first two bytes fed whether the guide is gzip, then either hands the input to
 * the sink unchanged or inflates it through zlib in pieces of at most OutputChunkBytes. addData
 * collects the header, pass routes bytes by mode, inflateSome drives zlib, and emitOut counts and
 * checks every output piece before it reaches the sink. Any failure sets the Failed mode, after
 * which addData and finish return false at once. finish has to be called after the last chunk: it
 * flushes a lone sniffed byte or reports a gzip member cut short.
 */
#include "guide/gzipstream.h"

#include <zlib.h>

// inflateEnd runs only when inflateInit2 succeeded, because initialised is set right after that
// call.
struct GzipStream::Zlib
{
    z_stream s{};
    bool initialised = false;
    ~Zlib()
    {
        if (initialised)
            inflateEnd(&s);
    }
};

GzipStream::GzipStream(Sink sink, qint64 maxCompressed, qint64 maxDocument)
    : m_sink(std::move(sink))
    , m_maxCompressed(maxCompressed)
    , m_maxDocument(maxDocument)
{
}

GzipStream::~GzipStream() = default;

bool GzipStream::fail(const QString &why)
{
    m_mode = Mode::Failed;
    m_error = why;
    return false;
}

bool GzipStream::emitOut(const char *data, qsizetype size)
{
    if (size == 0)
        return true;
    m_out += size;
    if (m_out > m_maxDocument)
        return fail(m_mode == Mode::Gzip
                        ? QStringLiteral("the guide inflates to more than %1 MB").arg(m_maxDocument / (1024 * 1024))
                        : QStringLiteral("the guide is larger than %1 MB").arg(m_maxDocument / (1024 * 1024)));
    // With 64 MB out, 1 MB in passes (limit 100 MB) and 0.5 MB in fails (limit 50 MB); plain input
    // is never ratio-checked.
    if (m_mode == Mode::Gzip && m_out > RatioCheckedAfterBytes && m_out > m_in * MaxInflateRatio)
        return fail(QStringLiteral("the guide inflates more than %1 times its size").arg(MaxInflateRatio));
    // A sink refusal sets Failed without a message, so error() stays empty.
    if (!m_sink(QByteArray(data, size))) {
        m_mode = Mode::Failed;
        return false;
    }
    return true;
}

bool GzipStream::addData(QByteArrayView chunk)
{
    if (m_mode == Mode::Failed)
        return false;
    if (m_mode == Mode::Sniffing) {
        // The header may be split across chunks, for example a one-byte first chunk, so only the
        // bytes still missing from the two are taken.
        const qsizetype take = std::min<qsizetype>(chunk.size(), 2 - m_head.size());
        m_head.append(chunk.data(), take);
        chunk = chunk.sliced(take);
        if (m_head.size() < 2)
            return true;
        const QByteArray head = std::exchange(m_head, {});
        if (uchar(head[0]) == 0x1f && uchar(head[1]) == 0x8b) {
            m_z = std::make_unique<Zlib>();
            // 16 + window bits: a gzip wrapper, not a raw or zlib stream.
            if (inflateInit2(&m_z->s, 16 + MAX_WBITS) != Z_OK)
                return fail(QStringLiteral("cannot start inflating the guide"));
            m_z->initialised = true;
            m_mode = Mode::Gzip;
        } else {
            m_mode = Mode::Plain;
        }
        // The two header bytes go through first: plain output keeps its order, and zlib needs the
        // magic bytes to read the gzip header.
        if (!pass(head))
            return false;
    }
    return pass(chunk);
}

bool GzipStream::pass(QByteArrayView bytes)
{
    switch (m_mode) {
    case Mode::Plain:
        return emitOut(bytes.data(), bytes.size());
    case Mode::Gzip:
        m_in += bytes.size();
        if (m_in > m_maxCompressed)
            return fail(QStringLiteral("the compressed guide is larger than %1 MB").arg(m_maxCompressed / (1024 * 1024)));
        return inflateSome(bytes);
    case Mode::Trailing:
        return true;
    default:
        return false;
    }
}

bool GzipStream::inflateSome(QByteArrayView bytes)
{
    z_stream &s = m_z->s;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    s.avail_in = uInt(bytes.size());
    if (m_outBuffer.size() != OutputChunkBytes)
        m_outBuffer.resize(OutputChunkBytes);
    // The loop goes on while input remains or the last call filled the buffer.
    bool outputPending = false; // the last call filled the buffer: zlib may hold more
    for (;;) {
        if (m_memberEnded) {
            if (s.avail_in == 0)
                return true;
            // Another member may follow; anything else is trailing padding.
            if (s.next_in[0] != 0x1f) {
                m_mode = Mode::Trailing;
                return true;
            }
            // inflateReset keeps the gzip window setting and starts reading the next member from
            // the bytes left.
            inflateReset(&s);
            m_memberEnded = false;
        }
        if (s.avail_in == 0 && !outputPending)
            return true;
        s.next_out = reinterpret_cast<Bytef *>(m_outBuffer.data());
        s.avail_out = uInt(m_outBuffer.size());
        const int rc = inflate(&s, Z_NO_FLUSH);
        // No progress without new input, for example when the buffer was full only by chance; more
        // data can still follow.
        if (rc == Z_BUF_ERROR)
            return true; // nothing more without input
        if (rc != Z_OK && rc != Z_STREAM_END)
            return fail(QStringLiteral("broken gzip data (%1)").arg(QString::fromLatin1(s.msg ? s.msg : "zlib error")));
        if (!emitOut(m_outBuffer.constData(), m_outBuffer.size() - qsizetype(s.avail_out)))
            return false;
        m_memberEnded = rc == Z_STREAM_END;
        outputPending = s.avail_out == 0;
    }
}

bool GzipStream::finish()
{
    switch (m_mode) {
    case Mode::Failed:
        return false;
    // The input had zero or one byte, so it is passed on as plain; with zero bytes emitOut returns
    // true.
    case Mode::Sniffing:
        m_mode = Mode::Plain;
        return emitOut(m_head.constData(), m_head.size());
    case Mode::Gzip:
        if (!m_memberEnded)
            return fail(QStringLiteral("the compressed guide ends in the middle"));
        return true;
    default:
        return true;
    }
}
