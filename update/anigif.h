#pragma once

#include <QByteArray>
#include <QList>

// Cuts an animated GIF89a file into one small GIF per frame, in memory.
//
//   header .. 00 21 | F9 04 fl dl dh tr 00 2C xl xh yl yh wl wh hl hh ... 00 21 | F9 ...
//                   ^ s (byte 0 of a frame)                                     ^ next s
//
// The cut is made at every 00 21 F9, even inside image data; each frame's
// values are read from its own bytes only, so a short or hostile file ends
// the split instead of reading past a frame.
//
// Every frame carries its own copy of the header, so a large header followed
// by many tiny frames would cost header size x frame count. The file is
// therefore measured before any frame is built, and refused whole when it
// passes one of these limits (a progress picture is a few kilobytes):
namespace anigif {

// Largest file taken at all, in bytes.
constexpr qsizetype MaxFileBytes = 1024 * 1024;
// Most frames one file may be cut into.
constexpr int MaxFrames = 256;
// Largest sum of the frames' GIF sizes (header copies included), in bytes.
constexpr qsizetype MaxTotalBytes = 8 * 1024 * 1024;

enum class Limit {
    None,
    FileBytes,
    Frames,
    TotalBytes,
};

struct Frame {
    QByteArray gif; // common header + frame bytes, decodable on its own
    int delayMs = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Split {
    QList<Frame> frames; // the frames cut before any error
    bool ok = false;     // false: no marker, a frame too short to hold its values, or a limit passed
    Limit exceeded = Limit::None; // the limit that refused the file; no frames then
    int screenWidth = 0;          // logical screen from the header, 0 when the header is too short
    int screenHeight = 0;
};

Split split(const QByteArray &file);

} // namespace anigif
