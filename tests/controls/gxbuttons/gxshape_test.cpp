// Window regions, inner regions, rims, region frames and the CustomClick
// movement of shaped buttons.
#include "controls/gxbuttons/gxpropertybag.h"
#include "gxtestaccess.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

using gx::Rgb;
using gxtest::makeButton;
using gxtest::px;
using Access = gxButtonsTestAccess;

namespace {

constexpr Rgb kFace = 0xC8D0D4;
constexpr Rgb kWhite = 0xFFFFFF;

// The region as text, one row per line, for readable failures.
std::string art(const QRegion &r, QSize size)
{
    std::string out = "\n";
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            out += r.contains(QPoint(x, y)) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Pixels of the widget's rectangle whose membership differs from expected.
int mismatches(const QRegion &r, QSize size, const std::function<bool(int, int)> &expected)
{
    int n = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            n += r.contains(QPoint(x, y)) != expected(x, y);
    return n;
}

using Pixels = std::vector<QPoint>;

bool listed(const Pixels &pixels, int x, int y)
{
    return std::find(pixels.begin(), pixels.end(), QPoint(x, y)) != pixels.end();
}

// 16x16, white background: a black block (2..13) with a white hole
// (7..9), a near-white pixel that counts as background and one that is
// just too far from white to count.
QImage whiteKeyedPicture(QRgb block = qRgb(0, 0, 0))
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            img.setPixel(x, y, block);
    for (int y = 7; y < 10; ++y)
        for (int x = 7; x < 10; ++x)
            img.setPixel(x, y, qRgb(255, 255, 255));
    img.setPixel(4, 3, qRgb(253, 254, 252)); // within +/-3 of white
    img.setPixel(11, 4, qRgb(251, 255, 255)); // 4 away in red
    return img;
}

bool pictureBackground(const QImage &pic, int x, int y)
{
    const QRgb p = pic.pixel(x, y);
    return qRed(p) >= 252 && qGreen(p) >= 252 && qBlue(p) >= 252;
}

} // namespace

TEST(GxShapeRegions, RectangleCornerCutsPerStyle)
{
    // Triangle cuts (0,0)(2,0)(0,2) at the top and (0,SH)(3,SH)(0,SH-3) at
    // the bottom, the region running to SW + 1 / SH + 1: each corner loses
    // the three pixels outside a one-pixel diagonal step, which style 2
    // fills with its frame colour at (1,1), (1,SH-2), (SW-2,1), (SW-2,SH-2).
    const QSize size(20, 10);
    const Pixels triangles = {{0, 0}, {1, 0}, {0, 1},   {0, 9},   {1, 9},   {0, 8},
                              {19, 0}, {18, 0}, {19, 1}, {19, 9}, {18, 9}, {19, 8}};
    struct Case
    {
        int style;
        bool enabled;
        Pixels cut;
    } cases[] = {
        {0, true, {}},
        {1, true, {{0, 0}, {0, 9}, {19, 0}, {19, 9}}},
        {2, true, triangles},
        {3, true, {{0, 9}, {19, 0}}}, // top-left and bottom-right stay square
        {3, false, {}},               // disabled: all square
        {4, true, {}},
        {5, true, {}},
        {6, true, {}},
        {7, true, triangles},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.enabled ? "" : " disabled"));
        auto b = makeButton(c.style, size);
        b->setEnabled(c.enabled);
        const QRegion mask = b->mask();
        EXPECT_EQ(mismatches(mask, size, [&](int x, int y) { return !listed(c.cut, x, y); }), 0) << art(mask, size);
        EXPECT_EQ(Access::renderer(*b).windowRegion(), mask);
        EXPECT_TRUE(Access::renderer(*b).innerRegion1().isNull());
    }
}

TEST(GxShapeRegions, DiagonalShapesSlantAndKeepTheSquareEndsCuts)
{
    // 30 x 10: slant D = SH + 1 = 11; the left edge runs from (0,0) to
    // (D, SH+1), the right one from (SW-D+1, 0) to (SW+1, SH+1).
    const QSize size(30, 10);
    const int d = 11;
    struct Case
    {
        const char *name;
        int shape, style;
        int L, R;
        std::function<bool(int, int)> inside;
    } cases[] = {
        {"both ends slanted, style 2: no corner cuts", 3, 2, d, 30 - d,
         [](int x, int y) { return x >= y && x < 20 + y; }},
        {"left slant, style 2: right end keeps its triangle cuts", 1, 2, d, 30,
         [](int x, int y) {
             const Pixels cut = {{29, 0}, {28, 0}, {29, 1}, {29, 9}, {28, 9}, {29, 8}};
             return x >= y && !listed(cut, x, y);
         }},
        {"right slant, style 1: left end keeps its pixel cuts", 2, 1, 0, 30 - d,
         [](int x, int y) { return x < 20 + y && !listed({{0, 0}, {0, 9}}, x, y); }},
        {"right slant, style 3: only the bottom-left pixel", 2, 3, 0, 30 - d,
         [](int x, int y) { return x < 20 + y && !listed({{0, 9}}, x, y); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = makeButton(c.style, size);
        b->setButtonShape(c.shape);
        ASSERT_EQ(b->size(), size);
        EXPECT_EQ(mismatches(b->mask(), size, c.inside), 0) << art(b->mask(), size);
        EXPECT_EQ(Access::renderer(*b).textLeft(), c.L);
        EXPECT_EQ(Access::renderer(*b).textRight(), c.R);
    }
}

TEST(GxShapeRegions, NarrowDiagonalButtonsWidenInStepsOfFive)
{
    struct Case
    {
        QSize size;
        int width; // until SW - (SH + 1) >= 5
    } cases[] = {
        {{10, 20}, 30}, // 15, 20, 25, 30
        {{25, 20}, 30}, // 25 - 21 = 4: one step
        {{26, 20}, 26}, // exactly 5 wider: unchanged
        {{5, 4}, 10},
    };
    for (const Case &c : cases) {
        for (int shape : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " shape " << shape);
            auto b = makeButton(0, c.size);
            b->setButtonShape(shape);
            EXPECT_EQ(b->width(), c.width);
            EXPECT_EQ(b->height(), c.size.height());
            EXPECT_EQ(Access::redraw(*b).size(), QSize(c.width, c.size.height()));
            // The square end reaches the new right edge.
            if (shape == 1) {
                EXPECT_EQ(Access::renderer(*b).textRight(), c.width);
            }
        }
    }
}

TEST(GxShapeRegions, EllipseWithInnerRegionsAndRim)
{
    const QSize size(40, 20);
    auto b = makeButton(0, size);
    b->setButtonShape(4);
    const QRegion mask = b->mask();
    const GxRenderer &r = Access::renderer(*b);
    EXPECT_EQ(r.windowRegion(), mask);
    EXPECT_EQ(mismatches(mask, size, [&](int x, int y) { return mask.contains(QPoint(39 - x, y)); }), 0)
        << art(mask, size);
    EXPECT_EQ(mismatches(mask, size, [&](int x, int y) { return mask.contains(QPoint(x, 19 - y)); }), 0);
    for (QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(39, 19)})
        EXPECT_FALSE(mask.contains(corner));
    for (QPoint extreme : {QPoint(0, 10), QPoint(39, 9), QPoint(20, 0), QPoint(19, 19)})
        EXPECT_TRUE(mask.contains(extreme));
    EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 40, 20));

    // Inner regions: one and two pixels inside the outline.
    EXPECT_TRUE((r.innerRegion1() - mask).isEmpty());
    EXPECT_TRUE((r.innerRegion2() - r.innerRegion1()).isEmpty());
    EXPECT_EQ(r.innerRegion1().boundingRect(), QRect(1, 1, 38, 18));
    EXPECT_EQ(r.innerRegion2().boundingRect(), QRect(2, 2, 36, 16));

    // The rim outside inner region 1 keeps the white-to-grey shading that
    // the shape painted; the face fills inner region 1.
    const QImage &img = Access::redraw(*b);
    EXPECT_EQ(px(img, 20, 0), kWhite);
    EXPECT_LT(gx::red(px(img, 20, 19)), 0x90);
    EXPECT_EQ(px(img, 20, 10), kFace);
}

TEST(GxShapeRegions, PictureOutlineHasHolesWhereThePictureIsWhite)
{
    const QImage pic = whiteKeyedPicture();
    auto b = makeButton(0, {64, 32});
    b->setPicture(GxPicture(pic, GxPicture::Type::Bitmap));
    b->setButtonShape(8);
    // Refitted to the picture's aspect ratio, 2 pixels per picture pixel.
    ASSERT_EQ(b->size(), QSize(32, 32));
    EXPECT_EQ(b->PictureSize(), 4);
    const QRegion mask = b->mask();
    EXPECT_EQ(mismatches(mask, {32, 32}, [&](int x, int y) { return !pictureBackground(pic, x / 2, y / 2); }), 0)
        << art(mask, {32, 32});
    EXPECT_FALSE(mask.contains(QPoint(8, 6)));  // the near-white pixel
    EXPECT_TRUE(mask.contains(QPoint(22, 8)));  // the not-quite-white one
    EXPECT_FALSE(mask.contains(QPoint(16, 16))); // the hole

    // Inner regions: the outline less everything within 1 and 2 pixels of
    // the background.
    const GxRenderer &r = Access::renderer(*b);
    EXPECT_TRUE(r.innerRegion1().contains(QPoint(5, 12)));
    EXPECT_FALSE(r.innerRegion1().contains(QPoint(4, 12)));
    EXPECT_FALSE(r.innerRegion1().contains(QPoint(13, 16))); // next to the hole
    EXPECT_TRUE(r.innerRegion2().contains(QPoint(6, 12)));
    EXPECT_FALSE(r.innerRegion2().contains(QPoint(5, 12)));
    EXPECT_EQ(r.innerRegion1().boundingRect().topLeft(), QPoint(5, 5));
    EXPECT_EQ(r.innerRegion2().boundingRect().topLeft(), QPoint(6, 6));

    // Without its picture the button is a rectangle again.
    b->setPicture(GxPicture());
    EXPECT_EQ(b->ButtonShape(), 0);
    EXPECT_EQ(mismatches(b->mask(), b->size(), [](int, int) { return true; }), 0) << art(b->mask(), b->size());
    EXPECT_TRUE(Access::renderer(*b).innerRegion1().isNull());
}

TEST(GxShapeRegions, CustomShapeWithoutPictureKeepsTheRegionItHad)
{
    // Saved values from elsewhere: a picture shape but no picture.
    QWidget container;
    gxButtons_H b(&container);
    b.setGeometry(0, 0, 40, 20);
    b.setButtonStyle(2);
    const QRegion before = b.mask();
    ASSERT_FALSE(before.isEmpty());
    GxPropertyBag bag;
    bag.WriteProperty(QStringLiteral("BackStyle"), 2);
    bag.WriteProperty(QStringLiteral("Shape"), 8);
    b.ReadProperties(bag);
    EXPECT_EQ(b.ButtonShape(), 8);
    EXPECT_EQ(b.mask(), before);
    EXPECT_EQ(b.size(), QSize(40, 20));
}

TEST(GxShapeFrames, RegionFrameIsDrawnOverTheScreenImageOnly)
{
    struct Case
    {
        const char *name;
        int style, shape;
        QSize size;
        int flags;
        bool hovering;
        Rgb colour;
        bool inner2; // which region is framed: inner 1 or inner 2
    } cases[] = {
        {"style 2 ellipse shown as default", 2, 4, {40, 20}, gx::ShowDefault, false, 0xEF826B, false},
        {"style 2 ellipse under the mouse", 2, 5, {40, 20}, 0, true, 0x0096E7, false},
        {"style 0 picture shape shown as default", 0, 8, {64, 32}, gx::ShowDefault, false, 0x000000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto b = makeButton(c.style, c.size);
        if (c.shape >= 7)
            b->setPicture(GxPicture(whiteKeyedPicture(qRgb(0, 0, 255)), GxPicture::Type::Bitmap));
        b->setButtonShape(c.shape);
        Access::setFlags(*b, c.flags);
        Access::setHovering(*b, c.hovering);
        const GxRenderer &r = Access::renderer(*b);
        const QRegion framed = c.inner2 ? r.innerRegion2() : r.innerRegion1();
        const QRect box = framed.boundingRect();
        const QPoint top(box.center().x(), box.top());
        const QImage shown = Access::shown(*b);
        EXPECT_EQ(px(shown, top.x(), top.y()), c.colour);
        EXPECT_NE(px(r.buffer(), top.x(), top.y()), c.colour);

        // The next redraw without the frame shows the buffer again.
        Access::setFlags(*b, 0);
        Access::setHovering(*b, false);
        const QImage plain = Access::shown(*b);
        EXPECT_EQ(plain, r.buffer());
    }
}

TEST(GxShapeClick, PushedCommandButtonMovesOnePixelAndBack)
{
    const QPoint steps[9] = {{0, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}, {1, 0}, {0, 1}, {-1, 0}};
    QWidget container;
    container.resize(200, 200);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(testing::Message() << "CustomClick " << n);
        auto *b = new gxButtons_H(&container);
        b->setGeometry(50, 40, 60, 24);
        b->setButtonStyle(2);
        b->setCustomClick(n);
        const QImage normal = Access::redraw(*b);

        Access::setFlags(*b, gx::Pressed | gx::Hot);
        const QImage duringMove = Access::redraw(*b);
        EXPECT_EQ(b->pos(), QPoint(50, 40) + steps[n]);
        EXPECT_TRUE(b->stateFlags() & gx::Shifted);
        EXPECT_EQ(duringMove, normal); // the move pass paints nothing

        // The refresh that follows paints the pushed face where it now is.
        QCoreApplication::processEvents();
        EXPECT_NE(Access::renderer(*b).buffer(), normal);
        EXPECT_EQ(b->pos(), QPoint(50, 40) + steps[n]);

        Access::setFlags(*b, b->stateFlags() & ~(gx::Pressed | gx::Hot));
        Access::redraw(*b);
        EXPECT_EQ(b->pos(), QPoint(50, 40));
        EXPECT_FALSE(b->stateFlags() & gx::Shifted);
        delete b;
    }
}

TEST(GxShapeClick, OnlyCommandButtonsWithCustomClickMove)
{
    QWidget container;
    struct Case
    {
        int mode, customClick;
    } cases[] = {{0, 0}, {1, 4}, {2, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " CustomClick " << c.customClick);
        gxButtons_H b(&container);
        b.setGeometry(10, 10, 60, 24);
        b.setMode(c.mode);
        b.setCustomClick(c.customClick);
        Access::setFlags(b, gx::Pressed | gx::Hot);
        EXPECT_FALSE(b.MoveForClick());
        Access::redraw(b);
        EXPECT_EQ(b.pos(), QPoint(10, 10));
    }
}

// Style 5 on a round shape in a designer: a dotted outline in the
// container's colour darkened by 32, and what follows (here the focus mark)
// stays inside inner region 1. The running program shows neither.
TEST(GxShapeStyle5, DesignerOutlineAndInnerClipOfRoundShapes)
{
    constexpr Rgb kOutline = 0x606060; // ShiftColor(0x808080, -32)
    const QSize size(60, 30);
    for (int shape : {4, 5, 6}) {
        for (bool design : {true, false}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << (design ? " designer" : " running"));
            QWidget container;
            container.setProperty("UserMode", !design);
            container.setProperty("BackColor", 0x808080);
            auto *b = new gxButtons_H(&container);
            b->DelayDrawing(true);
            b->setButtonStyle(5);
            b->setButtonShape(shape);
            b->resize(size);
            b->DelayDrawing(false);
            Access::setFlags(*b, gx::ShowDefault);
            const QImage &img = Access::redraw(*b);
            const Rgb face = Access::renderer(*b).faceColour();
            const QRegion inner1 = Access::renderer(*b).innerRegion1();

            int outline = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    outline += px(img, x, y) == kOutline;
            if (!design) {
                EXPECT_EQ(outline, 0);
                // The focus mark reaches the corner of its box, outside the ellipse.
                EXPECT_NE(px(img, 5, 3), face);
                continue;
            }
            EXPECT_GT(outline, 40);
            // Right and bottom edges are left out, as by Ellipse(0, 0, SW - 1, SH - 1).
            for (int x = 0; x < size.width(); ++x)
                EXPECT_NE(px(img, x, size.height() - 1), kOutline) << x;
            for (int y = 0; y < size.height(); ++y)
                EXPECT_NE(px(img, size.width() - 1, y), kOutline) << y;
            // Dotted: the flat top has outline pixels with face pixels between them.
            int first = -1, last = -1, gaps = 0;
            for (int x = 0; x < size.width(); ++x)
                if (px(img, x, 0) == kOutline) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            ASSERT_GE(first, 0);
            for (int x = first; x <= last; ++x)
                gaps += px(img, x, 0) == face;
            EXPECT_GT(gaps, 0);
            // Outside inner region 1 there is only face and outline; the
            // focus mark still shows inside it.
            int stray = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (!inner1.contains(QPoint(x, y)) && px(img, x, y) != face && px(img, x, y) != kOutline)
                        ++stray;
            EXPECT_EQ(stray, 0);
            EXPECT_NE(px(img, 31, 3), face);
        }
    }
}
