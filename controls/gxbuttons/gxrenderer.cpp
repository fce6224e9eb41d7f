/*
 * Paints a button into an offscreen RGB32 image through a canvas and works out the window region
 * its shape cuts. The stages feed each other: UpdateBuffer sizes the buffer, and SetupResources
 * prepares the pixel font, the picture's size and kind, and the style's face, hover, shadow and
 * checked colours. ApplyShape builds the region, the inner regions and the text span
 * m_textLeft..m_textRight, and LayoutContent places caption and picture inside that span. Redraw
 * then hands over to the look's style function and may frame the region on a screen copy. Each
 * entry point first constructs a Using guard from the state it is given, and later reads go
 * through m_s.
 */
#include "controls/gxbuttons/gxrenderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QVector>
#include <algorithm>
#include <cmath>

using gx::Rgb;
using gx::ShiftColor;
using gx::TranslateColor;

namespace {
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kGrey = 0x808080;

// A GDI rectangle (right and bottom exclusive) as a QRect.
QRect box(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

// Pictures with an alpha channel (PNG, GIF) whose top-left pixel is
// transparent get magenta in every transparent pixel, so the key colour
// marks exactly those; otherwise alpha is dropped.
QImage opaquePicture(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    // Only a picture with alpha whose top-left pixel is under half opaque is keyed: a PNG with a
    // transparent corner gets magenta in every pixel below alpha 128, while one with an opaque
    // corner just loses its alpha.
    const bool keyed = img.hasAlphaChannel() && qAlpha(img.pixel(0, 0)) < 128;
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = (keyed && qAlpha(row[x]) < 128) ? 0xFFFF00FFu : (row[x] | 0xFF000000u);
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

int textAlignment(int captionAlign)
{
    // Caption alignment 0 is left, 1 right and any other value centred, the same cases
    // LayoutContent uses.
    switch (captionAlign) {
    case 0: return Qt::AlignLeft;
    case 1: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}
} // namespace

// A size of 0 means the 16-pixel default.
int GxRenderer::pictureSizePx() const { return m_s->pictureSizePx == 0 ? 16 : m_s->pictureSizePx; }

QString GxRenderer::captionText() const
{
    QString s = m_s->caption;
    // A double bar is a line break: "Save||All" draws on two lines.
    s.replace(QLatin1String("||"), QLatin1String("\n"));
    return s;
}

// ---------------------------------------------------------------------------
// Resources

void GxRenderer::UpdateBuffer(const GxButtonState &s, bool recreate)
{
    const Using state(*this, s);
    // Without recreate, only the framed screen copy made by FrameWindowRegion is dropped; Redraw
    // calls this just before framing again.
    if (!recreate) {
        // The screen shows the buffer as it is; paintEvent blits it.
        m_shown = QImage();
        return;
    }
    // Negative sizes clamp to zero, and an empty size leaves a null buffer, for which Redraw draws
    // nothing.
    const QSize size(std::max(SW(), 0), std::max(SH(), 0));
    // The buffer is reallocated and filled black only when its size changes; otherwise its pixels
    // are kept.
    if (m_buffer.size() != size) {
        m_buffer = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
        if (!m_buffer.isNull())
            m_buffer.fill(Qt::black);
    }
    // The canvas is pointed at the buffer again because the QImage may just have been replaced.
    m_canvas.setImage(&m_buffer);
    SetupResources(s, Resource::Font);
}

void GxRenderer::SetupResources(const GxButtonState &s, Resource what)
{
    const Using state(*this, s);
    switch (what) {
    case Resource::Font: {
        // For example 9.75 points becomes 13 pixels (9.75 × 20 / 15) and 8.25 points becomes 11; a
        // font already set in pixels is kept as it is.
        m_font = s.font;
        // Point sizes become pixel heights at 15 twips per pixel, so a
        // caption measures the same whatever DPI the screen reports.
        if (m_font.pointSizeF() > 0)
            m_font.setPixelSize(std::max(1, int(std::lround(m_font.pointSizeF() * 20.0 / 15.0))));
        // Without antialiasing each glyph pixel is either drawn or not, which suits the alpha
        // threshold in BuildCaptionMask; a new font also invalidates the cached caption runs.
        m_font.setStyleStrategy(QFont::NoAntialias);
        m_font.setKerning(false);
        m_captionRunsValid = false;
        break;
    }
    case Resource::Picture: {
        const GxPicture &pic = m_s->picture;
        // Dropping the scaled bitmap makes DrawPicture or LayoutContent rebuild it at the next
        // size they need; only the picture's size and kind are kept here.
        m_scaled = QImage();
        if (pic.isEmpty()) {
            m_pictureWidth = m_pictureHeight = 0;
            m_pictureIsIcon = false;
        } else {
            m_pictureWidth = pic.image().width();
            m_pictureHeight = pic.image().height();
            m_pictureIsIcon = pic.isIcon();
        }
        break;
    }
    case Resource::BackColor: {
        // Each look derives its face, hover face, shadow and checked face from the back colours:
        // back 0x808080 under style 7 gives a face of 0x9F9F9F (each channel plus 31), and under
        // style 2 the shadow is the face shifted 32 darker.
        const Rgb back = TranslateColor(m_s->backColor);
        const Rgb hoverBack = TranslateColor(m_s->hoverBackColor);
        switch (m_s->buttonStyle) {
        case 7:
            m_face = ShiftColor(back, 31);
            m_hoverFace = ShiftColor(hoverBack, 31);
            m_shadow = ShiftColor(kGrey, -16);
            m_checkedFace = ShiftColor(kGrey, 16, true);
            break;
        case 2:
            m_face = ShiftColor(back, 48, true);
            m_hoverFace = ShiftColor(hoverBack, 48, true);
            m_shadow = ShiftColor(m_face, -32, true);
            m_checkedFace = ShiftColor(kWhite, -32, true);
            break;
        case 3:
            m_face = back;
            m_hoverFace = hoverBack;
            m_shadow = ShiftColor(kGrey, 12);
            m_checkedFace = ShiftColor(m_shadow, 31);
            break;
        default:
            m_face = back;
            m_hoverFace = hoverBack;
            m_shadow = back;
            m_checkedFace = ShiftColor(kWhite, -32);
            break;
        }
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// Shapes and regions
//
// Corner cuts of a rectangle (styles 2 and 7), as polygons with one more
// pixel of room at the far edges, where the region runs to SW + 1 / SH + 1:
//
//     ..#####..      top: (0,0) (2,0) (0,2)       every corner ends up
//     .#######.                                  losing three pixels in a
//     #########                                  diagonal step
//     .#######.      bottom: (0,SH) (3,SH) (0,SH-3)
//     ..#####..
//
// Diagonal shapes slant by D = SH + 1 (45 degrees); L and R are the ends of
// the square part that captions and edges use.

namespace {

QRegion triangle(QPoint a, QPoint b, QPoint c)
{
    return QRegion(QPolygon({a, b, c}), Qt::WindingFill);
}

// The pixels whose centres lie inside the ellipse inscribed in [l, r) x
// [t, b): symmetric about both axes, as a drawn ellipse is.
QRegion ellipseRegion(int l, int t, int r, int b)
{
    // a and c are the half width and half height; each row keeps the pixels whose centres fall
    // inside the ellipse on that row's centre line. For a 4 by 4 box the rows are 2, 4, 4 and 2
    // pixels wide: on row 0 the half width is about 1.32, which keeps pixels 1 and 2.
    const double a = (r - l) / 2.0, c = (b - t) / 2.0;
    if (a <= 0 || c <= 0)
        return {};
    const double cx = l + a, cy = t + c;
    QVector<QRect> rows;
    for (int y = t; y < b; ++y) {
        const double dy = (y + 0.5 - cy) / c;
        const double hw = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int x0 = int(std::ceil(cx - hw - 0.5));
        const int x1 = int(std::floor(cx + hw - 0.5));
        if (x1 >= x0)
            rows.push_back(QRect(x0, y, x1 - x0 + 1, 1));
    }
    QRegion out;
    out.setRects(rows.constData(), int(rows.size()));
    return out;
}

// Runs of set cells, row by row, as one region (one rectangle per run).
QRegion runsRegion(const std::vector<std::uint8_t> &mask, int w, int h)
{
    QVector<QRect> rects;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *row = mask.data() + std::size_t(y) * w;
        for (int x = 0; x < w;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && row[x])
                ++x;
            rects.push_back(QRect(start, y, x - start, 1));
        }
    }
    QRegion out;
    out.setRects(rects.constData(), int(rects.size()));
    return out;
}

// Every run grown by k pixels on all sides is the mask dilated by a
// (2k + 1) square; done as two separable passes.
std::vector<std::uint8_t> dilate(const std::vector<std::uint8_t> &mask, int w, int h, int k)
{
    std::vector<std::uint8_t> across(mask.size()), out(mask.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t v = 0;
            // Both passes stop at the first set cell in their window and clip that window at the
            // borders; with k = 2, a single set cell at (5, 5) becomes the 5 by 5 block from (3,
            // 3) to (7, 7).
            for (int i = std::max(0, x - k); i <= std::min(w - 1, x + k) && !v; ++i)
                v = mask[std::size_t(y) * w + i];
            across[std::size_t(y) * w + x] = v;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t v = 0;
            for (int j = std::max(0, y - k); j <= std::min(h - 1, y + k) && !v; ++j)
                v = across[std::size_t(j) * w + x];
            out[std::size_t(y) * w + x] = v;
        }
    return out;
}

// Pixel cuts (style 1, style 3 while enabled) or triangle cuts (styles 2
// and 7) at the square ends of the outline.
void cutCorners(QRegion &region, int style, bool enabled, int sw, int sh, bool left, bool right)
{
    // left and right choose which ends are cut, so a diagonal shape cuts only its square end.
    if (style == 1 || (style == 3 && enabled)) {
        // Style 3 keeps its top-left and bottom-right corners square.
        if (left) {
            if (style == 1)
                region -= QRect(0, 0, 1, 1);
            region -= QRect(0, sh - 1, 1, 1);
        }
        if (right) {
            region -= QRect(sw - 1, 0, 1, 1);
            if (style == 1)
                region -= QRect(sw - 1, sh - 1, 1, 1);
        }
    } else if (style == 2 || style == 7) {
        if (left) {
            region -= triangle({0, 0}, {2, 0}, {0, 2});
            region -= triangle({0, sh}, {3, sh}, {0, sh - 3});
        }
        if (right) {
            region -= triangle({sw, 0}, {sw - 2, 0}, {sw, 2});
            region -= triangle({sw, sh}, {sw - 3, sh}, {sw, sh - 3});
        }
    }
}

} // namespace

QSize GxRenderer::ShapeSize(const GxButtonState &s) const
{
    const Using state(*this, s);
    const int shape = s.buttonShape, sw = SW(), sh = SH();
    // Diagonal shapes need a square part of at least 5 pixels besides the slant of SH + 1, so the
    // width grows in steps of 5: SW 20 and SH 20 try 20, 25 and 30 and stop at 30, leaving 9.
    // Picture shapes take the fitted picture size, and everything else keeps the state's size.
    if (shape >= 1 && shape <= 3) {
        int wanted = sw;
        while (wanted - (sh + 1) < 5)
            wanted += 5;
        return QSize(wanted, sh);
    }
    if (shape == 7 || shape == 8) {
        // A zero-sized fit, as with no picture, falls back to the state's size.
        const QSize fit = FitPicture(sw, sh);
        if (fit.width() > 0 && fit.height() > 0)
            return fit;
    }
    return s.size;
}

// White at the top to grey at the bottom: the rim of round and picture shapes.
void GxRenderer::PaintRim()
{
    // Mode 3 runs down the button starting from colour A, so white is at the top; the caller's
    // mode is restored afterwards.
    const int saved = m_gradientMode;
    m_gradientMode = 3;
    DrawGradient(kWhite, kGrey);
    m_gradientMode = saved;
}

bool GxRenderer::ApplyShape(const GxButtonState &s)
{
    const Using state(*this, s);
    // The text span starts as the full width; diagonal shapes narrow it to their square part.
    m_textLeft = 0;
    m_textRight = SW();
    m_canvas.setImage(&m_buffer);
    // Clearing the clip and the inner regions lets the rim and frames below reach the whole buffer
    // before new insets are built.
    m_canvas.setClip(QRegion());
    m_inner1 = QRegion();
    m_inner2 = QRegion();

    const int shape = m_s->buttonShape, style = m_s->buttonStyle;
    const int sw = SW(), sh = SH();
    QRegion region;
    if (shape == 0) {
        region = QRegion(0, 0, sw + 1, sh + 1);
        cutCorners(region, style, enabled(), sw, sh, true, true);
    } else if (shape >= 1 && shape <= 3) {
        // The button has been widened to ShapeSize already.
        const int d = sh + 1;
        // With d = SH + 1 the slant is 45 degrees: for SH 20, SW 50 and shape 3 the polygon is
        // (0,0), (21,21), (51,21), (30,0) and the text span runs from 21 to 29. Shape 1 slants
        // only the left end, shape 2 only the right.
        QPoint p1(0, sh + 1), p3(sw + 1, 0);
        if (shape == 1 || shape == 3) {
            p1 = QPoint(d, sh + 1);
            m_textLeft = d;
        }
        if (shape == 2 || shape == 3) {
            p3 = QPoint(sw - d + 1, 0);
            m_textRight = sw - d;
        }
        region = QRegion(QPolygon({QPoint(0, 0), p1, QPoint(sw + 1, sh + 1), p3}), Qt::WindingFill);
        // Shape 3 has no square corners; shape 1 cuts its right end and shape 2 its left.
        if (shape != 3)
            cutCorners(region, style, enabled(), sw, sh, shape == 2, shape == 1);
    } else if (shape >= 4 && shape <= 6) {
        region = ellipseRegion(0, 0, sw, sh);
        // Style 5 paints no rim; shape 6 gets a black one-pixel frame (colour 0) instead of the
        // white-to-grey rim.
        if (style != 5) {
            if (shape == 6)
                m_canvas.frameRegion(region, 0);
            else
                PaintRim();
        }
        // The inner regions, one and two pixels in, are the clips PaintRing later confines
        // painting to.
        m_inner1 = ellipseRegion(1, 1, sw - 1, sh - 1);
        m_inner2 = ellipseRegion(2, 2, sw - 2, sh - 2);
    } else if (shape == 7 || shape == 8) {
        // Picture shapes return early: their outline and inner regions are set inside
        // ApplyCustomShape, and on false the window keeps its previous region.
        const bool built = ApplyCustomShape();
        if (m_textRight == 0)
            m_textRight = SW();
        return built;
    } else {
        // No such shape: the plain rectangle.
        region = QRegion(0, 0, sw + 1, sh + 1);
    }
    m_windowRegion = region;
    if (m_textRight == 0)
        m_textRight = SW();
    return true;
}

// The outline of the picture: everything but its key-coloured runs. Without
// a picture size the window keeps the region it had.
bool GxRenderer::ApplyCustomShape()
{
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return false;
    const QSize fit = FitPicture(SW(), SH());
    if (fit.width() <= 0 || fit.height() <= 0)
        return false; // nothing to cut a window from: keep the old region
    // The button has been refitted to ShapeSize already.
    const int sw = SW(), sh = SH();
    m_textRight = sw;

    // The outline and both inner regions start as the full button; PreparePicture then subtracts
    // the key runs from each, from the inner ones grown by one and two pixels.
    QRegion region(0, 0, sw, sh);
    m_inner1 = region;
    m_inner2 = region;
    PreparePicture(sw, sh, &region);

    // Inner regions start 1 and 2 pixels inside the outline's bounding box,
    // also where the picture touches its own border.
    const QPoint origin = region.boundingRect().topLeft();
    if (!m_inner1.isEmpty())
        m_inner1.translate(origin + QPoint(1, 1) - m_inner1.boundingRect().topLeft());
    if (!m_inner2.isEmpty())
        m_inner2.translate(origin + QPoint(2, 2) - m_inner2.boundingRect().topLeft());

    // Shape 8 gets the white-to-grey rim and shape 7 its outline framed in the back colour; later
    // painting is clipped to inner region 1.
    if (m_s->buttonShape == 8)
        PaintRim();
    else
        m_canvas.frameRegion(region, TranslateColor(m_s->backColor));
    m_canvas.setClip(m_inner1);

    m_windowRegion = region;
    return true;
}

// ---------------------------------------------------------------------------
// Layout

QSize GxRenderer::FitPicture(int w, int h) const
{
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return QSize(0, 0);
    // The smaller ratio makes the whole picture fit with its aspect kept: 32 by 16 into 40 by 40
    // gives f = 1.25 and 40 by 20.
    const double f = std::min(double(w) / m_pictureWidth, double(h) / m_pictureHeight);
    return QSize(int(std::lround(m_pictureWidth * f)), int(std::lround(m_pictureHeight * f)));
}

void GxRenderer::LayoutContent(const GxButtonState &s, bool rebuildPicture)
{
    const Using state(*this, s);
    const int sw = SW(), sh = SH(), shape = m_s->buttonShape;
    const int L = m_textLeft, R = m_textRight;
    m_captionRunsValid = false;
    // Lx is the left edge of the usable face, B its right edge and Rx the width the centring uses;
    // by default they are 0, the text span's right end and SW.
    int Lx = 0, Rx = R, B = sw;
    switch (shape) {
    // E.g. shape 1 with L = 21 and SW = 50 gives Lx = 21 - 7 + 3 = 17, Rx = 33 and B = 50.
    case 1: Lx = L - L / 3 + 3; Rx = sw - Lx; break;
    case 2: Rx = B = R + (sw - R) / 3; break;
    case 3: Lx = L - L / 3 + 3; B = R + (sw - R) / 3; Rx = B - Lx; break;
    case 7:
    case 8: Lx = 3; Rx = B = R - 3; break;
    default: break;
    }

    const int sizePx = pictureSizePx();
    const int align = m_s->pictureAlign;
    // Pictures of up to 32 pixels share the face with the caption: PL or PR reserve room at the
    // side for alignments 0 to 3, PT or PB above or below for 4 and 5. Sizes 40 and 48 are placed
    // separately below.
    const int P = (hasPicture() && sizePx <= 32) ? sizePx : 0;
    const int PL = (align == 0 || align == 1) ? P : 0;
    const int PR = (align == 2 || align == 3) ? P : 0;
    const int PT = align == 4 ? P : 0;
    const int PB = align == 5 ? P : 0;

    const QString text = captionText();
    const bool hasCaption = !text.isEmpty();
    int textW = 0, textH = 0;
    if (hasCaption) {
        const QFontMetrics fm(m_font);
        // The caption is measured with word wrap in the face less 4-pixel margins and the
        // picture's room, never narrower than 1 pixel.
        const QRect avail(0, 0, std::max(1, Rx - 8 - PL - PR), std::max(1, sh - 8 - PT - PB));
        const QRect br = fm.boundingRect(avail, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                                         text);
        textW = br.width();
        textH = br.height();
        // Embossed captions grow by 2 pixels for the offset copies DrawCaption draws at (-1, 0)
        // and (1, 2).
        if (m_s->captionStyle != 0) {
            textW += 2;
            textH += 2;
        }
    }

    int cx = 0;
    switch (m_s->captionAlign) {
    // Left alignment leaves a 4-pixel margin, then the picture and a 4-pixel gap; right alignment
    // mirrors this from B.
    case 0: cx = Lx + 4 + PL + (PL > 0 ? 4 : 0); break;
    case 1: cx = B - 4 - PR - textW - (PR > 0 ? 4 : 0); break;
    default:
        // Centred with a picture beside the caption, the pair is centred together: Lx 0, Rx 100,
        // textW 40, P 16 and alignment 1 give cx = 4 + 16 + 20 = 40 and the picture at 20, so the
        // pair spans 20 to 80.
        if (PL > 0 && align == 1)
            cx = Lx + 4 + PL + (Rx - (textW + PL + 4)) / 2;
        else if (PR > 0 && align == 3)
            cx = Lx + (Rx - (textW + PR + 4)) / 2;
        else
            cx = Lx + PL + (Rx - PL - PR - textW) / 2;
        break;
    }

    int cy = (sh - textH) / 2;
    int px = 0, py = 0;
    if (P > 0) {
        switch (align) {
        case 0: px = Lx + 4; break;
        // Alignments 1 and 3 put the picture 4 pixels before or after the caption, or against the
        // face edge when there is no caption.
        case 1: px = hasCaption ? cx - 4 - P : Lx + 4; break;
        case 2: px = B - 4 - P; break;
        case 3: px = hasCaption ? cx + textW + 4 : B - 4 - P; break;
        case 4:
            // With the picture above the caption the pair is centred: SH 40, textH 12 and P 16
            // give py = 6 and cy = 24, 2 pixels under the picture.
            py = (sh - (textH + P)) / 2;
            cy = py + 2 + P;
            break;
        case 5: {
            // With the caption above the picture, the caption starts 2 pixels below the pair's top
            // and the picture 2 pixels below the caption's end.
            const int t = (sh - (textH + P)) / 2;
            cy = t + 2;
            py = t + textH + 4;
            break;
        }
        default: break;
        }
        // Side pictures are centred vertically, pictures above or below are centred across the
        // face.
        if (align <= 3)
            py = (sh - P) / 2;
        else
            px = Lx + (Rx - P) / 2;
    }

    // Clamp both into the face inside the edges.
    auto clampRect = [&](int l, int t, int r, int b) {
        // Rectangles are cut to 4 pixels inside the face (5 at the bottom), so oversized content
        // gets a smaller or empty rectangle.
        return box(std::max(l, Lx + 4), std::max(t, 4), std::min(r, B - 4), std::min(b, sh - 5));
    };
    m_captionRect = clampRect(cx, cy, cx + textW, cy + textH);
    bool rebuild = rebuildPicture;
    if (P > 0) {
        m_pictureRect = clampRect(px, py, px + P, py + P);
    } else if (sizePx == 40) {
        m_pictureRect = shape == 6 ? box(1, 1, sw - 1, sh - 1) : box(3, 3, sw - 3, sh - 3);
        rebuild = true;
    } else if (sizePx == 48) {
        if (shape >= 7) {
            m_pictureRect = box(0, 0, sw, sh);
        } else {
            const QSize fit = FitPicture(Rx - 12, sh - 12);
            const int fx = Lx + (Rx - fit.width()) / 2, fy = (sh - fit.height()) / 2;
            m_pictureRect = QRect(fx, fy, fit.width(), fit.height());
        }
        rebuild = true;
    } else {
        // Any other case, including no picture, leaves an empty picture rectangle.
        m_pictureRect = QRect();
    }
    if (rebuild && hasPicture())
        PreparePicture(m_pictureRect.width(), m_pictureRect.height(), nullptr);
}

// ---------------------------------------------------------------------------
// Redraw

int GxRenderer::Redraw(const GxButtonState &s)
{
    const Using state(*this, s);
    // Returns 0 without a buffer; otherwise the style function's result, where a value above 1
    // asks for the region's frame.
    if (m_buffer.isNull())
        return 0;
    m_canvas.setImage(&m_buffer);
    // The gradient mode is reloaded on each redraw because PaintRing and PaintRim switch it
    // temporarily.
    m_gradientMode = m_s->gradientMode;

    Edges e;
    switch (m_s->buttonStyle) {
    case 0: Style0(e); break;
    case 1: Style1(e); break;
    case 2: Style2(e); break;
    case 3: Style3(e); break;
    case 4: Style4(e); break;
    case 5: Style5(e); break;
    case 6: Style6(e); break;
    case 7: Style7(e); break;
    default: return 0; // no such look: nothing is drawn
    }
    // Dropping the old framed copy has to come before FrameWindowRegion makes a new one, or the
    // fresh frame would be discarded.
    UpdateBuffer(s, false);
    if (e.result > 1)
        FrameWindowRegion(e);
    return e.result;
}

// ---------------------------------------------------------------------------
// Face

void GxRenderer::DrawGradient(Rgb colourA, Rgb colourB)
{
    const int mode = m_gradientMode;
    if (mode < 1 || mode > 4)
        return;
    // Modes 1 and 2 band across the width, 3 and 4 down the height; odd modes start with colour A
    // at the left or top, even ones are reversed, and other modes paint nothing.
    const bool across = mode <= 2;
    const int size = across ? SW() : SH();
    if (size <= 0)
        return;
    const QSize screenSize = m_s->screenSize;
    // A 1920-pixel screen and a 600-pixel button give quotient 3, so 300 bands of 2 pixels; a
    // 200-pixel button gives 200 bands of 1. A zero screen size also gives 2-pixel bands.
    const int quotient = (across ? screenSize.width() : screenSize.height()) / size;
    // A button wider than a quarter of the screen gets 2-pixel bands.
    const int band = quotient < 4 ? 2 : 1;
    const int n = size / band;
    gx::BuildGradientTable(m_gradient, n, colourA, colourB);
    const bool odd = mode % 2 == 1;
    for (int i = 0; i < n; ++i) {
        const Rgb c = m_gradient[odd ? i : n - 1 - i];
        if (across)
            m_canvas.fillBox(i * band, 0, i * band + band, SH(), c);
        else
            m_canvas.fillBox(0, i * band, SW(), i * band + band, c);
    }
}

// The ring of shaped buttons, painted before the face. For the rectangle and
// the diagonal shapes the inner regions are null and the face fill that
// follows covers everything, so their rim gradients are not painted at all.
int GxRenderer::PaintRing()
{
    const int style = m_s->buttonStyle, shape = m_s->buttonShape;
    const bool value = m_s->value;
    // Results: 1 for a plain face, 3 when later painting is clipped to inner region 1, 4 when it
    // is clipped to inner region 2. An idle style 5 button is flat, with no clip.
    if (style == 5 && !m_s->hovering && !pushed() && !value) {
        m_canvas.setClip(QRegion());
        return 1;
    }
    const int savedMode = m_gradientMode;
    m_canvas.setClip(QRegion());
    int result = 1;
    const bool rimmed = shape >= 4;
    // This branch is style 5 while hovered, pushed or checked, except for an unchecked shape 6 or
    // 7: rimmed shapes get the white-to-grey rim, and the face goes into inner region 2.
    if (style == 5 && (value || (shape != 6 && shape != 7))) {
        if (rimmed) {
            m_gradientMode = 3;
            DrawGradient(kWhite, kGrey);
        }
        m_canvas.setClip(m_inner2);
        result = 4;
    } else if ((pushed() || value) && shape != 6 && shape != 7) {
        // Pushed or checked, the rim runs grey to white inside inner region 1, the reverse of the
        // raised rim, and the face goes into inner region 2.
        m_canvas.setClip(m_inner1);
        if (rimmed) {
            m_gradientMode = 3;
            DrawGradient(kGrey, kWhite);
        }
        m_canvas.setClip(m_inner2);
        result = 4;
    } else {
        // Idle, shape 7 redraws its outline in the back colour and shape 6 shows its black frame
        // only while hovered; an unhovered shape 6 returns 1 with no clip.
        if (shape == 7) {
            m_canvas.frameRegion(m_windowRegion, TranslateColor(m_s->backColor));
        } else if (shape == 6) {
            if (!m_s->hovering) {
                m_gradientMode = savedMode;
                return result;
            }
            m_canvas.frameRegion(m_windowRegion, 0);
        }
        m_canvas.setClip(m_inner1);
        result = 3;
    }
    m_gradientMode = savedMode;
    return result;
}

bool GxRenderer::PaintFace(Rgb face, Edges &e, int gradientColour, int hoverColour)
{
    e.result = PaintRing();
    if (e.result == 0)
        return false;
    const bool isPushed = pushed();
    const int mode = m_s->mode;
    const bool value = m_s->value;
    // Edge state 2 means pushed, 1 the default button and 0 anything else.
    e.state = isPushed ? 2 : (m_s->stateFlags & gx::ShowDefault) ? 1 : 0;
    const Rgb hover = hoverColour < 0 ? face : Rgb(hoverColour);
    // The hover colour shows only when the button is neither held down in mode 0 nor checked in a
    // positive mode; mode 0 pushed, a checked positive mode and any negative mode keep the plain
    // face.
    const Rgb c = ((isPushed || mode != 0) && (value || mode <= 0)) ? face : (m_s->hovering ? hover : face);
    const int sw = SW(), sh = SH();

    // Gradients apply only to unchecked, non-picture shapes with a gradient mode; while hovered
    // and not pushed, a gradient colour unlike the hover back colour gives way to a flat hover
    // fill.
    if (!value && m_s->buttonShape < 7 && m_gradientMode != 0) {
        if (m_s->hovering && !isPushed && m_s->gradientColor != m_s->hoverBackColor)
            m_canvas.fillBox(0, 0, sw, sh, hover);
        else
            DrawGradient(face, gradientColour < 0 ? face : Rgb(gradientColour));
    } else if (m_s->buttonStyle == 2 && (enabled() || mode > 0)) {
        // Rows darken by up to 25 towards the bottom, blue in proportion.
        for (int i = 0; i <= sh; ++i) {
            // The amount is -25 × i / SH, ties rounded to even: with SH 20, row 0 stays as it is,
            // row 10 gets -12 and row 20 gets -25. The loop includes row SH.
            const int amount = int(std::nearbyint(-(25.0 / sh) * i));
            m_canvas.fillBox(0, i, sw, i + 1, ShiftColor(c, amount, true));
        }
    } else {
        m_canvas.fillBox(0, 0, sw, sh, c);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Caption and picture

void GxRenderer::DrawCaption(Rgb face, int captionColour, bool /*checked*/, bool toggleMode)
{
    const int style = m_s->buttonStyle, shape = m_s->buttonShape;
    const bool value = m_s->value, isPushed = pushed();
    QRect cap = m_captionRect, pic = m_pictureRect;
    // Pushed or checked content moves 1 pixel down, and also 1 right on rectangle and diagonal
    // shapes; style 3 keeps it in place.
    if ((value || isPushed) && style != 3) {
        const int dx = shape <= 3 ? 1 : 0;
        cap.translate(dx, 1);
        pic.translate(dx, 1);
    }
    // The picture goes under the caption; checked picture shapes leave it out.
    if (!(value && shape >= 7))
        DrawPicture(pic);

    const QString text = captionText();
    if (text.isEmpty() || (shape > 4 && !value))
        return;

    // Caption runs are cached until a font or layout change invalidates them.
    if (!m_captionRunsValid)
        BuildCaptionMask();
    auto draw = [&](int dx, int dy, Rgb colour) {
        const int x0 = cap.x() + dx, y0 = cap.y() + dy;
        for (const Run &r : m_captionRuns)
            m_canvas.span(x0 + r.x1, x0 + r.x2, y0 + r.y, colour);
    };

    if (enabled()) {
        Rgb colour;
        // Hovering uses the override colour when set, else the hover fore colour; style 7 uses the
        // caption colour unless an unchecked gradient is shown; otherwise the fore colour applies.
        if (m_s->hovering && !isPushed)
            colour = m_hoverForeOverride >= 0 ? Rgb(m_hoverForeOverride) : TranslateColor(m_s->hoverForeColor);
        else if (style == 7 && !(!value && m_gradientMode != 0) && captionColour >= 0)
            colour = Rgb(captionColour);
        else
            colour = TranslateColor(m_s->foreColor);
        // Embossing: caption style 2 draws a lighter copy up-left and a darker one down-right,
        // other styles the reverse, then the text 1 pixel down between them; face 0x808080 in
        // style 2 gives 0xA8A8A8 and 0x585858.
        if (m_s->captionStyle != 0) {
            const int a = m_s->captionStyle == 2 ? 40 : -40;
            draw(-1, 0, ShiftColor(face, a));
            draw(1, 2, ShiftColor(face, -a));
            draw(0, 1, colour);
        } else {
            draw(0, 0, colour);
        }
        return;
    }

    int ox = 0, oy = 0;
    // Disabled: with a caption colour and no gradient the text is drawn once in that colour, plus
    // a grey copy unless in toggle mode; otherwise a white copy at (1, 1) lies under grey at (0,
    // 0).
    if (captionColour >= 0 && m_gradientMode == 0) {
        draw(0, 0, Rgb(captionColour));
    } else {
        draw(1, 1, kWhite);
        ox = oy = 1;
        toggleMode = false;
    }
    if (!toggleMode)
        draw(ox - 1, oy - 1, kGrey);
}

void GxRenderer::BuildCaptionMask()
{
    m_captionRuns.clear();
    // Marked valid even when nothing is built, so an empty caption is not rebuilt on every draw.
    m_captionRunsValid = true;
    const QSize size = m_captionRect.size();
    const QString text = captionText();
    if (size.isEmpty() || text.isEmpty())
        return;
    // Text clipped to the caption rectangle, as the platform draws it.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // Rendered with the layout's alignment and wrap flags into a transparent image the size of the
    // caption rectangle.
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(m_font);
        p.setPen(Qt::black);
        const int flags = textAlignment(m_s->captionAlign) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
        p.drawText(QRect(QPoint(0, 0), size), flags, text);
    }
    // Pixels at least half opaque form runs, stored as row, start and one past the end.
    for (int y = 0; y < size.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < size.width();) {
            if (qAlpha(row[x]) < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size.width() && qAlpha(row[x]) >= 128)
                ++x;
            m_captionRuns.push_back({y, start, x});
        }
    }
}

void GxRenderer::DrawPicture(QRect rect)
{
    if (!hasPicture())
        return;
    // Bitmaps are scaled to the given rectangle on first use; icons are drawn straight from the
    // picture.
    if (!m_pictureIsIcon && m_scaled.isNull())
        PreparePicture(rect.width(), rect.height(), nullptr);
    // Picture shapes draw over the whole button, inset by 1 pixel while pushed.
    if (m_s->buttonShape >= 7) {
        rect = QRect(0, 0, SW(), SH());
        if (pushed())
            rect.adjust(1, 1, -1, -1);
    }
    if (rect.width() <= 0 || rect.height() <= 0)
        return;

    const bool disabled = !enabled();
    QImage work;
    QImage *target = &m_buffer;
    QRect r = rect;
    if (disabled) {
        // Drawn on white first; whatever is not white then turns grey.
        work = QImage(rect.size(), QImage::Format_RGB32);
        work.fill(Qt::white);
        target = &work;
        r.moveTo(0, 0);
    }

    // Icons are stretched to the rectangle by QPainter; the canvas clip applies only when enabled,
    // not on the disabled scratch image.
    if (m_pictureIsIcon) {
        QPainter p(target);
        if (!disabled && !m_canvas.clip().isNull())
            p.setClipRegion(m_canvas.clip());
        p.drawImage(r, m_s->picture.image());
    } else {
        DrawTransparentBitmap(*target, r, m_scaled, r.width(), r.height());
    }

    if (disabled) {
        // Raster operation 0xB8074A with a white background and a grey brush:
        // white source pixels keep the face, all others are painted grey.
        const std::uint32_t white = 0xFFFFFFFFu;
        // An RGB32 white pixel reads 0xFFFFFFFF, so every picture pixel other than pure white
        // turns grey on the face; pure white picture pixels leave the face as it is.
        for (int y = 0; y < work.height(); ++y) {
            const auto *row = reinterpret_cast<const std::uint32_t *>(work.constScanLine(y));
            for (int x = 0; x < work.width(); ++x)
                if (row[x] != white)
                    m_canvas.setPixel(rect.x() + x, rect.y() + y, kGrey);
        }
    }
}

void GxRenderer::DrawTransparentBitmap(QImage &target, const QRect &destRect, const QImage &bitmap, int width,
                                       int height)
{
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return;
    int dw = width, dh = height;
    // A destination smaller than the given size scales the picture down with its aspect kept (32
    // by 32 into 16 by 16 gives f = 0.5); a larger one draws at the given size from its top-left
    // corner.
    if (destRect.width() < width || destRect.height() < height) {
        const double f = std::min(double(destRect.width()) / width, double(destRect.height()) / height);
        dw = int(std::lround(width * f));
        dh = int(std::lround(height * f));
    }
    if (dw <= 0 || dh <= 0)
        return;
    const int srcW = bitmap.width(), srcH = bitmap.height();
    // Alpha is forced to 255 on both sides so the key test compares colour only; the key is the
    // bitmap's top-left pixel.
    const std::uint32_t key = bitmap.pixel(0, 0) | 0xFF000000u;
    const bool toBuffer = &target == &m_buffer;
    for (int y = 0; y < dh; ++y) {
        const int ty = destRect.y() + y;
        if (ty < 0 || ty >= target.height())
            continue;
        // Nearest-neighbour sampling by integer index: at half size, destination column x reads
        // source column 2x.
        const auto *src = reinterpret_cast<const std::uint32_t *>(bitmap.constScanLine(y * srcH / dh));
        auto *dst = reinterpret_cast<std::uint32_t *>(target.scanLine(ty));
        for (int x = 0; x < dw; ++x) {
            const std::uint32_t px = src[x * srcW / dw] | 0xFF000000u;
            if (px == key)
                continue; // the mask keeps the destination under the key colour
            const int tx = destRect.x() + x;
            if (tx < 0 || tx >= target.width())
                continue;
            // The canvas clip is honoured only when the target is the buffer itself.
            if (toBuffer && !m_canvas.clip().isNull() && !m_canvas.clip().contains(QPoint(tx, ty)))
                continue;
            dst[tx] = px;
        }
    }
}

void GxRenderer::PreparePicture(int width, int height, QRegion *region)
{
    m_scaled = QImage();
    // Icons need no preparation; an empty picture or size leaves no scaled bitmap.
    if (m_pictureIsIcon || m_s->picture.isEmpty() || width <= 0 || height <= 0)
        return;
    // Aspect is ignored and FastTransformation samples without smoothing, so no blended colours
    // are created along key edges.
    m_scaled = opaquePicture(m_s->picture.image())
                   .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Normalise near-key pixels (JPEG noise) to the exact key, so drawing
    // needs no tolerance; the same scan finds the runs a region loses.
    const std::uint32_t key = m_scaled.pixel(0, 0) | 0xFF000000u;
    const int kr = qRed(key), kg = qGreen(key), kb = qBlue(key);
    // Within 3 per channel counts as key: with key (255, 0, 255), a pixel (253, 2, 252) is
    // rewritten to the key.
    auto nearKey = [&](std::uint32_t p) {
        return std::abs(qRed(p) - kr) <= 3 && std::abs(qGreen(p) - kg) <= 3 && std::abs(qBlue(p) - kb) <= 3;
    };
    // The mask is allocated only when a region is asked for; it is in picture coordinates, which
    // match the region ApplyCustomShape builds from (0, 0).
    std::vector<std::uint8_t> background(region ? std::size_t(width) * height : 0);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(m_scaled.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (!nearKey(row[x]))
                continue;
            row[x] = key;
            if (region)
                background[std::size_t(y) * width + x] = 1;
        }
    }
    if (!region)
        return;
    // Each key run leaves the outline as it is, inner region 1 grown by one
    // pixel and inner region 2 grown by two.
    *region -= runsRegion(background, width, height);
    m_inner1 -= runsRegion(dilate(background, width, height, 1), width, height);
    m_inner2 -= runsRegion(dilate(background, width, height, 2), width, height);
}

// ---------------------------------------------------------------------------
// Edges and focus

void GxRenderer::DrawEdges(const Edges &e, int outerPenStyle)
{
    const int shape = m_s->buttonShape, sw = SW(), sh = SH();
    // sl and sr are 1 on slanted left and right ends and move the edge points onto the slant.
    const int sl = (shape == 1 || shape == 3) ? 1 : 0;
    const int sr = (shape == 2 || shape == 3) ? 1 : 0;
    const int L = m_textLeft, R = m_textRight;
    // Points 0 to 4 trace the inner edge, 5 to 9 the next one out and 10 to 14 the outer edge. For
    // shape 0, SW 50 and SH 20 the inner edge runs (2,17), (2,2), (47,2), (47,17), (1,17) and the
    // outer edge (0,19), (0,0), (49,0), (49,19), (-1,19).
    QPoint p[16];
    p[0] = QPoint(L + 2 - 4 * sl, sh - 3);
    p[1] = QPoint(2 + 2 * sl, 2);
    p[2] = QPoint(R - 3 + 3 * sr, 2);
    p[3] = QPoint(sw - 3 - 3 * sr, sh - 3);
    p[4] = QPoint(L + 1 - 4 * sl, sh - 3);
    p[5] = p[0] + QPoint(sl - 1, 1);
    p[6] = p[1] + QPoint(-sl - 1, -1);
    p[7] = p[2] + QPoint(1 - sr, -1);
    p[8] = p[3] + QPoint(sr + 1, 1);
    p[9] = p[4] + QPoint(-1, 1);
    p[10] = QPoint(L - sl, sh - 1 + sl);
    p[11] = QPoint(0, 0);
    p[12] = QPoint(R - 1 + sr, 0);
    p[13] = QPoint(sw - 1, sh - 1 + sr);
    p[14] = QPoint(L - 1 - 2 * sl, sh - 1);
    p[15] = QPoint(sw - 1, sh - 1);

    static constexpr int kSegments[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4},   {5, 6},   {6, 7},
                                             {7, 8}, {8, 9}, {10, 11}, {11, 12}, {12, 13}, {13, 14}};
    bool drawn = false;
    int lastColour = -1, lastStyle = -1;
    for (int i = 0; i < 12; ++i) {
        const int colour = e.colour[i + 1];
        if (colour < 0)
            continue;
        // Edge colours 1 to 12 map to the twelve segments in order, and a negative colour skips
        // its segment; only the four outer segments take outerPenStyle.
        const int style = (i >= 8 && outerPenStyle >= 0) ? outerPenStyle : int(GxCanvas::Solid);
        // The pen is set again only when the colour or style changes.
        if (colour != lastColour || style != lastStyle)
            m_canvas.setPen(Rgb(colour), style);
        lastColour = colour;
        lastStyle = style;
        m_canvas.line(p[kSegments[i][0]], p[kSegments[i][1]]);
        drawn = true;
    }
    // The bottom outer edge also covers its left end pixel. With no edge
    // drawn (a frameless look) there is nothing to extend.
    if (sw > 1 && drawn)
        m_canvas.line(p[14], p[15]);
}

void GxRenderer::DrawFocus(int colour, bool solid, bool aroundCaption)
{
    const int shape = m_s->buttonShape;
    // Drawn only when the ShowDefault flag is set and the shape is 6 or less; round shapes always
    // frame the caption.
    if (!(m_s->stateFlags & gx::ShowDefault) || shape > 6)
        return;
    if (shape >= 4)
        aroundCaption = true;
    const int sw = SW(), sh = SH(), L = m_textLeft, R = m_textRight;
    if (colour < 0)
        colour = 0;
    m_canvas.setPen(Rgb(colour));

    if (shape >= 1 && shape <= 3) {
        // Diagonal shapes follow their outline 4 pixels in, with lf and rf marking a slanted left
        // or right end.
        const int lf = L != 0 ? 1 : 0, rf = sw > R ? 1 : 0;
        const QPoint pts[5] = {{L + 4 - 6 * lf, sh - 5},
                               {4 + 4 * lf, 4},
                               {R - 5 + 4 * rf, 4},
                               {sw - 5 - 6 * rf, sh - 5},
                               {L + 3 - 4 * lf, sh - 5}};
        m_canvas.polyline(pts, 5);
        return;
    }

    // Otherwise the frame is the text span less 4 pixels, drawn as a dotted focus rectangle or a
    // solid polyline.
    if (!aroundCaption) {
        const int l = L + 4, t = 4, r = R - 4, b = sh - 4;
        if (!solid) {
            m_canvas.focusRect(box(l, t, r, b));
        } else {
            const QPoint pts[5] = {{l, b}, {l, t}, {r, t}, {r, b}, {l, b}};
            m_canvas.polyline(pts, 5);
        }
        return;
    }

    QRect rect;
    if (!captionText().isEmpty()) {
        rect = m_captionRect;
    } else if (!m_pictureRect.isEmpty()) {
        rect = box(m_pictureRect.left(), m_pictureRect.top(), std::min(m_pictureRect.left() + m_pictureRect.width(), sw - 4),
                   std::min(m_pictureRect.top() + m_pictureRect.height(), sh - 4));
    } else {
        // Neither caption nor picture: frame the usable face instead.
        rect = box(L + 4, 4, R - 4, sh - 4);
    }
    const int rl = rect.left(), rt = rect.top(), rr = rect.left() + rect.width(), rb = rect.top() + rect.height();
    // The frame sits 2 pixels out when the content clears the face margins on both sides, else 1:
    // a caption at (10,5)-(40,15) with L 0, R 50 and no push gives e = 2 and the box (8, 3)-(42,
    // 17).
    const int e = (rr < R - 4 && rl > L + 4) ? 2 : 1;
    // s shifts the frame along with the caption when pushed or checked, except in style 3; sx
    // applies the shift across only on rectangle and diagonal shapes.
    const int s = ((m_s->value || pushed()) && m_s->buttonStyle != 3) ? 1 : 0;
    const int sx = shape <= 3 ? s : 0;
    const int l = rl + sx - e, t = rt + s - e;
    const int r = rr + sx - e + 2 * e + sx, b = rb + s - e + 2 * e + s;
    if (!solid) {
        m_canvas.focusRect(box(l, t, r, b));
    } else {
        const QPoint pts[5] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}, {l, t}};
        m_canvas.polyline(pts, 5);
    }
}

// The frame of a shaped button's region, drawn in edge colour 12 over what
// the screen shows (not into the buffer, so the next copy of the buffer
// removes it again). Rectangles and diagonal shapes have none.
void GxRenderer::FrameWindowRegion(const Edges &e)
{
    const int shape = m_s->buttonShape, style = m_s->buttonStyle;
    if (shape < 4 || shape > 8)
        return;
    const int c12 = e.colour[12];
    const bool isPushed = pushed();
    const QRegion *frame = nullptr;
    int colour = -1;
    // Round shapes in style 2 frame inner region 1 while not pushed, and shape 6 otherwise frames
    // its outline, both in edge colour 12.
    if (shape <= 6 && style == 2 && !isPushed) {
        frame = &m_inner1;
        colour = c12;
    } else if (shape == 6) {
        frame = &m_windowRegion;
        colour = c12;
    } else if (shape >= 7) {
        // Picture shapes frame their outline while hovered and not pushed, in colour 12 for style
        // 2 or in the hover face when it differs from the back colour. A default button frames an
        // inner region instead, using the shadow shifted 32 darker when it is checked outside
        // style 2.
        if (m_s->hovering && !isPushed) {
            const int hover = style == 2 ? c12 : int(m_hoverFace);
            if (hover >= 0 && (Rgb(hover) != TranslateColor(m_s->backColor) || style == 2)) {
                frame = &m_windowRegion;
                colour = hover;
            }
        } else if (m_s->stateFlags & gx::ShowDefault) {
            frame = shape == 8 ? &m_inner2 : &m_inner1;
            colour = (m_s->value && style != 2) ? int(ShiftColor(m_shadow, -32)) : c12;
        }
    }
    if (!frame || colour < 0 || frame->isEmpty())
        return;
    m_shown = m_buffer.copy();
    GxCanvas screen(&m_shown);
    screen.frameRegion(*frame, Rgb(colour));
}

void GxRenderer::DesignerOutline()
{
    // The outline GDI's Ellipse(0, 0, SW - 1, SH - 1) draws: right and
    // bottom edges excluded. The rim the ring step clipped away stays
    // reachable for it.
    m_canvas.setClip(QRegion());
    // The outline is dotted, in the container's back colour shifted 32 darker, and the inner
    // region 1 clip is restored afterwards.
    m_canvas.frameRegion(ellipseRegion(0, 0, SW() - 1, SH() - 1), ShiftColor(m_s->containerBackColor, -32),
                         GxCanvas::Dot);
    m_canvas.setClip(m_inner1);
}
