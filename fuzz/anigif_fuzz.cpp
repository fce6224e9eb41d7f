// Arbitrary bytes as a progress animation: the splitter must never read
// outside the file, and every frame it returns is made of the file's bytes.
#include "anigif.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const anigif::Split split = anigif::split(bytes);
    if (split.ok && split.frames.isEmpty())
        std::abort();
    for (const anigif::Frame &f : split.frames) {
        if (f.gif.size() > bytes.size() || f.delayMs < 0 || f.delayMs > 655350)
            std::abort();
        if (f.left < 0 || f.left > 65535 || f.top < 0 || f.top > 65535 || f.width > 65535 || f.height > 65535)
            std::abort();
        if (!bytes.startsWith(f.gif.left(f.gif.indexOf(QByteArray("\x00\x21", 2)) + 2)))
            std::abort();
    }
    return 0;
}
