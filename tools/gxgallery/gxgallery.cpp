// Renders every button style in every state, the gradient modes, picture
// alignments and sizes, and the program's own buttons into one PNG.
//   QT_QPA_PLATFORM=offscreen gxgallery docs/gxbuttons-gallery.png
#include "controls/gxbuttons/gxbuttons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>

// The button's friend for tests; the gallery needs the same input states.
struct gxButtonsTestAccess
{
    // Writes the three input-state fields straight into the button, without mouse or focus events,
    // then redraws. The returned reference points into the button's own render buffer, so it is
    // valid only while that button lives and until its next Redraw; each caller draws it onto the
    // sheet before the button is destroyed.
    static const QImage &render(gxButtons_H &b, int flags, bool hovering, bool held)
    {
        b.m_state.stateFlags = flags;
        b.m_state.hovering = hovering;
        b.m_state.held = held;
        b.Redraw();
        return b.m_render.shown();
    }
};

namespace {

// kLabelW is the left label column, kCellW the pitch of one state column, kCellH the pitch of one
// row; a 112x32 button inside a 128x44 cell leaves 16 px and 12 px gaps.
constexpr int kMargin = 8;
constexpr int kLabelW = 120;
constexpr int kCellW = 128;
constexpr int kCellH = 44;

// One column of the style grid: flags and hovering are forced through render, while value and
// enabled go through the button's public setters.
struct State
{
    const char *name;
    int flags;
    bool hovering;
    bool value;
    bool enabled;
};

// The order here is the column order; the program's buttons later pick entries 0, 2, 3 and 5 by
// index (normal, hover, pushed, disabled).
const State kStates[] = {
    {"normal", 0, false, false, true},
    {"focused", gx::ShowDefault, false, false, true},
    {"hover", gx::Hot, true, false, true},
    {"pushed", gx::Pressed | gx::Hot, true, false, true},
    {"checked", 0, false, true, true},
    {"disabled", 0, false, false, false},
};

// Pixels with Manhattan distance d from (8,8) below 7 are blue and below 3 yellow; for example
// (8,8) has d 0 and is yellow, (8,2) has d 6 and is blue, and (8,1) has d 7 and stays magenta.
QImage picture()
{
    // Magenta key, a blue diamond with a yellow centre.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int d = std::abs(x - 8) + std::abs(y - 8);
            if (d < 7)
                img.setPixel(x, y, d < 3 ? qRgb(255, 220, 0) : qRgb(0, 70, 200));
        }
    return img;
}

// m_img is declared before m_painter, so the image exists when the constructor begins painting on
// it, and the painter is destroyed first.
class Sheet
{
public:
    explicit Sheet(QSize size)
        : m_img(size, QImage::Format_RGB32)
    {
        m_img.fill(QColor(0xD4, 0xD0, 0xC8));
        m_painter.begin(&m_img);
        m_painter.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    }
    // The defaults match the label column and one grid row; the text is centred vertically in that
    // row and wraps within w.
    void label(int x, int y, const QString &text, int w = kLabelW, int h = kCellH)
    {
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRect(x, y, w, h), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
    }
    void heading(int y, const QString &text)
    {
        QFont f = m_painter.font();
        f.setBold(true);
        // Save and restore keep the bold font from leaking into later labels.
        m_painter.save();
        m_painter.setFont(f);
        m_painter.drawText(QRect(kMargin, y, 1000, 20), Qt::AlignVCenter, text);
        m_painter.restore();
    }
    void place(int x, int y, const QImage &img) { m_painter.drawImage(x, y, img); }
    // Only what the window region lets through, as on the screen.
    void place(int x, int y, const QImage &img, const QRegion &mask)
    {
        m_painter.save();
        // An empty mask stands for an unshaped button, drawn whole; otherwise the mask is in
        // button coordinates and is moved to the placement point. The restore drops the clip for
        // later draws.
        if (!mask.isEmpty())
            m_painter.setClipRegion(mask.translated(x, y));
        m_painter.drawImage(x, y, img);
        m_painter.restore();
    }
    QImage finish()
    {
        // Painting ends before the image is returned; the painter must not be used afterwards.
        m_painter.end();
        return m_img;
    }

private:
    QImage m_img;
    QPainter m_painter;
};

// The button has no parent and is owned by the returned pointer; in each loop it is destroyed at
// the end of the iteration, after its image has been drawn.
std::unique_ptr<gxButtons_H> button(int style, int mode, QSize size, const QString &caption)
{
    auto b = std::make_unique<gxButtons_H>();
    b->DelayDrawing(true);
    b->setFont(QFont(QStringLiteral("Arial"), 9));
    b->setButtonStyle(style);
    b->setMode(mode);
    b->setCaption(caption);
    b->resize(size);
    b->DelayDrawing(false);
    return b;
}

// White key, a blue disc with a yellow centre: the outline of shapes 7, 8.
QImage discPicture()
{
    // Pixels with squared distance d2 from (10,10) below 81 (radius 9) are blue and below 16
    // (radius 4) yellow; (10,1) has d2 81 and stays white.
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const int d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            if (d2 < 81)
                img.setPixel(x, y, d2 < 16 ? qRgb(255, 220, 0) : qRgb(0, 70, 200));
        }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the PNG goes to the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gxbuttons-gallery.png");
    const QSize cell(112, 32);
    const int cols = int(std::size(kStates));
    // With six states this is 8*2 + 120 + 6*128 = 904 px.
    const int width = kMargin * 2 + kLabelW + cols * kCellW;
    const int styleRows = 16;
    const int shapeRows = 4;
    // Each 30 is one section gap plus heading (8 + 22); the sum is 16 grid rows, 2 gradient rows,
    // the caption row, 2 picture rows of 56, the channel row (44 + 4), the 61 px volume buttons,
    // and 4 shape rows of 52 (three styles and the states row), giving 1453 px.
    const int height = 30 + styleRows * kCellH + 30 + 2 * kCellH + 30 + kCellH + 30 + 2 * 56 + 30 + kCellH + 4 + 61
                       + 30 + shapeRows * 52 + kMargin;
    Sheet sheet(QSize(width, height));

    int y = kMargin;
    for (int c = 0; c < cols; ++c)
        sheet.label(kMargin + kLabelW + c * kCellW, y, QString::fromLatin1(kStates[c].name), kCellW, 20);
    y += 22;
    // Eight styles times two modes gives the 16 rows counted as styleRows.
    for (int style = 0; style < 8; ++style) {
        for (int mode = 0; mode < 2; ++mode) {
            sheet.label(kMargin, y, QStringLiteral("style %1 %2").arg(style).arg(mode ? "check" : "command"));
            for (int c = 0; c < cols; ++c) {
                const State &s = kStates[c];
                // The skipped cell stays empty, so the checked column keeps its place.
                if (s.value && mode == 0)
                    continue; // a command button has no checked state
                auto b = button(style, mode, cell, mode ? QStringLiteral("Check") : QStringLiteral("Command"));
                b->setValue(s.value);
                b->setEnabled(s.enabled);
                // The button is drawn 4 px below the row top; held is always false in the gallery.
                sheet.place(kMargin + kLabelW + c * kCellW, y + 4,
                            gxButtonsTestAccess::render(*b, s.flags, s.hovering, false));
            }
            y += kCellH;
        }
    }

    y += 8;
    sheet.heading(y, QStringLiteral("GradientMode 0-4, style 2 then style 0 (BackColor blue-grey, GradientColor white)"));
    y += 22;
    // Five buttons per row, one per gradient mode, at a pitch of the cell width plus 8 (120 px).
    for (int style : {2, 0}) {
        for (int mode = 0; mode <= 4; ++mode) {
            auto b = button(style, 0, cell, QStringLiteral("Mode %1").arg(mode));
            b->setBackColor(0x906040);
            b->setGradientColor(0xFFFFFF);
            b->setGradientMode(mode);
            b->setForeColor(0x000000);
            sheet.place(kMargin + mode * (cell.width() + 8), y, gxButtonsTestAccess::render(*b, 0, false, false));
        }
        y += kCellH;
    }

    y += 8;
    sheet.heading(y, QStringLiteral("Caption styles flat / embossed / engraved; CaptionAlign left / right; \"||\" line break"));
    y += 22;
    {
        int x = kMargin;
        // Captures x and y by reference and moves x past each button plus an 8 px gap; every
        // button here is style 2, command mode.
        auto add = [&](const std::function<void(gxButtons_H &)> &setup, const QString &caption, QSize size) {
            auto b = button(2, 0, size, caption);
            setup(*b);
            sheet.place(x, y, gxButtonsTestAccess::render(*b, 0, false, false));
            x += size.width() + 8;
        };
        for (int cs = 0; cs < 3; ++cs)
            add([cs](gxButtons_H &b) { b.setCaptionStyle(cs); }, QStringLiteral("Relief %1").arg(cs), cell);
        add([](gxButtons_H &b) { b.setCaptionAlign(0); }, QStringLiteral("Left"), cell);
        add([](gxButtons_H &b) { b.setCaptionAlign(1); }, QStringLiteral("Right"), cell);
        // Given 40 px height so both caption lines fit; the row still advances by kCellH (44).
        add([](gxButtons_H &) {}, QStringLiteral("Two||lines"), QSize(112, 40));
    }
    y += kCellH;

    y += 8;
    sheet.heading(y, QStringLiteral("PictureAlign 0-5 (16 px), disabled picture, PictureSize 40 and 48"));
    y += 22;
    {
        const GxPicture pic(picture(), GxPicture::Type::Bitmap);
        int x = kMargin;
        for (int align = 0; align <= 5; ++align) {
            // Alignments 4 and 5 get a 52 px tall button; the row advance of 56 leaves room for
            // them.
            const QSize size = align >= 4 ? QSize(112, 52) : QSize(112, 32);
            auto b = button(0, 0, size, QStringLiteral("Align %1").arg(align));
            b->setPicture(pic);
            b->setPictureAlign(align);
            sheet.place(x, y, gxButtonsTestAccess::render(*b, 0, false, false));
            x += size.width() + 8;
        }
        x = kMargin;
        y += 56;
        {
            auto b = button(0, 0, QSize(112, 32), QStringLiteral("Disabled"));
            b->setPicture(pic);
            b->setEnabled(false);
            sheet.place(x, y, gxButtonsTestAccess::render(*b, 0, false, false));
            // The four PictureSize buttons start 120 px after the disabled one, 64x48 each at a 72
            // px pitch.
            x += 120;
        }
        for (int size : {3, 4}) {
            for (int style : {0, 2}) {
                auto b = button(style, 0, QSize(64, 48), QString());
                b->setPicture(pic);
                b->setPictureSize(size);
                sheet.place(x, y, gxButtonsTestAccess::render(*b, 0, false, false));
                x += 72;
            }
        }
        y += 56;
    }

    y += 8;
    sheet.heading(y, QStringLiteral("The program's buttons: channel (normal, hover, pushed, disabled), volume -, +"));
    y += 22;
    {
        int x = kMargin;
        for (const State &s : {kStates[0], kStates[2], kStates[3], kStates[5]}) {
            // Built without the button() helper, with a 9.75 pt font.
            auto b = std::make_unique<gxButtons_H>();
            b->setFont(QFont(QStringLiteral("Arial"), 9.75));
            b->setButtonStyle(2);
            b->setCaptionStyle(2);
            b->setCaptionAlign(0);
            b->setCaption(QStringLiteral("Channel Eleven;Country"));
            b->resize(209, 41);
            b->setEnabled(s.enabled);
            const QImage &img = gxButtonsTestAccess::render(*b, s.flags, s.hovering, false);
            // With 209 px buttons at a 217 px pitch, the fourth ends at 8 + 3*217 + 209 = 868,
            // inside the 904 px sheet; the check drops only a button that would run past the right
            // edge.
            if (x + img.width() <= width)
                sheet.place(x, y, img);
            x += 217;
        }
    }
    y += kCellH + 4;
    int x = kMargin;
    // Two buttons 61 px tall, 52 and 89 px wide, with a 36 pt font.
    for (const auto &[caption, w] : {std::pair{QStringLiteral("-"), 52}, {QStringLiteral("+"), 89}}) {
        auto b = std::make_unique<gxButtons_H>();
        b->setFont(QFont(QStringLiteral("Arial"), 36));
        b->setButtonStyle(2);
        b->setCaptionStyle(2);
        b->setCaption(caption);
        b->resize(w, 61);
        sheet.place(x, y, gxButtonsTestAccess::render(*b, 0, false, false));
        x += w + 8;
    }
    // The extra 8 is the gap before the next heading, so no separate y += 8 follows.
    y += 61 + 8;
    sheet.heading(y, QStringLiteral("ButtonShape 0-8 (window region applied), styles 0, 2 and 7; then default frame, "
                                    "hover and pushed looks of shaped buttons"));
    y += 22;
    {
        const GxPicture disc(discPicture(), GxPicture::Type::Bitmap);
        auto shaped = [&](int style, int shape) {
            // Shapes 7 and 8 are 40x40 with the disc picture; shapes 5 and up are check buttons
            // captioned On.
            const bool custom = shape >= 7;
            auto b = button(style, shape >= 5 ? 1 : 0, custom ? QSize(40, 40) : QSize(90, 32),
                            shape >= 5 ? QStringLiteral("On") : QStringLiteral("Shape %1").arg(shape));
            if (custom)
                b->setPicture(disc);
            b->setButtonShape(shape);
            if (shape == 5 || shape == 6)
                b->setValue(true); // these show their caption only while set
            return b;
        };
        for (int style : {0, 2, 7}) {
            sheet.label(kMargin, y, QStringLiteral("style %1").arg(style), kLabelW, 48);
            for (int shape = 0; shape <= 8; ++shape) {
                auto b = shaped(style, shape);
                const QImage &img = gxButtonsTestAccess::render(*b, 0, false, false);
                // Shapes 0 to 6 sit at a 96 px pitch (6 px gaps after 90 px buttons), and shapes 7
                // and 8 at 50 px after that; shape 8 lands at 8 + 120 + 722 = 850 and ends at 890.
                const int x = kMargin + kLabelW + (shape < 7 ? shape * 96 : 7 * 96 + (shape - 7) * 50);
                // Passing the mask clips each shaped button to its window region, as on screen.
                sheet.place(x, y + 4, img, b->mask());
            }
            y += 52;
        }
        sheet.label(kMargin, y, QStringLiteral("style 2 states"), kLabelW, 48);
        int x = kMargin + kLabelW;
        const struct
        {
            int shape, flags;
            bool hovering;
        } looks[] = {{4, gx::ShowDefault, false}, {4, 0, true},     {4, gx::Pressed | gx::Hot, true},
                     {6, 0, true},                {1, gx::Pressed | gx::Hot, true}, {8, gx::ShowDefault, false},
                     {8, 0, true},                {8, gx::Pressed | gx::Hot, true}};
        // The eight looks are laid out by each image's own width plus 12, mixing 90 px and 40 px
        // buttons.
        for (const auto &l : looks) {
            auto b = shaped(2, l.shape);
            const QImage &img = gxButtonsTestAccess::render(*b, l.flags, l.hovering, false);
            sheet.place(x, y + 4, img, b->mask());
            x += img.width() + 12;
        }
    }
    QImage result = sheet.finish();
    // A failed save is reported on stderr and gives exit code 1.
    if (!result.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
