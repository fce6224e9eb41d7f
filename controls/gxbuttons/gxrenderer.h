#pragma once

#include "controls/gxbuttons/gxbuttonstate.h"
#include "controls/gxbuttons/gxcanvas.h"
#include "controls/gxbuttons/gxcolors.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <vector>

// Drawing state and drawing steps of one button. The button keeps the
// properties and hands them over as a GxButtonState for every step; this
// class keeps everything derived from them (off-screen buffer, caption font,
// face colours, layout rectangles, scaled picture, shape regions) and
// paints the buffer in one fixed order:
//   face (PaintFace) -> picture and caption (DrawCaption) -> edges -> focus.
// Coordinates are device pixels of the button; SW x SH is state.size. The
// renderer never resizes, moves or masks the widget: the button asks
// ShapeSize first and applies windowRegion() itself.
class GxRenderer
{
public:
    enum class Resource { Font, Picture, BackColor };

    // true: fresh buffer at the button's size (and the caption font);
    // false: the buffer becomes what the screen shows (paintEvent blits it).
    void UpdateBuffer(const GxButtonState &s, bool recreate);
    void SetupResources(const GxButtonState &s, Resource what);
    // The size the shape needs: diagonal shapes widen a button too narrow
    // for its slants, picture shapes fit the picture's aspect ratio.
    QSize ShapeSize(const GxButtonState &s) const;
    // Rebuilds the window region and the inner regions for the current
    // size. False when the region stays as it was (a picture shape without
    // a picture size).
    bool ApplyShape(const GxButtonState &s);
    void LayoutContent(const GxButtonState &s, bool rebuildPicture);
    // Paints the whole buffer; returns the result code (0 nothing to show).
    int Redraw(const GxButtonState &s);

    // The off-screen buffer, and the image the screen shows: the buffer,
    // plus the region frame of shaped buttons drawn over it.
    const QImage &buffer() const { return m_buffer; }
    const QImage &shown() const { return m_shown.isNull() ? m_buffer : m_shown; }
    const QRegion &windowRegion() const { return m_windowRegion; }
    const QRegion &innerRegion1() const { return m_inner1; }
    const QRegion &innerRegion2() const { return m_inner2; }
    int textLeft() const { return m_textLeft; }
    int textRight() const { return m_textRight; }
    bool hasPicture() const { return m_pictureWidth + m_pictureHeight > 0; }
    bool pictureIsIcon() const { return m_pictureIsIcon; }
    const QRect &captionRect() const { return m_captionRect; }
    const QRect &pictureRect() const { return m_pictureRect; }
    const QFont &captionFont() const { return m_font; }
    gx::Rgb faceColour() const { return m_face; }
    gx::Rgb hoverFaceColour() const { return m_hoverFace; }
    gx::Rgb shadowColour() const { return m_shadow; }
    gx::Rgb checkedFaceColour() const { return m_checkedFace; }

    // (w, h) with the picture's aspect ratio, as large as fits in w x h.
    QSize FitPicture(int w, int h) const;

private:
    // The state of the step in progress; set by each public entry.
    class Using
    {
    public:
        Using(const GxRenderer &r, const GxButtonState &s)
            : m_r(r)
            , m_prev(r.m_s)
        {
            m_r.m_s = &s;
        }
        ~Using() { m_r.m_s = m_prev; }
        Using(const Using &) = delete;
        Using &operator=(const Using &) = delete;

    private:
        const GxRenderer &m_r;
        const GxButtonState *m_prev;
    };

    // Edge colour table, indices 1-12 (negative: segment not drawn); the
    // visual state and the result code travel with it through a style.
    struct Edges
    {
        std::array<int, 13> colour;
        int state = 0;
        int result = 1;
        Edges() { colour.fill(-1); }
        void set(int from, int to, int c)
        {
            for (int i = from; i <= to; ++i)
                colour[i] = c;
        }
    };

    // --- style procedures ---
    void Style0(Edges &e);
    void Style1(Edges &e);
    void Style2(Edges &e);
    void Style3(Edges &e);
    void Style4(Edges &e);
    void Style5(Edges &e);
    void Style6(Edges &e);
    void Style7(Edges &e);
    void CommonEnding(Edges &e);
    int StandardMark() const;
    int MarkAfterCaption(int mark, gx::Rgb face) const;

    // --- steps ---
    int PaintRing();
    bool PaintFace(gx::Rgb face, Edges &e, int gradientColour, int hoverColour);
    void DrawGradient(gx::Rgb colourA, gx::Rgb colourB);
    void DrawCaption(gx::Rgb face, int captionColour, bool checked, bool toggleMode);
    void BuildCaptionMask();
    void DrawPicture(QRect rect);
    void DrawTransparentBitmap(QImage &target, const QRect &destRect, const QImage &bitmap, int width, int height);
    // With a region: also cuts the key-coloured runs out of it and, grown
    // by 1 and 2 pixels, out of the inner regions.
    void PreparePicture(int width, int height, QRegion *region);
    void PaintRim();
    void DrawEdges(const Edges &e, int outerPenStyle);
    void DrawFocus(int colour, bool solid, bool aroundCaption);
    void FrameWindowRegion(const Edges &e);
    // Style 5 in a designer: the dotted outline of a round button, then
    // drawing stays inside inner region 1.
    void DesignerOutline();
    bool ApplyCustomShape();

    // --- state read from the button ---
    int SW() const { return m_s->size.width(); }
    int SH() const { return m_s->size.height(); }
    bool enabled() const { return m_s->enabled; }
    bool pushed() const { return m_s->pushed(); }
    bool checked() const { return m_s->checked(); }
    int pictureSizePx() const;
    QString captionText() const;

    mutable const GxButtonState *m_s = nullptr;
    QImage m_buffer;
    QImage m_shown; // null: the screen shows the buffer itself
    GxCanvas m_canvas;
    QFont m_font;

    gx::Rgb m_face = 0;
    gx::Rgb m_hoverFace = 0;
    gx::Rgb m_shadow = 0;
    gx::Rgb m_checkedFace = 0;
    // Style 7 lends its caption colour to the hover caption for one DrawCaption.
    int m_hoverForeOverride = -1;
    // GradientMode as the face fill sees it (the ring step may change it).
    int m_gradientMode = 0;

    // The caption's glyph pixels as runs relative to the caption rectangle,
    // rendered once per layout: each copy of the caption (relief, disabled)
    // is then a few spans instead of a text layout pass.
    struct Run
    {
        int y, x1, x2;
    };
    std::vector<Run> m_captionRuns;
    bool m_captionRunsValid = false;

    QRect m_captionRect;
    QRect m_pictureRect;
    int m_textLeft = 0;  // L: 0, or the slant width of diagonal shapes
    int m_textRight = 0; // R: SW, or SW minus the slant

    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    bool m_pictureIsIcon = false;
    QImage m_scaled; // the picture at its drawn size, near-key pixels normalised

    QRegion m_windowRegion;
    QRegion m_inner1; // null for shapes 0-3
    QRegion m_inner2;

    std::vector<gx::Rgb> m_gradient;
};
