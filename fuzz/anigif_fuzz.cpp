// Arbitrary bytes as a progress animation: the splitter must never read
// outside the file, every frame it returns is the file's header followed by
// the next run of the file's bytes, and no limit is ever passed.
#include "update/anigif.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const anigif::Split split = anigif::split(bytes);
    if (split.ok && split.frames.isEmpty())
        std::abort();
    if (split.exceeded != anigif::Limit::None && (split.ok || !split.frames.isEmpty()))
        std::abort();
    if (split.frames.size() > anigif::MaxFrames)
        std::abort();
    const qsizetype headerSize = bytes.indexOf(QByteArray("\x00\x21\xF9", 3)) + 2;
    qsizetype at = headerSize, total = 0;
    for (const anigif::Frame &f : split.frames) {
        if (f.delayMs < 0 || f.delayMs > 655350)
            std::abort();
        if (f.left < 0 || f.left > 65535 || f.top < 0 || f.top > 65535 || f.width > 65535 || f.height > 65535)
            std::abort();
        const QByteArray run = f.gif.mid(headerSize);
        if (!f.gif.startsWith(bytes.left(headerSize)) || !run.startsWith('\xF9') || bytes.mid(at, run.size()) != run)
            std::abort();
        at += run.size();
        total += f.gif.size();
    }
    // The file's last byte, its trailer, never goes into a frame.
    if ((!split.frames.isEmpty() && at >= bytes.size()) || total > anigif::MaxTotalBytes)
        std::abort();
    return 0;
}
