#include "anigif.h"

namespace anigif {

namespace {

const QByteArray Marker("\x00\x21\xF9", 3);

// Bytes 0..15 of a frame: the extension up to the image descriptor's size.
constexpr qsizetype ValuesEnd = 16;

int word(const QByteArray &b, qsizetype at)
{
    return static_cast<unsigned char>(b[at]) + 256 * static_cast<unsigned char>(b[at + 1]);
}

bool cut(const QByteArray &header, const QByteArray &file, qsizetype from, qsizetype to, Split &out)
{
    if (from < 0 || to > file.size() || to - from < ValuesEnd)
        return false;
    const QByteArray bytes = file.mid(from, to - from);
    Frame f;
    f.delayMs = word(bytes, 3) * 10;
    f.left = word(bytes, 8);
    f.top = word(bytes, 10);
    f.width = word(bytes, 12);
    f.height = word(bytes, 14);
    f.gif = header + bytes;
    out.frames.append(f);
    return true;
}

} // namespace

Split split(const QByteArray &file)
{
    Split out;
    const qsizetype m = file.indexOf(Marker);
    if (m < 0)
        return out;
    const QByteArray header = file.left(m + 2);
    qsizetype s = m + 2;
    for (;;) {
        const qsizetype q = file.indexOf(Marker, s + 1);
        if (q < 0)
            break;
        if (!cut(header, file, s, q + 2, out))
            return out;
        s = q + 2;
    }
    // The last frame leaves out the file's final terminator and trailer.
    if (s < file.size() - 2 && !cut(header, file, s, file.size() - 2, out))
        return out;
    out.ok = !out.frames.isEmpty();
    return out;
}

} // namespace anigif
