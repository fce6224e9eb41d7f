#pragma once

#include <QByteArray>
#include <map>
#include <vector>

// Builds small GIF89a files for tests: a four-colour palette (0 black,
// 1 red, 2 green, 3 blue) and one solid rectangle per frame, each frame
// with a graphic control extension right before its image descriptor.
namespace gifbytes {

struct Frame {
    int left, top, width, height;
    int colour;
    int delay; // hundredths of a second
};

inline void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// LZW with a 2-bit minimum code size, as a real encoder does it, so a large
// solid frame stays small (a 1024x1024 frame is about 2 KB).
inline QByteArray lzw(int pixels, int colour)
{
    constexpr int Clear = 4, End = 5, MaxCode = 4095;
    QByteArray packed;
    unsigned acc = 0;
    int bits = 0;
    int width = 3;
    auto put = [&](int code) {
        acc |= unsigned(code) << bits;
        bits += width;
        while (bits >= 8) {
            packed.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    std::map<int, int> table; // prefix * 4 + pixel -> code
    int next = End + 1;
    put(Clear);
    int prefix = colour;
    for (int i = 1; i < pixels; ++i) {
        const int key = prefix * 4 + colour;
        if (const auto it = table.find(key); it != table.end()) {
            prefix = it->second;
            continue;
        }
        put(prefix);
        // The decoder widens its codes one entry behind the encoder.
        if (next >= (1 << width) && width < 12)
            ++width;
        if (next >= MaxCode) {
            put(Clear);
            width = 3;
            next = End + 1;
            table.clear();
        } else {
            table[key] = next++;
        }
        prefix = colour;
    }
    if (pixels > 0) {
        put(prefix);
        if (next >= (1 << width) && width < 12)
            ++width;
    }
    put(End);
    if (bits)
        packed.append(char(acc));
    QByteArray out(1, char(2));
    for (qsizetype i = 0; i < packed.size(); i += 255) {
        const QByteArray piece = packed.mid(i, 255);
        out.append(char(piece.size()));
        out.append(piece);
    }
    out.append(char(0));
    return out;
}

inline QByteArray make(int width, int height, const std::vector<Frame> &frames)
{
    QByteArray b("GIF89a");
    put16(b, width);
    put16(b, height);
    b.append(char(0x91)).append(char(0)).append(char(0));
    b.append(QByteArray::fromHex("000000ff000000ff000000ff"));
    b.append(QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("030100" "0000"));
    for (const Frame &f : frames) {
        b.append(QByteArray::fromHex("21f90404"));
        put16(b, f.delay);
        b.append(char(0)).append(char(0));
        b.append(char(0x2C));
        put16(b, f.left);
        put16(b, f.top);
        put16(b, f.width);
        put16(b, f.height);
        b.append(char(0));
        b.append(lzw(f.width * f.height, f.colour));
    }
    b.append(char(0x3B));
    return b;
}

} // namespace gifbytes
