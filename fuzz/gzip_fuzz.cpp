// Arbitrary bytes as a downloaded guide: sniffed, inflated when gzip, and
// parsed, in pieces of a size the input chooses. Small caps keep runs fast.
#include "guide/gzipstream.h"
#include "guide/xmltvreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    constexpr qint64 MaxDocument = 1 << 20;
    xmltv::Reader reader([](xmltv::Channel &&) {}, [](xmltv::Programme &&) {});
    qint64 out = 0;
    GzipStream gzip([&](const QByteArray &xml) {
        out += xml.size();
        if (out > MaxDocument || xml.size() > GzipStream::OutputChunkBytes)
            std::abort();
        return reader.addData(xml);
    }, 1 << 16, MaxDocument);
    bool ok = true;
    for (qsizetype i = 0; ok && i < bytes.size(); i += piece)
        ok = gzip.addData(bytes.sliced(i, std::min(piece, bytes.size() - i)));
    if (ok && gzip.finish())
        (void)reader.finish();
    return 0;
}
