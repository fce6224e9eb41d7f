// The eight looks of the button. Each one picks its face, fills it, draws
// picture and caption, fills the edge colour table for its visual state,
// draws the edges and (all but style 2) the focus mark.
#include "controls/gxbuttons/gxrenderer.h"

using gx::Rgb;
using gx::ShiftColor;
using gx::TranslateColor;

namespace {
// Plain int colours, the same type as the edge table entries and the caption marks, so they can be
// stored in either directly.
constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;
constexpr int kGrey = 0x808080;
} // namespace

// Caption colour of styles 0, 1, 4, 5 and 6: none, grey for a disabled
// check or option button.
int GxRenderer::StandardMark() const
{
    // An enabled button and a disabled plain button (mode 0) both get -1, meaning no colour. Only
    // a disabled button with mode above 0 gets grey.
    return (!enabled() && m_s->mode > 0) ? kGrey : -1;
}

// After the caption the mark turns into the focus colour: the diagonal
// shapes need a real colour for their outline, checked buttons get black.
int GxRenderer::MarkAfterCaption(int mark, Rgb face) const
{
    // Shapes 1 to 3 always get the face darkened by 48, whatever the mark was. Otherwise a checked
    // button gets black and an unchecked one keeps its mark, so an enabled unchecked shape-0
    // button ends with -1.
    const int shape = m_s->buttonShape;
    if (shape >= 1 && shape <= 3)
        return int(ShiftColor(face, -48));
    return checked() ? kBlack : mark;
}

void GxRenderer::CommonEnding(Edges &e)
{
    // Shape 6 gets a black entry 12 only while hovered or pushed, and shapes 7 and above always
    // get it. Every other case sets result back to 1, overriding anything an earlier step such as
    // PaintFace left in it.
    const int shape = m_s->buttonShape;
    if ((shape == 6 && (m_s->hovering || pushed())) || shape >= 7)
        e.colour[12] = kBlack; // the region frame; the ring code stays
    else
        e.result = 1;
}

// Classic three-dimensional.
void GxRenderer::Style0(Edges &e)
{
    // Only a button with mode above 0 and a set value takes the checked face; a plain button uses
    // m_face even when value is set.
    const Rgb face = (m_s->mode > 0 && m_s->value) ? m_checkedFace : m_face;
    int mark = StandardMark();
    // When PaintFace returns false the style stops here, so no caption, edges, entry 12 or focus
    // mark are drawn.
    if (!PaintFace(face, e, int(TranslateColor(m_s->gradientColor)), int(m_hoverFace)))
        return;
    DrawCaption(face, mark, checked(), m_s->mode > 0);
    mark = MarkAfterCaption(mark, face);
    // Edge segments are drawn only for shapes 0-3; other shapes go straight to CommonEnding.
    if (m_s->buttonShape <= 3) {
        // light follows the face while pushed, but a checked button forces state 3 and resets
        // light. A checked, pushed button therefore still draws 7-8 in 0xE9E9E9.
        int light = pushed() ? int(face) : 0xE9E9E9;
        if (checked()) {
            e.state = 3;
            light = 0xE9E9E9;
        }
        // State 0 leaves 1-4 at -1 and state 1 fills all twelve. State 2 leaves 1-6 undrawn and
        // blackens 9-10 under ShowDefault. Any other state swaps the last pair to black 9-10 and
        // white 11-12.
        switch (e.state) {
        case 0:
            e.set(5, 6, light);
            e.set(7, 8, kGrey);
            e.set(9, 10, kWhite);
            e.set(11, 12, kBlack);
            break;
        case 1:
            e.set(1, 2, light);
            e.set(3, 4, kGrey);
            e.set(5, 6, kWhite);
            e.set(7, 12, kBlack);
            break;
        case 2:
            e.set(7, 8, kGrey);
            e.set(9, 10, (m_s->stateFlags & gx::ShowDefault) ? kBlack : kWhite);
            e.set(11, 12, kBlack);
            break;
        default:
            e.set(7, 8, light);
            e.set(9, 10, kBlack);
            e.set(11, 12, kWhite);
            break;
        }
        DrawEdges(e, -1);
    }
    CommonEnding(e);
    DrawFocus(mark, m_s->value, false);
}

// Two-pixel bevel with a black frame.
void GxRenderer::Style1(Edges &e)
{
    const Rgb face = (m_s->mode > 0 && m_s->value) ? m_checkedFace : m_face;
    int mark = StandardMark();
    if (!PaintFace(face, e, int(TranslateColor(m_s->gradientColor)), int(m_hoverFace)))
        return;
    DrawCaption(face, mark, checked(), m_s->mode > 0);
    mark = MarkAfterCaption(mark, face);
    if (m_s->buttonShape <= 3) {
        // Checked forces state 2 and an incoming 0 becomes 1. Any other state, such as 3, is kept
        // but coloured like 1.
        if (checked())
            e.state = 2;
        else if (e.state == 0)
            e.state = 1;
        // In state 1, segments 1-2 and 5-6 are white and 3-4 and 7-8 grey; state 2 reverses them.
        // 9-12 are always black.
        const int a = e.state == 2 ? kGrey : kWhite;
        const int b = e.state == 2 ? kWhite : kGrey;
        e.set(1, 2, a);
        e.set(5, 6, a);
        e.set(3, 4, b);
        e.set(7, 8, b);
        e.set(9, 12, kBlack);
        DrawEdges(e, -1);
    }
    CommonEnding(e);
    DrawFocus(mark, m_s->value, false);
}

// Soft rounded: the look of every button of the program's windows.
void GxRenderer::Style2(Edges &e)
{
    // This style calls neither CommonEnding nor DrawFocus, so entry 12 and result come only from
    // its own branches below.
    const bool on = enabled();
    const int mode = m_s->mode;
    Rgb base; // the face before the disabled darkening
    Rgb face;
    if (mode == 0) {
        // A pushed plain button takes the shadow face only without a gradient. base stays
        // undarkened because the edge shades below derive from it.
        base = (pushed() && m_s->gradientMode == 0) ? m_shadow : m_face;
        face = on ? base : ShiftColor(base, -24, true);
    } else {
        base = face = m_s->value ? m_checkedFace : m_face;
    }
    // The caption colour is -1 while enabled and the face darkened by 104 when disabled.
    const int mark = on ? -1 : int(ShiftColor(face, -104, true));
    // With a gradient mode, the second colour is the translated gradient colour lightened by 48;
    // otherwise the fill runs from face to face.
    const int gradient = m_s->gradientMode != 0 ? int(ShiftColor(TranslateColor(m_s->gradientColor), 48, true))
                                                 : int(face);
    if (!PaintFace(face, e, gradient, int(m_hoverFace)))
        return;
    DrawCaption(face, mark, checked(), mode > 0);

    const int shape = m_s->buttonShape;
    if (shape <= 3) {
        if (on) {
            const int flags = m_s->stateFlags;
            // Order matters here. Checked sets 1 or 2, then Hot without Pressed overrides to 3,
            // and only otherwise does state 1 drop to 0 when no focus rectangle is shown.
            if (checked())
                e.state = (flags & gx::ShowDefault) ? 1 : 2;
            if ((flags & gx::Hot) && !(flags & gx::Pressed))
                e.state = 3;
            else if (e.state == 1 && !m_s->showFocusRect)
                e.state = 0;
            // States 0 and 2 are shades of base made by s(n), while states 1 and 3 use fixed
            // tables.
            auto s = [base](int amount) { return int(ShiftColor(base, amount, true)); };
            switch (e.state) {
            case 0:
                // Each table assigns entries 0-12 at once. Entries 0 and 9-12 are -1 there, and
                // 9-12 receive one frame colour just after.
                e.colour = {-1, s(-10), s(10), s(-24), s(-32), s(-5), s(16), s(-36), s(-48), -1, -1, -1, -1};
                break;
            case 1:
                e.colour = {-1,       0xF0D1B5, 0xF7D7BD, 0xF0D1B5, 0xE7AE8C, 0xE7AE8C, 0xFFDFBF,
                            0xE7AE8C, 0xEF826B, -1,       -1,       -1,       -1};
                break;
            case 2:
                e.colour = {-1, s(-22), s(-24), int(base), s(10), s(-32), s(-32), s(5), s(16), -1, -1, -1, -1};
                break;
            default:
                e.colour = {-1,       0x6BCBFF, 0x8CDBFF, 0x6BCBFF, 0x31B2FF, 0x31B2FF, 0xA6E9FF,
                            0x31B2FF, 0x0096E7, -1,       -1,       -1,       -1};
                break;
            }
            e.set(9, 12, 0x733C00);
        } else {
            // A disabled button leaves 1-8 undrawn and frames 9-12 with base darkened by 84.
            e.set(9, 12, int(ShiftColor(base, -84, true)));
        }
        DrawEdges(e, -1);
        // Fill the corner cuts' inner pixels with the frame colour.
        const Rgb outer = Rgb(e.colour[9]);
        const int sw = SW(), sh = SH();
        // Only a side without a slant gets these pixels. For an 80x24 button they are (1,1) and
        // (1,22) on the left, and (78,1) and (78,22) on the right.
        if (m_textLeft == 0) {
            m_canvas.setPixel(1, 1, outer);
            m_canvas.setPixel(1, sh - 2, outer);
        }
        if (m_textRight == sw) {
            m_canvas.setPixel(sw - 2, 1, outer);
            m_canvas.setPixel(sw - 2, sh - 2, outer);
        }
    } else {
        // Shapes above 3 draw no edges. Hover colours entry 12 ahead of ShowDefault, and only an
        // unhovered button without ShowDefault sets result 1.
        const bool showDefault = m_s->stateFlags & gx::ShowDefault;
        if (showDefault && !m_s->hovering)
            e.colour[12] = 0xEF826B;
        else if (m_s->hovering)
            e.colour[12] = 0x0096E7;
        else
            e.result = 1;
    }
}

// Etched.
void GxRenderer::Style3(Edges &e)
{
    const int mode = m_s->mode;
    // A pushed plain button uses the shadow face, a checkable button with value the checked face,
    // and all others m_face.
    const Rgb face = (mode == 0 && pushed()) ? m_shadow : (mode > 0 && m_s->value) ? m_checkedFace : m_face;
    const int mark = enabled() ? kGrey : int(ShiftColor(kGrey, -16));
    if (!PaintFace(face, e, int(TranslateColor(m_s->gradientColor)), int(m_hoverFace)))
        return;
    // DrawCaption gets false for checked and true for toggle mode whatever the real mode is.
    DrawCaption(face, mark, false, true);
    if (m_s->buttonShape <= 3) {
        const int d = int(ShiftColor(kGrey, -26));
        if (enabled() || mode > 0) {
            // A checkable button chooses 2 when checked and 3 otherwise, and any state below 2
            // then becomes 1. Only state 2 turns segments 5-6 to the face colour.
            if (mode > 0)
                e.state = checked() ? 2 : 3;
            if (e.state < 2)
                e.state = 1;
            e.set(5, 6, e.state == 2 ? int(face) : kWhite);
            e.set(7, 10, d);
            e.set(11, 12, kWhite);
        } else {
            // A disabled plain button paints 1-8 in the face colour and frames 9-12 in d.
            e.set(1, 8, int(face));
            e.set(9, 12, d);
        }
        DrawEdges(e, -1);
    }
    CommonEnding(e);
    // The focus mark uses one fixed colour, always solid and around the caption, ignoring mark.
    DrawFocus(0xCC9999, true, true);
}

// One-pixel bevel.
void GxRenderer::Style4(Edges &e)
{
    const Rgb face = (m_s->mode > 0 && m_s->value) ? m_checkedFace : m_face;
    int mark = StandardMark();
    if (!PaintFace(face, e, int(TranslateColor(m_s->gradientColor)), int(m_hoverFace)))
        return;
    DrawCaption(face, mark, checked(), m_s->mode > 0);
    mark = MarkAfterCaption(mark, face);
    if (m_s->buttonShape <= 3) {
        // Checked forces state 2 and an incoming 0 becomes 1. Only 9-12 are drawn: state 1 gives
        // 9-10 white and 11-12 grey, and state 2 the reverse.
        if (checked())
            e.state = 2;
        else if (e.state == 0)
            e.state = 1;
        e.set(9, 10, e.state == 2 ? kGrey : kWhite);
        e.set(11, 12, e.state == 2 ? kWhite : kGrey);
        DrawEdges(e, -1);
    }
    CommonEnding(e);
    DrawFocus(mark, m_s->value, false);
}

// Flat; the one-pixel frame appears under the mouse. In the running program
// there is no frame otherwise; a designer shows a dotted hint of it.
void GxRenderer::Style5(Edges &e)
{
    const Rgb face = (m_s->mode > 0 && m_s->value) ? m_checkedFace : m_face;
    int mark = StandardMark();
    const int shape = m_s->buttonShape;
    // Shape 0 draws focus in black; other shapes use the container background darkened by 32.
    const int focusColour = shape == 0 ? kBlack : int(ShiftColor(m_s->containerBackColor, -32));
    const bool designer = m_s->designMode;
    if (!PaintFace(face, e, int(TranslateColor(m_s->gradientColor)), int(m_hoverFace)))
        return;
    // This runs after PaintFace, so only the steps after it are limited by the outline.
    if (designer && shape >= 4 && shape <= 6)
        DesignerOutline();
    DrawCaption(face, mark, checked(), m_s->mode > 0);
    mark = MarkAfterCaption(mark, face);
    if (shape <= 3) {
        // Colours are set only while Hot or with value set. Outside a designer every entry
        // otherwise stays -1, so DrawEdges draws nothing.
        if ((m_s->stateFlags & gx::Hot) || m_s->value) {
            if (checked())
                e.state = 2;
            else if (e.state == 0)
                e.state = 1;
            e.set(9, 10, e.state == 2 ? kGrey : kWhite);
            e.set(11, 12, e.state == 2 ? kWhite : kGrey);
        } else if (designer) {
            const Rgb hint = ShiftColor(m_s->containerBackColor, -64);
            // A container colour that darkens to 0 is replaced by white for the hint.
            e.set(9, 12, hint == 0 ? kWhite : int(hint));
        }
        // In a designer both the hint and the hover frame use the dotted pen.
        DrawEdges(e, designer ? GxCanvas::Dot : GxCanvas::Solid);
    }
    CommonEnding(e);
    DrawFocus(focusColour, m_s->value, false);
}

// Two-pixel flat bevel.
void GxRenderer::Style6(Edges &e)
{
    const int light = int(ShiftColor(0xDFDFDF, 8));
    const Rgb face = (m_s->mode > 0 && m_s->value) ? m_checkedFace : m_face;
    int mark = StandardMark();
    if (!PaintFace(face, e, int(TranslateColor(m_s->gradientColor)), int(m_hoverFace)))
        return;
    DrawCaption(face, mark, checked(), m_s->mode > 0);
    // The incoming state is overwritten: checked or pushed gives 1, otherwise 0. Checked also
    // makes the mark black, and shapes 1-3 then replace it with the face darkened by 48.
    if (checked()) {
        e.state = 1;
        mark = kBlack;
    } else {
        e.state = pushed() ? 1 : 0;
    }
    if (m_s->buttonShape >= 1 && m_s->buttonShape <= 3)
        mark = int(ShiftColor(face, -48));
    if (m_s->buttonShape <= 3) {
        // State 0 gives 5-6 and 9-10 light and 7-8 and 11-12 grey; state 1 swaps them. Segments
        // 1-4 stay undrawn.
        const int a = e.state == 0 ? light : kGrey;
        const int b = e.state == 0 ? kGrey : light;
        e.set(5, 6, a);
        e.set(9, 10, a);
        e.set(7, 8, b);
        e.set(11, 12, b);
        DrawEdges(e, -1);
    }
    CommonEnding(e);
    DrawFocus(mark, m_s->value, false);
}

// Glossy.
void GxRenderer::Style7(Edges &e)
{
    const int mode = m_s->mode, shape = m_s->buttonShape;
    const bool value = m_s->value, on = enabled();
    const Rgb face = (mode == 0 && pushed()) ? m_shadow : checked() ? m_checkedFace : m_face;
    // A plain button with a non-zero shape gets the face darkened by 64, a checked one grey
    // darkened by 32, and all others black. This mark is used only for the final focus call.
    const int mark = (mode == 0 && shape > 0) ? int(ShiftColor(face, -64))
                     : checked()              ? int(ShiftColor(kGrey, -32))
                                              : kBlack;
    // The gradient colour is lightened only while value is clear; a set value fills face to face.
    const int gradient = (m_s->gradientMode != 0 && !value) ? int(ShiftColor(TranslateColor(m_s->gradientColor), 31))
                                                             : int(face);
    int caption;
    // Pushed plain buttons or a set value take m_face, or the darkened face when value is set but
    // the button is disabled. A disabled checkable button gets grey, an enabled one foreColor, and
    // a disabled plain unpushed button -1.
    if ((pushed() && mode == 0) || value)
        caption = (value && !on) ? int(ShiftColor(face, -32, true)) : int(m_face);
    else if (!on && mode > 0)
        caption = kGrey;
    else if (on)
        caption = int(TranslateColor(m_s->foreColor));
    else
        caption = -1;

    if (!PaintFace(face, e, gradient, int(m_hoverFace)))
        return;
    // A locked hover caption colour follows the style's caption colour.
    if (m_s->hoverForeColor == m_s->foreColor || value)
        m_hoverForeOverride = caption;
    DrawCaption(face, caption, checked(), mode > 0);
    m_hoverForeOverride = -1;

    if (shape <= 3) {
        // Checked reaches state 2 only with value set; checked without value falls back to state
        // 0.
        if (checked())
            e.state = value ? 2 : 0;
        int top = kWhite, f = int(face);
        int c1 = int(ShiftColor(face, 31, true)), c2 = int(ShiftColor(face, -64, true));
        // State 2 rebuilds all four colours from g, which is m_face under a gradient mode and grey
        // otherwise.
        if (e.state == 2) {
            const Rgb g = m_s->gradientMode != 0 ? m_face : Rgb(kGrey);
            top = int(ShiftColor(g, -32));
            c1 = int(ShiftColor(g, -64));
            c2 = int(ShiftColor(g, -16));
            f = int(g);
        }
        e.set(1, 2, top);
        e.set(3, 4, f);
        e.set(5, 6, c1);
        e.set(7, 8, c2);
        e.set(9, 12, kBlack);
        DrawEdges(e, -1);
        const int sw = SW(), sh = SH();
        if (m_textLeft == 0) {
            m_canvas.setPixel(3, 3, Rgb(top));
            m_canvas.setPixel(1, sh - 3, Rgb(f));
            m_canvas.setPixel(2, 2, Rgb(c1));
            m_canvas.setPixel(1, sh - 2, kBlack);
            m_canvas.setPixel(1, 1, kBlack);
        }
        // For an 80x24 button the right side sets (76,20), (77,1), (77,21), (78,22) and (78,1).
        if (m_textRight == sw) {
            m_canvas.setPixel(sw - 4, sh - 4, Rgb(f));
            m_canvas.setPixel(sw - 3, 1, Rgb(f));
            m_canvas.setPixel(sw - 3, sh - 3, Rgb(c2));
            m_canvas.setPixel(sw - 2, sh - 2, kBlack);
            m_canvas.setPixel(sw - 2, 1, kBlack);
        }
    }
    CommonEnding(e);
    // Focus goes around the caption, with value as the solid flag.
    DrawFocus(mark, value, true);
}
