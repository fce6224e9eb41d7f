/*
 * Checks the pixels gx buttons draw into their offscreen buffer: frame edges per style and state,
 * gradient faces, captions, pictures and the delayed drawing path. Each test builds a button with
 * makeButton, sets public properties and, through gxButtonsTestAccess, internal state such as
 * flags, hover and held. It then calls Access::redraw and reads Rgb values with px. Expected
 * colours are derived from kFace with ShiftColor, the same function the drawing uses. Layout comes
 * from the renderer's captionRect and pictureRect. Redraw returns the live buffer by reference, so
 * tests copy it whenever an image must outlive a later redraw or the button.
 */
#include "gxtestaccess.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <gtest/gtest.h>

using gx::Rgb;
using gx::ShiftColor;
using gxtest::makeButton;
using gxtest::px;
using Access = gxButtonsTestAccess;

namespace {
constexpr Rgb kFace = 0xC8D0D4; // the classic button face
constexpr int kNone = -1;       // segment not drawn: the face shows
constexpr Rgb kMagenta = 0xFF00FF;
constexpr Rgb kBlue = 0xFF0000;

// Shorthand for ShiftColor with its flag set, the form every style-2 colour in these tests uses.
Rgb s2(Rgb c, int n) { return ShiftColor(c, n, true); }

// The face colour at row y: style 2 shades its rows, the others are flat.
Rgb faceAt(Rgb c, bool rows, int y, int sh)
{
    // The shift grows by 25/sh per row, rounded to nearest with ties to even. For sh = 24 and y =
    // 12, -(25/24)*12 = -12.5, which becomes -12.
    return rows ? s2(c, int(std::nearbyint(-(25.0 / sh) * y))) : c;
}

// 16x16 picture: key colour background (plus near-key noise), blue square.
QImage keyedPicture(Rgb key = kMagenta)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(gx::toQColor(key));
    img.setPixel(1, 1, qRgb(253, 3, 252));  // within +/-3 of magenta
    img.setPixel(14, 1, qRgb(251, 0, 255)); // 4 away in red: not key
    // The blue 8x8 square at x and y 4-11 is the opaque body that picture checks look for.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            img.setPixel(x, y, gx::toPixel(kBlue));
    return img;
}

QRect boundsOf(const QImage &img, const std::function<bool(Rgb)> &pred)
{
    // Starts empty and unions a 1x1 rectangle for each matching pixel, giving the bounding box of
    // all matches. It stays empty when nothing matches, which tests assert against.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(px(img, x, y)))
                r |= QRect(x, y, 1, 1);
    return r;
}
} // namespace

// --- Edge colours at the edge points --------------------------------------

struct EdgeCase
{
    // Besides labelling failures, a name containing "held" puts the button in its held state
    // before drawing.
    const char *name;
    int style;
    int mode = 0;
    bool value = false;
    // State bits such as Pressed, Hot and ShowDefault, applied through the test access rather than
    // by mouse or focus.
    int flags = 0;
    bool enabled = true;
    bool showFocusRect = true;
    std::array<int, 12> edges; // entries 1-12: inner, middle, outer ring (left, top, right, bottom)
    Rgb face;                  // face colour expected under undrawn segments
    bool rows = false;         // style-2 row shading
};

TEST(GxRenderEdges, EdgePointsPerStyleAndState)
{
    using namespace gx;
    const Rgb b2 = ShiftColor(kFace, 48, true);  // style-2 face
    const Rgb sh2 = ShiftColor(b2, -32, true);   // style-2 shadow
    // The style-3 frame colour: mid grey shifted by -26.
    const int d3 = int(ShiftColor(0x808080, -26));
    // The style-2 rings depend on the face passed in. The outer ring is one fixed colour on all
    // four sides.
    auto normal2 = [](Rgb b) {
        return std::array<int, 12>{int(s2(b, -10)), int(s2(b, 10)), int(s2(b, -24)), int(s2(b, -32)),
                                   int(s2(b, -5)),  int(s2(b, 16)), int(s2(b, -36)), int(s2(b, -48)),
                                   0x733C00,        0x733C00,       0x733C00,       0x733C00};
    };
    // Fixed tables for the ShowDefault (blue) and hover (orange) looks of style 2. Unlike normal2,
    // they do not follow the face colour.
    const std::array<int, 12> blue2 = {0xF0D1B5, 0xF7D7BD, 0xF0D1B5, 0xE7AE8C, 0xE7AE8C, 0xFFDFBF,
                                       0xE7AE8C, 0xEF826B, 0x733C00, 0x733C00, 0x733C00, 0x733C00};
    const std::array<int, 12> orange2 = {0x6BCBFF, 0x8CDBFF, 0x6BCBFF, 0x31B2FF, 0x31B2FF, 0xA6E9FF,
                                         0x31B2FF, 0x0096E7, 0x733C00, 0x733C00, 0x733C00, 0x733C00};
    const int none = kNone;
    // Positional fields follow EdgeCase: name, style, mode, value, flags, enabled, showFocusRect,
    // edges, face, then the row-shading flag.
    const EdgeCase cases[] = {
        {"style 0 normal", 0, 0, false, 0, true, true,
         {none, none, none, none, 0xE9E9E9, 0xE9E9E9, 0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF, 0, 0}, kFace},
        {"style 0 showDefault: black outer frame", 0, 0, false, ShowDefault, true, true,
         {0xE9E9E9, 0xE9E9E9, 0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0, 0}, kFace},
        {"style 0 pushed: grey middle right/bottom, no inner ring", 0, 0, false, Pressed | Hot, true, true,
         {none, none, none, none, none, none, 0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF, 0, 0}, kFace},
        {"style 0 pushed default", 0, 0, false, Pressed | Hot | ShowDefault, true, true,
         {none, none, none, none, none, none, 0x808080, 0x808080, 0, 0, 0, 0}, kFace},
        {"style 0 checked check box: sunken, face 223", 0, 1, true, 0, true, true,
         {none, none, none, none, none, none, 0xE9E9E9, 0xE9E9E9, 0, 0, 0xFFFFFF, 0xFFFFFF}, 0xDFDFDF},
        {"style 0 held check box looks checked", 0, 1, false, 0, true, true,
         {none, none, none, none, none, none, 0xE9E9E9, 0xE9E9E9, 0, 0, 0xFFFFFF, 0xFFFFFF}, kFace},
        {"style 1 normal", 1, 0, false, 0, true, true,
         {0xFFFFFF, 0xFFFFFF, 0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x808080, 0x808080, 0, 0, 0, 0}, kFace},
        {"style 1 pushed swaps", 1, 0, false, Pressed | Hot, true, true,
         {0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x808080, 0x808080, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0}, kFace},
        {"style 2 normal", 2, 0, false, 0, true, true, normal2(b2), b2, true},
        {"style 2 hover: orange set", 2, 0, false, Hot, true, true, orange2, b2, true},
        {"style 2 showDefault: blue set", 2, 0, false, ShowDefault, true, true, blue2, b2, true},
        {"style 2 showDefault without focus rect looks normal", 2, 0, false, ShowDefault, true, false, normal2(b2),
         b2, true},
        {"style 2 pushed", 2, 0, false, Pressed | Hot, true, true,
         {int(s2(sh2, -22)), int(s2(sh2, -24)), int(sh2), int(s2(sh2, 10)), int(s2(sh2, -32)), int(s2(sh2, -32)),
          int(s2(sh2, 5)), int(s2(sh2, 16)), 0x733C00, 0x733C00, 0x733C00, 0x733C00},
         sh2, true},
        {"style 2 disabled", 2, 0, false, 0, false, true,
         {none, none, none, none, none, none, none, none, int(s2(b2, -84)), int(s2(b2, -84)), int(s2(b2, -84)),
          int(s2(b2, -84))},
         s2(b2, -24)},
        {"style 3 normal", 3, 0, false, 0, true, true,
         {none, none, none, none, 0xFFFFFF, 0xFFFFFF, d3, d3, d3, d3, 0xFFFFFF, 0xFFFFFF}, kFace},
        {"style 3 disabled", 3, 0, false, 0, false, true,
         {int(kFace), int(kFace), int(kFace), int(kFace), int(kFace), int(kFace), int(kFace), int(kFace), d3, d3, d3,
          d3},
         kFace},
        {"style 5 running: no frame", 5, 0, false, 0, true, true,
         {none, none, none, none, none, none, none, none, none, none, none, none}, kFace},
        {"style 5 under the mouse", 5, 0, false, Hot, true, true,
         {none, none, none, none, none, none, none, none, 0xFFFFFF, 0xFFFFFF, 0x808080, 0x808080}, kFace},
    };
    const int sw = 60, sh = 24;
    // Sample points in the middle of each segment (entries 1-12).
    const QPoint at[12] = {{2, sh / 2},  {sw / 2, 2}, {sw - 3, sh / 2}, {sw / 2, sh - 3},
                           {1, sh / 2},  {sw / 2, 1}, {sw - 2, sh / 2}, {sw / 2, sh - 2},
                           {0, sh / 2},  {sw / 2, 0}, {sw - 1, sh / 2}, {sw / 2, sh - 1}};
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = makeButton(c.style, {sw, sh});
        b->setMode(c.mode);
        b->setValue(c.value);
        b->setShowFocusRect(c.showFocusRect);
        b->setEnabled(c.enabled);
        Access::setFlags(*b, c.flags);
        // The held state is switched on only for cases whose name says so, and off for all others.
        Access::setHeld(*b, std::string(c.name).find("held") != std::string::npos);
        const QImage &img = Access::redraw(*b);
        for (int i = 0; i < 12; ++i) {
            // An undrawn segment must show the face as it is on that row, including style-2 row
            // shading. A drawn one must show its literal colour.
            const Rgb want = c.edges[i] == kNone ? faceAt(c.face, c.rows, at[i].y(), sh) : Rgb(c.edges[i]);
            EXPECT_EQ(px(img, at[i].x(), at[i].y()), want) << "entry " << i + 1;
        }
        // The centre pixel (30, 12) checks the face itself, away from every ring.
        EXPECT_EQ(px(img, sw / 2, sh / 2), faceAt(c.face, c.rows, sh / 2, sh)) << "face";
    }
}

TEST(GxRenderEdges, UndrawnSegmentsLeaveAGradientFaceUntouched)
{
    // Style 0 normal skips the inner ring; with a top-to-bottom gradient the
    // skipped pixels keep their band colour, the same as mid-face on that row.
    auto b = makeButton(0, {60, 24});
    b->setGradientColor(0x0000FF);
    b->setGradientMode(3);
    const QImage &img = Access::redraw(*b);
    // Rows 3-20 avoid the inner ring's top and bottom rows (2 and 21), so each checked pixel is a
    // skipped side pixel.
    for (int y = 3; y < 21; ++y) {
        EXPECT_EQ(px(img, 2, y), px(img, 30, y)) << y;  // inner left
        EXPECT_EQ(px(img, 57, y), px(img, 30, y)) << y; // inner right
    }
    // On the skipped inner top row, two columns match because a top-to-bottom gradient is constant
    // across a row.
    EXPECT_EQ(px(img, 30, 2), px(img, 10, 2));
    EXPECT_NE(px(img, 30, 3), px(img, 30, 20)); // it really is a gradient
}

TEST(GxRenderEdges, Style2CornerPixelsAndRowShading)
{
    auto b = makeButton(2, {209, 41});
    const QImage &img = Access::redraw(*b);
    const Rgb face = ShiftColor(kFace, 48, true);
    // These are the pixels one in from each corner of a 209x41 button: x 1 and 207, y 1 and 39.
    for (auto [x, y] : {std::pair{1, 1}, {1, 39}, {207, 1}, {207, 39}})
        EXPECT_EQ(px(img, x, y), 0x733C00u) << x << "," << y;
    for (int y = 3; y <= 37; ++y)
        EXPECT_EQ(px(img, 100, y), faceAt(face, true, y, 41)) << y;
    // For sh = 41: row 3 gives -(25/41)*3 ≈ -1.83, which rounds to -2. Row 37 gives ≈ -22.56,
    // which rounds to -23.
    EXPECT_EQ(px(img, 100, 3), s2(face, -2));
    EXPECT_EQ(px(img, 100, 37), s2(face, -23));
}

TEST(GxRenderEdges, FocusMarks)
{
    // Style 0 focused: dotted XOR box (L+4, 4, R-4, SH-4) over the face.
    auto b = makeButton(0, {60, 24});
    Access::setFlags(*b, gx::ShowDefault);
    QImage img = Access::redraw(*b);
    // XOR with white inverts the face where the dotted box sets a pixel. Its neighbour at x 5 is
    // skipped by the dotting and keeps the face.
    EXPECT_EQ(px(img, 4, 4), kFace ^ 0xFFFFFF);
    EXPECT_EQ(px(img, 5, 4), kFace);
    EXPECT_EQ(px(img, 55, 19), kFace ^ 0xFFFFFF);
    // x 56 lies just past the right side of the box, so it stays plain face.
    EXPECT_EQ(px(img, 56, 4), kFace);

    // Style 3 focused: a solid lavender box around the caption.
    auto c = makeButton(3, {80, 30}, QStringLiteral("Go"));
    Access::setFlags(*c, gx::ShowDefault);
    img = Access::redraw(*c);
    const QRect cap = Access::renderer(*c).captionRect();
    // e = 2 (the caption is clear of both sides), s = 0: box grows by e.
    EXPECT_EQ(px(img, cap.left() - 2, cap.top() - 2), 0xCC9999u);
    // left + width + 1 is right() + 2, so both opposite corners sit exactly 2 outside the caption
    // rectangle.
    EXPECT_EQ(px(img, cap.left() + cap.width() + 1, cap.top() + cap.height() + 1), 0xCC9999u);
    // One pixel further left is plain face, so the box is grown by exactly 2 and no more.
    EXPECT_EQ(px(img, cap.left() - 3, cap.top() - 2), kFace);
}

// --- Gradients -------------------------------------------------------------

TEST(GxRenderGradient, BandsMirrorAndWidth)
{
    const Rgb a = 0x0000FF, g = 0xFF0000;
    auto face = [&](int mode, int width) {
        auto b = makeButton(5, {width, 20}); // style 5: no frame over the face
        b->setBackColor(a);
        b->setGradientColor(g);
        b->setGradientMode(mode);
        // The copy is needed because the button, and with it the buffer the reference points into,
        // is destroyed when the lambda returns.
        return Access::redraw(*b).copy();
    };
    const QImage m1 = face(1, 60), m2 = face(2, 60);
    EXPECT_EQ(px(m1, 0, 10), a); // first band exactly colour A
    EXPECT_EQ(px(m2, 59, 10), a);
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(px(m2, x, 10), px(m1, 59 - x, 10)) << x;
    EXPECT_NE(px(m1, 1, 10), px(m1, 0, 10)); // 1-pixel bands on a narrow button

    const QImage m3 = face(3, 60);
    // Mode 3 has colour A at the top of the centre column and is symmetric left to right on a row.
    EXPECT_EQ(px(m3, 30, 0), a);
    EXPECT_EQ(px(m3, 0, 5), px(m3, 59, 5));

    // Wider than a quarter of the screen: 2-pixel bands.
    const int screenW = QGuiApplication::primaryScreen()->geometry().width();
    // Rounded down to an even width so the pairs below cover it. For example, a 1920-pixel screen
    // gives 480 + 10 = 490.
    const int wide = (screenW / 4 + 10) & ~1;
    const QImage w = face(1, wide);
    for (int x = 0; x + 1 < wide; x += 2)
        ASSERT_EQ(px(w, x, 10), px(w, x + 1, 10)) << x;
    // The bands still change every 2 pixels, so pairs are not merged into wider bands.
    EXPECT_NE(px(w, 2, 10), px(w, 0, 10));
}

TEST(GxRenderGradient, HoverReplacesGradientUnlessColoursMatch)
{
    auto b = makeButton(5, {60, 20});
    b->setBackColor(0x0000FF);
    b->setGradientColor(0xFF0000);
    b->setGradientMode(1);
    b->setHoverBackColor(0x00FF00);
    Access::setHovering(*b, true);
    QImage img = Access::redraw(*b);
    // Hovering paints the whole face in the hover colour at both ends, replacing the gradient.
    EXPECT_EQ(px(img, 5, 10), 0x00FF00u);
    EXPECT_EQ(px(img, 50, 10), 0x00FF00u);
    b->setHoverBackColor(0xFF0000); // same as the gradient colour: gradient stays
    img = Access::redraw(*b);
    EXPECT_EQ(px(img, 0, 10), 0x0000FFu);
}

// --- Caption ---------------------------------------------------------------

// Glyph mask of an enabled, flat caption on the same layout: its pixels
// are kInk, a colour no edge or face uses.
constexpr Rgb kInk = 0x0000FF;
// The copy is needed because the reference button is destroyed on return, along with its buffer.
static QImage captionMask(QSize size, const QString &text)
{
    auto ref = makeButton(0, size, text);
    ref->setForeColor(kInk);
    return Access::redraw(*ref).copy();
}

TEST(GxRenderCaption, DisabledLooks)
{
    struct Case
    {
        const char *name;
        int style, mode;
        int first;  // colour of the first copy (-1 none)
        QPoint firstAt;
        int second; // colour of the second copy, drawn over the first (-1 none)
        QPoint secondAt;
    };
    // The disabled style-2 face, as in the edge cases (face shifted -24), darkened a further -104.
    const Rgb dark2 = s2(s2(ShiftColor(kFace, 48, true), -24), -104);
    const Case cases[] = {
        {"style 0 command: white at +1,+1 under grey", 0, 0, 0xFFFFFF, {1, 1}, 0x808080, {0, 0}},
        {"style 0 check box: one grey copy", 0, 1, 0x808080, {0, 0}, -1, {}},
        {"style 2 command: darkened face under grey at -1,-1", 2, 0, int(dark2), {0, 0}, 0x808080, {-1, -1}},
        {"style 3: one copy in its mark colour", 3, 0, int(ShiftColor(0x808080, -16)), {0, 0}, -1, {}},
    };
    const QSize size(90, 30);
    // The letters give wide and descending strokes, so the offset copies cover enough pixels to
    // count.
    const QString text = QStringLiteral("Wqy");
    const QImage mask = captionMask(size, text);
    // The bounds test keeps shifted lookups from reading outside the mask when an offset copy
    // points past its edge.
    auto inMask = [&](int x, int y) { return x >= 0 && y >= 0 && x < size.width() && y < size.height() && px(mask, x, y) == kInk; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A disabled button with no caption gives the background each expected pixel starts from.
        auto plain = makeButton(c.style, size);
        plain->setMode(c.mode);
        plain->setEnabled(false);
        const QImage face = Access::redraw(*plain).copy();
        auto b = makeButton(c.style, size, text);
        b->setMode(c.mode);
        b->setEnabled(false);
        const QImage img = Access::redraw(*b);
        int mismatches = 0, inked = 0;
        // A 4-pixel margin keeps the frame rings out of the comparison.
        for (int y = 4; y < size.height() - 4; ++y)
            for (int x = 4; x < size.width() - 4; ++x) {
                Rgb want = px(face, x, y);
                if (c.first >= 0 && inMask(x - c.firstAt.x(), y - c.firstAt.y()))
                    want = Rgb(c.first);
                // The second copy is tested after the first, so where both cover a pixel its
                // colour wins, matching the drawing order.
                if (c.second >= 0 && inMask(x - c.secondAt.x(), y - c.secondAt.y()))
                    want = Rgb(c.second);
                inked += want != px(face, x, y);
                mismatches += px(img, x, y) != want;
            }
        // At least 21 pixels must differ from the bare face, so a caption that draws nothing
        // cannot pass.
        EXPECT_GT(inked, 20);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(GxRenderCaption, ReliefHoverAndLineBreaks)
{
    const QSize size(90, 40);
    const QImage mask = captionMask(size, QStringLiteral("Hi"));
    // The flat caption's glyph bounds, the reference the relief and hover looks are measured
    // against.
    const QRect glyphs = boundsOf(mask, [](Rgb c) { return c == kInk; });
    ASSERT_FALSE(glyphs.isEmpty());

    // Engraved (style 2 of captions): light copy at (-1, 0), dark at (+1, +2),
    // the caption itself at (0, +1), measured 2 pixels larger.
    auto b = makeButton(0, size, QStringLiteral("Hi"));
    b->setForeColor(0x00FFFF);
    b->setCaptionStyle(2);
    QImage img = Access::redraw(*b);
    // The bounds of pixels in the caption's own colour, the copy drawn at (0, +1).
    const QRect red = boundsOf(img, [](Rgb c) { return c == 0x00FFFF; });
    const QRect capPlain = Access::renderer(*makeButton(0, size, QStringLiteral("Hi"))).captionRect();
    const QRect capRelief = Access::renderer(*b).captionRect();
    EXPECT_EQ(capRelief.size(), capPlain.size() + QSize(2, 2));
    // Centred in a rectangle 2 wider, the text sits one further right in it.
    EXPECT_EQ(red.topLeft() - capRelief.topLeft(), glyphs.topLeft() - capPlain.topLeft() + QPoint(1, 1));
    // The relief copies use ShiftColor of the face by +40 and -40, without the style-2 flag.
    const QRect light = boundsOf(img, [](Rgb c) { return c == ShiftColor(kFace, 40); });
    const QRect dark = boundsOf(img, [](Rgb c) { return c == ShiftColor(kFace, -40); });
    EXPECT_EQ(light.left(), red.left() - 1);
    // The light copy starts one column left of the caption, and the dark copy ends one row below
    // it, matching offsets of -1,0 and +1,+2 against the caption's 0,+1.
    EXPECT_EQ(dark.bottom(), red.bottom() + 1);

    // Hovering: the hover caption colour and the hover face.
    auto h = makeButton(0, size, QStringLiteral("Hi"));
    h->setHoverForeColor(0x00FF00);
    h->setHoverBackColor(0x404040);
    Access::setHovering(*h, true);
    img = Access::redraw(*h);
    // The hover caption covers the same glyph box as the flat one, so only its colour changes.
    EXPECT_EQ(boundsOf(img, [](Rgb c) { return c == 0x00FF00; }).size(), glyphs.size());
    // (45, 3) is face inside the frame and above the caption, so it shows the hover background.
    EXPECT_EQ(px(img, 45, 3), 0x404040u);

    // "||" is a line break: two lines, each as high as a single one.
    auto one = makeButton(0, {120, 60}, QStringLiteral("One"));
    auto two = makeButton(0, {120, 60}, QStringLiteral("One||Two"));
    const int h1 = Access::renderer(*one).captionRect().height();
    // The caption rectangle for two lines is exactly twice the single-line height.
    EXPECT_EQ(Access::renderer(*two).captionRect().height(), 2 * h1);
    two->setForeColor(kInk);
    img = Access::redraw(*two);
    const QRect ink = boundsOf(img, [](Rgb c) { return c == kInk; });
    // Ink taller than one line shows the second line is drawn, not only measured.
    EXPECT_GT(ink.height(), h1);
    // Word wrap inside a narrow button.
    auto wrap = makeButton(0, {60, 60}, QStringLiteral("alpha beta"));
    // "alpha beta" does not fit on one line in a 60-pixel button, so it wraps to two lines.
    EXPECT_EQ(Access::renderer(*wrap).captionRect().height(), 2 * h1);
}

TEST(GxRenderCaption, AlignmentAndEmptyCaption)
{
    struct Case
    {
        int align;
        int expectLeft; // -1: centred
    } cases[] = {{0, 4}, {1, -2}, {2, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        auto b = makeButton(2, {209, 41}, QStringLiteral("Channel"));
        b->setCaptionAlign(c.align);
        const QRect r = Access::renderer(*b).captionRect();
        // Align 0 puts the left edge at 4. Align 1 ends the rectangle at 209 - 4 = 205. Align 2
        // centres it with integer division, (209 - width) / 2.
        if (c.expectLeft == 4)
            EXPECT_EQ(r.left(), 4);
        else if (c.expectLeft == -2)
            EXPECT_EQ(r.left() + r.width(), 209 - 4);
        else
            EXPECT_EQ(r.left(), (209 - r.width()) / 2);
        // Every alignment centres vertically: (41 - height) / 2.
        EXPECT_EQ(r.top(), (41 - r.height()) / 2);
    }
}

// --- Pictures --------------------------------------------------------------

TEST(GxRenderPicture, PushedShiftsCaptionAndPicture)
{
    struct Case
    {
        const char *name;
        int style, shape;
        QPoint shift;
    } cases[] = {
        {"rectangle shifts right and down", 0, 0, {1, 1}},
        {"style 2 rectangle", 2, 0, {1, 1}},
        {"style 3 never shifts", 3, 0, {0, 0}},
        {"round shape shifts down only", 0, 4, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = makeButton(c.style, {100, 32}, QStringLiteral("Hi"));
        b->setButtonShape(c.shape);
        b->setForeColor(0x00FF00);
        b->setPicture(GxPicture(keyedPicture(), GxPicture::Type::Bitmap));
        auto blueAt = [](Rgb p) { return p == kBlue; };
        auto greenAt = [](Rgb p) { return p == 0x00FF00; };
        QImage img = Access::redraw(*b);
        // The picture is found by its blue body and the caption by its green text, both before the
        // press.
        const QRect pic = boundsOf(img, blueAt), cap = boundsOf(img, greenAt);
        Access::setFlags(*b, gx::Pressed | gx::Hot);
        img = Access::redraw(*b);
        ASSERT_FALSE(pic.isEmpty());
        // Each item's top-left corner moves by the case's shift once drawn pushed.
        EXPECT_EQ(boundsOf(img, blueAt).topLeft() - pic.topLeft(), c.shift);
        EXPECT_EQ(boundsOf(img, greenAt).topLeft() - cap.topLeft(), c.shift);
    }
}

TEST(GxRenderPicture, KeyedBitmapAndDisabledRasterOp)
{
    // Picture at the left (align 0), 16 pixels, vertically centred.
    auto b = makeButton(0, {60, 30});
    b->setPicture(GxPicture(keyedPicture(), GxPicture::Type::Bitmap));
    const QRect r = Access::renderer(*b).pictureRect();
    // The picture is 4 in from the left, and its top is (30 - 16) / 2 = 7.
    EXPECT_EQ(r, QRect(4, 7, 16, 16));
    QImage img = Access::redraw(*b);
    struct Probe
    {
        QPoint at;
        Rgb enabled, disabled;
    } probes[] = {
        {{0, 0}, kFace, kFace},                            // key
        {{1, 1}, kFace, kFace},                            // near key: also transparent
        {{14, 1}, gx::rgb(251, 0, 255), 0x808080},         // 4 away: drawn
        {{8, 8}, kBlue, 0x808080},                         // picture body; grey when disabled
        {{15, 15}, kFace, kFace},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(px(img, r.x() + p.at.x(), r.y() + p.at.y()), p.enabled) << p.at.x() << "," << p.at.y();
    // When disabled, the drawn picture pixels turn grey (0x808080), while keyed pixels still show
    // the face.
    b->setEnabled(false);
    img = Access::redraw(*b);
    for (const Probe &p : probes)
        EXPECT_EQ(px(img, r.x() + p.at.x(), r.y() + p.at.y()), p.disabled) << p.at.x() << "," << p.at.y();
}

TEST(GxRenderPicture, TransparentPixelsOfAlphaPictures)
{
    // A PNG-like picture: transparent background, a black square inside.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    auto b = makeButton(2, {60, 30});
    b->setPicture(GxPicture(img, GxPicture::Type::Bitmap));
    const QImage &out = Access::redraw(*b);
    const QRect r = Access::renderer(*b).pictureRect();
    // The opaque black square is drawn as it is.
    EXPECT_EQ(px(out, r.x() + 8, r.y() + 8), 0u);
    // A transparent pixel matches the face 30 columns to the right on the same row.
    EXPECT_EQ(px(out, r.x() + 1, r.y() + 8), px(out, r.x() + 30, r.y() + 8)); // face shows through
}

TEST(GxRenderPicture, Sizes40And48AndIcons)
{
    QImage wide(20, 10, QImage::Format_RGB32);
    wide.fill(gx::toQColor(kBlue));
    wide.setPixel(0, 0, gx::toPixel(kMagenta));
    auto isBlue = [](Rgb p) { return p == kBlue; };

    auto b = makeButton(0, {60, 40});
    b->setPicture(GxPicture(wide, GxPicture::Type::Bitmap));
    b->setPictureSize(3); // 40: stretched to the face minus 3 pixels
    // Size option 3 fills the face less 3 pixels on each side: 60 - 6 = 54 by 40 - 6 = 34.
    EXPECT_EQ(Access::renderer(*b).pictureRect(), QRect(3, 3, 54, 34));
    QImage img = Access::redraw(*b);
    EXPECT_EQ(boundsOf(img, isBlue), QRect(3, 3, 54, 34));

    b->setPictureSize(4); // 48: aspect kept within (SW-12) x (SH-12), centred
    // (60 - 12) x (40 - 12) = 48x28. A 2:1 picture fits as 48x24, centred at x (60 - 48) / 2 = 6
    // and y (40 - 24) / 2 = 8.
    EXPECT_EQ(Access::renderer(*b).pictureRect(), QRect(6, 8, 48, 24));
    img = Access::redraw(*b);
    EXPECT_EQ(boundsOf(img, isBlue), QRect(6, 8, 48, 24));

    // Icons are stretched to the picture box and keep their alpha.
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            icon.setPixel(x, y, qRgb(0, 0, 255));
    auto i = makeButton(0, {60, 30});
    i->setPicture(GxPicture(icon, GxPicture::Type::Icon));
    img = Access::redraw(*i);
    // The 8x8 icon doubles to the 16x16 box at (4, 7). Its blue block at 2-5 becomes 4-11, so the
    // box is offset by 4 and 8 pixels wide.
    EXPECT_EQ(boundsOf(img, isBlue), QRect(4 + 4, 7 + 4, 8, 8));
    // The icon's transparent corner leaves the face visible.
    EXPECT_EQ(px(img, 4, 7), kFace);
}

TEST(GxRenderPipeline, DelayedDrawingPaintsOnceAtTheEnd)
{
    auto b = makeButton(0, {60, 24});
    // img refers to the live buffer, so the reads below see whatever later paints leave there.
    const QImage &img = Access::redraw(*b);
    b->DelayDrawing(true);
    b->setBackColor(0x00FF00);
    b->setCaption(QStringLiteral("x"));
    EXPECT_EQ(px(img, 30, 5), kFace); // nothing reached the buffer
    b->DelayDrawing(false);
    // Ending the delay paints once and shows the colour set while drawing was delayed.
    EXPECT_EQ(px(img, 30, 5), 0x00FF00u);
}

TEST(GxRenderPipeline, TinyButtonsOfEveryStyleDrawInsideTheBuffer)
{
    // Layout clamps and picture fitting go negative on buttons this small;
    // every look must still stay inside its buffer (run under ASan in CI).
    QImage pic = keyedPicture();
    // All eight styles, four sizes, three picture-size options, three flag sets and both enabled
    // states: 8 × 4 × 3 × 3 × 2 = 576 redraws.
    for (int style = 0; style < 8; ++style)
        for (QSize size : {QSize(1, 1), QSize(3, 2), QSize(7, 5), QSize(12, 9)})
            for (int sizeOption : {0, 3, 4}) {
                SCOPED_TRACE(testing::Message() << "style " << style << " " << size.width() << "x" << size.height());
                auto b = makeButton(style, size, QStringLiteral("Wide caption||two"));
                b->setPicture(GxPicture(pic, GxPicture::Type::Bitmap));
                b->setPictureSize(sizeOption);
                b->setGradientMode(1);
                for (int flags : {0, int(gx::ShowDefault), gx::Pressed | gx::Hot})
                    for (bool on : {true, false}) {
                        b->setEnabled(on);
                        Access::setFlags(*b, flags);
                        // The buffer must keep the widget's size in every combination.
                        EXPECT_EQ(Access::redraw(*b).size(), size);
                    }
            }
}
