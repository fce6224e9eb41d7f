// Arbitrary bytes as a guide, whole and in two pieces.
#include "guide/xmltvreader.h"
#include "guide/xmltvtime.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Cut 0 hands everything over in the second call; the half cut splits the text mid-document,
    // so state kept between calls is exercised.
    for (qsizetype cut : {qsizetype(0), bytes.size() / 2}) {
        xmltv::Reader reader([](xmltv::Channel &&c) {
            if (c.id.isEmpty() || c.displayNames.size() > xmltv::MaxDisplayNames)
                std::abort();
        },
                             [](xmltv::Programme &&p) {
            // A stop of 0 is exempt; any other stop must come after the start.
            if (p.channel.isEmpty() || p.title.size() > xmltv::MaxTextChars || (p.stop != 0 && p.stop <= p.start))
                std::abort();
        });
        // finish runs only when both pieces were accepted.
        if (reader.addData(bytes.left(cut)) && reader.addData(bytes.mid(cut)))
            (void)reader.finish();
    }
    (void)xmltv::parseTime(QByteArrayView(bytes.left(40)));
    return 0;
}
