#pragma once

#include <QByteArray>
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

// 2-bit LZW; a clear code before every second pixel keeps codes 3 bits wide.
inline QByteArray lzw(int pixels, int colour)
{
    std::vector<int> codes;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(colour);
    }
    codes.push_back(5);
    QByteArray packed;
    unsigned acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= unsigned(c) << bits;
        bits += 3;
        while (bits >= 8) {
            packed.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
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
