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
namespace anigif {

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
    bool ok = false;     // false: no marker, or a frame too short to hold its values
};

Split split(const QByteArray &file);

} // namespace anigif
