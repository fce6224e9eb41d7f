/*
 * Tests the streaming inflater by feeding inputs to addData in fixed-size pieces and then calling
 * finish, while collecting everything its sink receives. Plain input passes through unchanged, and
 * gzip input inflates, including several members or zero padding after one. Truncated, corrupt or
 * oversized input fails with an error that names the reason. The compressed and document limits
 * are constructor arguments, so cases can shrink them. A sink that returns false stops the stream
 * without setting an error.
 */
#include "guide/gzipstream.h"
#include "guidefixtures.h"

#include <gtest/gtest.h>

using guidefixtures::gzip;

namespace {

// The outcome of one feed run; largestPiece records the biggest single sink call, so tests can
// check that output arrives in bounded chunks.
struct Fed
{
    bool ok = false;
    QByteArray out;
    QString error;
    qsizetype largestPiece = 0;
};

// Cuts the input into slices of piece bytes, with the last one shorter: 10 bytes in pieces of 7
// gives slices of 7 and 3.
Fed feed(const QByteArray &in, qsizetype piece, qint64 maxCompressed = GzipStream::MaxCompressedBytes,
         qint64 maxDocument = GzipStream::MaxDocumentBytes)
{
    Fed r;
    // This sink always accepts, so any failure in a run comes from the stream itself.
    GzipStream g([&](const QByteArray &b) {
        r.out += b;
        r.largestPiece = std::max(r.largestPiece, b.size());
        return true;
    }, maxCompressed, maxDocument);
    r.ok = true;
    // Feeding stops at the first refused slice, and the short-circuit below then skips finish.
    for (qsizetype i = 0; r.ok && i < in.size(); i += piece)
        r.ok = g.addData(QByteArrayView(in).sliced(i, std::min(piece, in.size() - i)));
    r.ok = r.ok && g.finish();
    // Read after finish so it carries whatever ended the run.
    r.error = g.error();
    return r;
}

} // namespace

TEST(GzipStream, InflatesOrPassesThrough)
{
    const QByteArray doc = guidefixtures::readFixture(QStringLiteral("good.xml"));
    ASSERT_FALSE(doc.isEmpty());
    // Three output chunks plus three bytes, so inflating it must take several sink calls.
    const QByteArray big = QByteArray(3 * GzipStream::OutputChunkBytes, 'x') + "end";
    const struct {
        const char *what;
        QByteArray in;
        QByteArray expected;
    } cases[] = {
        {"plain", doc, doc},
        {"gzip", gzip(doc), doc},
        {"two members", gzip(doc) + gzip("<!-- more -->"), doc + "<!-- more -->"},
        {"padding after the member", gzip(doc) + QByteArray(100, '\0'), doc},
        {"larger than a piece of output", gzip(big), big},
        {"one byte", "<", "<"},
        {"only the magic's first byte", "\x1f", "\x1f"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        // Pieces of 1 and 7 bytes split the header across calls; 1 MB pieces hand each input over
        // in one call.
        for (qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(1 << 20)}) {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            const Fed r = feed(c.in, piece);
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(r.out, c.expected);
            // Plain bytes leave as they came (the first two once both are in).
            EXPECT_LE(r.largestPiece, c.in == c.expected ? std::max<qsizetype>(piece, 2) : GzipStream::OutputChunkBytes);
        }
    }
}

TEST(GzipStream, RefusesWhatIsBrokenOrTooLarge)
{
    const QByteArray doc = guidefixtures::readFixture(QStringLiteral("good.xml"));
    QByteArray corrupt = gzip(doc);
    // Flipping bits in a middle byte leaves the header intact but breaks the compressed data.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    // 64 MB of spaces in about 64 KB: refused after 1 MB of output.
    const QByteArray bomb = gzip("<tv>", QByteArray(1 << 20, ' '), 64, "</tv>");
    // Guards the premise of the bomb case: a small input that inflates far past the limit.
    ASSERT_LT(bomb.size(), 200 * 1024);
    // Well-formed programmes, 96 MB from about 100 KB: under the size cap,
    // refused by its ratio once 64 MB have come out.
    QByteArray programme("<programme start=\"20261213120000 +0000\" channel=\"a\"><title>T</title></programme>\n");
    // The document cap used below sits one output chunk past the point where the ratio check
    // begins, so the ratio error has to come first.
    const QByteArray programmes = gzip("<tv>", programme.repeated((1 << 20) / programme.size()), 96, "</tv>");
    const struct {
        const char *what;
        QByteArray in;
        qint64 maxCompressed, maxDocument;
        const char *errorPart;
    } cases[] = {
        {"truncated", gzip(doc).left(gzip(doc).size() - 30), GzipStream::MaxCompressedBytes,
         GzipStream::MaxDocumentBytes, "ends in the middle"},
        {"only the header", gzip(doc).left(10), GzipStream::MaxCompressedBytes, GzipStream::MaxDocumentBytes,
         "ends in the middle"},
        {"corrupt", corrupt, GzipStream::MaxCompressedBytes, GzipStream::MaxDocumentBytes, "gzip"},
        {"bomb", bomb, GzipStream::MaxCompressedBytes, 1 << 20, "inflates to more than 1 MB"},
        {"ratio", programmes, GzipStream::MaxCompressedBytes, GzipStream::RatioCheckedAfterBytes + GzipStream::OutputChunkBytes,
         "inflates more than 100 times"},
        {"compressed too large", gzip(doc), 100, GzipStream::MaxDocumentBytes, "compressed guide is larger"},
        {"plain too large", QByteArray(3 << 20, ' '), GzipStream::MaxCompressedBytes, 2 << 20, "larger than 2 MB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every refusal case is fed in 4096-byte pieces.
        const Fed r = feed(c.in, 4096, c.maxCompressed, c.maxDocument);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.errorPart))) << r.error.toStdString();
        // Even a refused stream never hands more than the document cap to its sink.
        EXPECT_LE(r.out.size(), c.maxDocument);
    }
}

TEST(GzipStream, ASinkSaysStop)
{
    int calls = 0;
    // The sink accepts the first chunk and refuses the second, because ++calls < 2 holds only when
    // calls becomes 1.
    GzipStream g([&](const QByteArray &) { return ++calls < 2; });
    // Four chunks of output guarantee that a second sink call happens.
    EXPECT_FALSE(g.addData(gzip(QByteArray(4 * GzipStream::OutputChunkBytes, 'a'))));
    EXPECT_EQ(calls, 2);
    // A stop asked for by the sink is not recorded as an error.
    EXPECT_TRUE(g.error().isEmpty());
    // finish after such a stop still reports failure.
    EXPECT_FALSE(g.finish());
}
