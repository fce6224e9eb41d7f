#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

// Bytes of a guide as they arrive, gzip-compressed or not: a gzip stream
// (told by its first two bytes, 1f 8b) is inflated piece by piece, anything
// else passes through unchanged. Output leaves in pieces of at most
// OutputChunkBytes, so neither side is ever held whole.
//
// Bounded both ways: a compressed input above maxCompressed and a document
// (inflated or plain) above maxDocument are refused, and so is a stream
// inflating far more than guides do, which stops a gzip bomb early. Concatenated gzip members are
// read as one document; bytes after the last member that are not another
// member are ignored, as the gzip tool does.
class GzipStream
{
public:
    static constexpr qint64 MaxCompressedBytes = qint64(256) * 1024 * 1024;
    static constexpr qint64 MaxDocumentBytes = qint64(2) * 1024 * 1024 * 1024;
    static constexpr qsizetype OutputChunkBytes = 256 * 1024;
    // Guides inflate 5 to 30 times; past its first 64 MB, a stream that keeps
    // inflating more than MaxInflateRatio times is a bomb, refused before
    // gigabytes of it reach the store.
    static constexpr qint64 MaxInflateRatio = 100;
    static constexpr qint64 RatioCheckedAfterBytes = qint64(64) * 1024 * 1024;

    // Returns false to stop: addData() and finish() then fail with an empty error().
    using Sink = std::function<bool(const QByteArray &)>;

    explicit GzipStream(Sink sink, qint64 maxCompressed = MaxCompressedBytes, qint64 maxDocument = MaxDocumentBytes);
    ~GzipStream();
    GzipStream(const GzipStream &) = delete;
    GzipStream &operator=(const GzipStream &) = delete;

    bool addData(QByteArrayView chunk);
    // The end of the input: false when a gzip stream stopped in the middle.
    bool finish();

    QString error() const { return m_error; }
    bool isGzip() const { return m_mode == Mode::Gzip; }
    qint64 documentBytes() const { return m_out; }

private:
    enum class Mode { Sniffing, Plain, Gzip, Trailing, Failed };
    bool pass(QByteArrayView bytes);
    bool inflateSome(QByteArrayView bytes);
    bool emitOut(const char *data, qsizetype size);
    bool fail(const QString &why);

    struct Zlib;
    std::unique_ptr<Zlib> m_z;
    Sink m_sink;
    qint64 m_maxCompressed;
    qint64 m_maxDocument;
    Mode m_mode = Mode::Sniffing;
    QByteArray m_head; // the first byte while the second is awaited
    QByteArray m_outBuffer;
    qint64 m_in = 0;
    qint64 m_out = 0;
    bool m_memberEnded = false;
    QString m_error;
};
