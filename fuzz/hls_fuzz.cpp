// Arbitrary bytes as an HLS playlist a recording reads: bounded lists, only
// web addresses, sane numbers.
#include "recording/hlsplaylist.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The base has a path and a query, so relative lines in the playlist resolve against a real http
// location.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QUrl base(QStringLiteral("http://tv.example/live/chan/index.m3u8?t=1"));
    const hlsplaylist::Playlist p = hlsplaylist::parse(bytes, base);
    if (p.segments.size() > hlsplaylist::MaxSegments || p.variants.size() > hlsplaylist::MaxVariants)
        std::abort();
    // Valid and http or https: any other scheme, such as file:, ends the run.
    auto web = [](const QUrl &u) {
        const QString s = u.scheme();
        return u.isValid() && (s == QLatin1String("http") || s == QLatin1String("https"));
    };
    qint64 previous = -1;
    for (const hlsplaylist::Segment &s : p.segments) {
        // A duration must be a finite number from 0 to one day; NaN or infinity from a bad
        // duration line fails here.
        if (!web(s.url) || s.sequence < 0 || !std::isfinite(s.seconds) || s.seconds < 0 || s.seconds > 86400)
            std::abort();
        previous = s.sequence;
    }
    (void)previous;
    for (const hlsplaylist::Variant &v : p.variants) {
        if (!web(v.url) || v.bandwidth < 0)
            std::abort();
    }
    const hlsplaylist::Variant *best = hlsplaylist::best(p);
    // best returns a variant whenever the list has one, and null only when it is empty.
    if ((best == nullptr) != p.variants.isEmpty())
        std::abort();
    // An invalid playlist must come back with no segments and no variants.
    if (!p.valid && (!p.segments.isEmpty() || !p.variants.isEmpty()))
        std::abort();
    return 0;
}
