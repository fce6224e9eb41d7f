#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

// What is really on the X screen over a widget, mpv's child window included.
inline QImage grabScreenArea(const QWidget *w)
{
    const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, topLeft.x(), topLeft.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Share of pixels brighter than near-white in every channel: OSD text on
// black shows up here, video test patterns barely.
inline double whiteShare(const QImage &img, const QRect &area)
{
    int n = 0, white = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QRgb p = img.pixel(x, y);
            ++n;
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200)
                ++white;
        }
    }
    return n ? double(white) / n : 0.0;
}

// Mean colour of a 7x7 patch around a point given as fractions of the size.
inline QColor patch(const QImage &img, double fx, double fy)
{
    const int cx = int(fx * img.width()), cy = int(fy * img.height());
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = cy - 3; y <= cy + 3; ++y) {
        for (int x = cx - 3; x <= cx + 3; ++x) {
            if (!img.valid(x, y))
                continue;
            const QRgb p = img.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    }
    return n ? QColor(r / n, g / n, b / n) : QColor(Qt::black);
}

inline bool near(const QColor &c, int r, int g, int b, int tolerance = 50)
{
    return qAbs(c.red() - r) <= tolerance && qAbs(c.green() - g) <= tolerance && qAbs(c.blue() - b) <= tolerance;
}

// Channel "a": ffmpeg's testsrc, magenta and yellow bars along the top.
inline bool showsTestsrc(const QImage &img)
{
    return near(patch(img, 0.3125, 0.04), 255, 0, 255) && near(patch(img, 0.5625, 0.04), 255, 255, 0);
}

// Channel "b": SMPTE bars, grey, yellow ... red at 75 % level.
inline bool showsBars(const QImage &img)
{
    return near(patch(img, 0.07, 0.3), 191, 191, 191) && near(patch(img, 0.21, 0.3), 191, 191, 0)
        && near(patch(img, 0.79, 0.3), 191, 0, 0);
}

// Share of clearly coloured (saturated, not dark) pixels.
inline double colourShare(const QImage &img)
{
    int n = 0, coloured = 0;
    for (int y = 0; y < img.height(); y += 3) {
        for (int x = 0; x < img.width(); x += 3) {
            const QColor c(img.pixel(x, y));
            ++n;
            if (c.hsvSaturation() > 100 && c.value() > 100)
                ++coloured;
        }
    }
    return n ? double(coloured) / n : 0.0;
}

// The colour that fills most of a picture of the colour channels, wherever
// the picture's shape puts black bars: "red", "green", "blue" or "none".
inline QString dominantColour(const QImage &img)
{
    int counts[3] = {};
    int n = 0;
    for (int y = 0; y < img.height(); y += 4) {
        for (int x = 0; x < img.width(); x += 4, ++n) {
            const QColor c = img.pixelColor(x, y);
            counts[0] += near(c, 255, 0, 0, 70);
            counts[1] += near(c, 0, 255, 0, 70);
            counts[2] += near(c, 0, 0, 255, 70);
        }
    }
    const char *names[] = { "red", "green", "blue" };
    for (int i = 0; i < 3; ++i) {
        if (n > 0 && counts[i] * 3 > n)
            return QString::fromLatin1(names[i]);
    }
    return QStringLiteral("none");
}
