// Arbitrary bytes as a playlist, with and without an address to resolve against.
#include "playlists/m3ureader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("http://lists.example/tv/list.m3u"));
    for (const QUrl &b : {QUrl(), base}) {
        const m3u::Playlist p = m3u::read(bytes, b);
        for (const m3u::Entry &e : p.entries) {
            // Every entry is playable-looking and none is a local file.
            if (e.address.isEmpty() || e.address.startsWith("file:") || e.address.contains('\n'))
                std::abort();
            for (const m3u::Header &h : e.headers)
                if (h.value.contains('\r') || h.value.contains('\n') || h.name.contains(' '))
                    std::abort();
        }
    }
    (void)m3u::isPlaylist(bytes);
    return 0;
}
