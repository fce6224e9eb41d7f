/*
 * Checks GxCanvas drawing on a QImage it wraps. Boxes and lines leave out their right and bottom
 * edge or their end point, a dotted XOR focus frame vanishes when drawn twice, region outlines ink
 * only border pixels, and a clip limits every drawing call. Each test paints on a fresh image
 * filled with kBg and finds drawn pixels by comparing them with kInk.
 */
#include "controls/gxbuttons/gxcanvas.h"

#include <gtest/gtest.h>
#include <set>

namespace {
constexpr gx::Rgb kBg = 0x202020;
constexpr gx::Rgb kInk = 0x0000FF;

// Format_RGB32 keeps one whole colour per pixel, so pixel reads can be compared with gx::Rgb
// values; the default 10x10 size matches the fixed loops in the focus-frame test.
QImage blank(int w = 10, int h = 10)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(gx::toQColor(kBg));
    return img;
}

// The set of inked pixels as "x,y" strings, easy to compare in failures.
std::set<std::pair<int, int>> inked(const GxCanvas &c, gx::Rgb ink = kInk)
{
    // A std::set orders the pairs by x, then y, so two results compare regardless of drawing
    // order, and a failure prints them sorted.
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) == ink)
                s.insert({x, y});
    return s;
}
} // namespace

TEST(GxCanvas, FillBoxExcludesRightAndBottomEdges)
{
    QImage img = blank();
    GxCanvas c(&img);
    // Corners (2,3) and (5,5) with the far edges left out give x 2..4 and y 3..4, which is the six
    // pixels listed.
    c.fillBox(2, 3, 5, 5, kInk);
    EXPECT_EQ(inked(c), (std::set<std::pair<int, int>>{{2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(c.penColour(), kInk); // a filled box leaves its colour as the pen

    // Reversed corners describe the same box; out-of-image parts are cut.
    QImage img2 = blank();
    GxCanvas c2(&img2);
    c2.fillBox(5, 5, 2, 3, kInk);
    EXPECT_EQ(inked(c2), inked(c));
    // The box spans x -5..99 and y -5..0, so only row 0 lies inside the image, cut to x 0..9; row
    // 1 keeps the background.
    c2.fillBox(-5, -5, 100, 1, kInk);
    EXPECT_EQ(c2.pixel(9, 0), kInk);
    EXPECT_EQ(c2.pixel(0, 1), kBg);
}

TEST(GxCanvas, LineExcludesItsLastPoint)
{
    struct Case
    {
        const char *name;
        QPoint a, b;
        std::set<std::pair<int, int>> expected;
    } cases[] = {
        {"horizontal", {1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}}},
        {"leftwards", {4, 1}, {1, 1}, {{4, 1}, {3, 1}, {2, 1}}},
        {"vertical up", {2, 5}, {2, 2}, {{2, 5}, {2, 4}, {2, 3}}},
        {"45 degrees", {5, 5}, {2, 2}, {{5, 5}, {4, 4}, {3, 3}}},
        {"a single point draws nothing", {3, 3}, {3, 3}, {}},
    };
    // In every case the start point is drawn and the end point is not, whatever the direction; a
    // line whose two ends are equal draws nothing.
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        QImage img = blank();
        GxCanvas c(&img);
        c.setPen(kInk);
        c.line(t.a, t.b);
        EXPECT_EQ(inked(c), t.expected);
    }
}

TEST(GxCanvas, FocusRectIsADottedXorFrame)
{
    QImage img = blank();
    GxCanvas c(&img);
    const QImage before = img;
    c.focusRect(QRect(1, 1, 6, 4)); // x 1..6, y 1..4
    // An XOR with 0xFFFFFF inverts all three channels of the background.
    const gx::Rgb inverted = kBg ^ 0xFFFFFF;
    int count = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The frame covers x 1..6 and y 1..4, which is 16 border pixels. Only those with an
            // even x+y are dotted, which gives 8.
            const bool onFrame = (x == 1 || x == 6 || y == 1 || y == 4) && x >= 1 && x <= 6 && y >= 1 && y <= 4;
            const bool dot = onFrame && (x + y) % 2 == 0;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(c.pixel(x, y), dot ? inverted : kBg);
            count += dot;
        }
    EXPECT_EQ(count, 8);
    // Drawing the same frame again XORs the same pixels back, so the image is again equal to the
    // copy taken before.
    c.focusRect(QRect(1, 1, 6, 4));
    EXPECT_EQ(img, before); // drawing it again removes it
}

TEST(GxCanvas, FrameRegionAndClip)
{
    QImage img = blank();
    GxCanvas c(&img);
    // A 4x4 block plus a 2x2 block makes 20 pixels. Five of them have all four neighbours inside
    // the L: (2,2), (3,2), (2,3), (3,3) and (2,4). That leaves 15 border pixels.
    QRegion l = QRegion(1, 1, 4, 4) + QRegion(1, 5, 2, 2); // an L shape
    c.frameRegion(l, kInk);
    // Interior pixels of the L stay; every border pixel is inked.
    EXPECT_EQ(c.pixel(2, 2), kBg);
    EXPECT_EQ(c.pixel(3, 3), kBg);
    for (auto [x, y] : {std::pair{1, 1}, {4, 1}, {4, 4}, {3, 4}, {1, 6}, {2, 6}, {2, 5}, {1, 3}})
        EXPECT_EQ(c.pixel(x, y), kInk) << x << "," << y;
    EXPECT_EQ(inked(c).size(), 15u); // 20 pixels, 5 inside

    QImage img2 = blank();
    GxCanvas c2(&img2);
    // With the clip set to x 0..2, the box on row 0 keeps 3 pixels and the line on row 2 keeps 3,
    // which gives 6. The empty region set afterwards lifts the clip, as the write at (9,9) shows.
    c2.setClip(QRegion(0, 0, 3, 10));
    c2.fillBox(0, 0, 10, 1, kInk);
    c2.setPen(kInk);
    c2.line({0, 2}, {10, 2});
    EXPECT_EQ(inked(c2).size(), 6u);
    c2.setClip(QRegion());
    c2.setPixel(9, 9, kInk);
    EXPECT_EQ(c2.pixel(9, 9), kInk);
}
