#include "update/anigif.h"

#include <vector>

namespace anigif {

namespace {

const QByteArray Marker("\x00\x21\xF9", 3);

// Bytes 0..15 of a frame: the extension up to the image descriptor's size.
constexpr qsizetype ValuesEnd = 16;

// Bytes 6..9 of the header: the logical screen's width and height.
constexpr qsizetype ScreenEnd = 10;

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

Split refused(Limit limit)
{
    Split out;
    out.exceeded = limit;
    return out;
}

} // namespace

Split split(const QByteArray &file)
{
    if (file.size() > MaxFileBytes)
        return refused(Limit::FileBytes);
    Split out;
    const qsizetype m = file.indexOf(Marker);
    if (m < 0)
        return out;
    const qsizetype headerSize = m + 2;
    if (headerSize >= ScreenEnd) {
        out.screenWidth = word(file, 6);
        out.screenHeight = word(file, 8);
    }

    // Measure first: frame ends (exclusive), found without building a frame.
    std::vector<qsizetype> ends;
    qsizetype s = headerSize;
    for (;;) {
        const qsizetype q = file.indexOf(Marker, s + 1);
        if (q < 0)
            break;
        ends.push_back(q + 2);
        if (qsizetype(ends.size()) > MaxFrames)
            return refused(Limit::Frames);
        s = q + 2;
    }
    // The last frame leaves out the file's final terminator and trailer.
    if (s < file.size() - 2)
        ends.push_back(file.size() - 2);
    if (qsizetype(ends.size()) > MaxFrames)
        return refused(Limit::Frames);
    // Frames follow one another from the first F9 on, each with a header copy.
    if (!ends.empty() && qsizetype(ends.size()) * headerSize + (ends.back() - headerSize) > MaxTotalBytes)
        return refused(Limit::TotalBytes);

    out.frames.reserve(qsizetype(ends.size()));
    const QByteArray header = file.left(headerSize);
    s = headerSize;
    for (const qsizetype end : ends) {
        if (!cut(header, file, s, end, out))
            return out;
        s = end;
    }
    out.ok = !out.frames.isEmpty();
    return out;
}

} // namespace anigif
