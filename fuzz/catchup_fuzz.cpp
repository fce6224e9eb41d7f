// Archive addresses from a playlist's own text: the kind, the stream address
// and catchup-source, with programme times, corrections and zones of any
// value. Nothing may crash or overflow, expansion stays bounded, and text
// without placeholders comes back as it went in.
#include "catchup/archiveaddress.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace archiveaddress;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    static const Kind kinds[] = {Kind::None, Kind::Default, Kind::Append, Kind::Shift, Kind::Flussonic, Kind::Xc, Kind::Vod};
    static const QTimeZone zones[] = {QTimeZone::utc(), QTimeZone("Europe/Berlin"), QTimeZone("Asia/Kolkata"),
                                      QTimeZone("America/St_Johns")};
    const Kind kind = kinds[data[0] % 7];
    int32_t startShift = 0, length = 0;
    std::memcpy(&startShift, data + 1, 3);
    std::memcpy(&length, data + 4, 2);
    Times times;
    times.now = 1'800'000'000;
    times.zone = zones[data[6] % 4];
    times.correctionHours = (int8_t(data[7]) / 4.0);
    Programme p;
    p.start = times.now - (startShift & 0xffffff) + 0x7fffff;
    p.stop = length % 3 == 0 ? 0 : p.start + (length - 0x7fff) * 4;
    p.catchupId = QStringLiteral("id{utc}");

    const QByteArray rest(reinterpret_cast<const char *>(data + 8), qsizetype(size - 8));
    const qsizetype cut = rest.indexOf('\n');
    const QString stream = QString::fromUtf8(cut < 0 ? rest : rest.left(cut));
    const QString source = cut < 0 ? QString() : QString::fromUtf8(rest.mid(cut + 1));

    QString problem;
    const QString out = build(kind, stream, source, p, times, &problem);
    // Each placeholder is a few characters and its value at most 20-odd
    // (a date format repeats each letter it is given at most 4 times over).
    if (out.size() > 8 * (stream.size() + source.size() + p.catchupId.size()) + 64)
        std::abort();
    if (!source.contains(QLatin1Char('{')) && expand(source, p, times) != source)
        std::abort();
    const int precision = startPrecision(kind, source);
    if (precision < 0 || precision > 86400)
        std::abort();
    return 0;
}
