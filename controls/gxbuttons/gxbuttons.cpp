#include "gxbuttons.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {
QColor rgbOf(OleColor c, const QPalette &pal)
{
    if (c & 0x80000000u) {
        switch (c & 0xFF) {
        case 0x12: return pal.color(QPalette::ButtonText);
        default: return pal.color(QPalette::Button);
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

gxButtons_H::gxButtons_H(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

gxButtons_H::~gxButtons_H() = default;

#define GX_SET_ENUM(member, lo, hi, key)            \
    if (n < (lo) || n > (hi))                       \
        return;                                     \
    member = n;                                     \
    Redraw();                                       \
    emit propertyChanged(QStringLiteral(key))

void gxButtons_H::setButtonStyle(int n) { GX_SET_ENUM(m_buttonStyle, 0, 7, "BackStyle"); }
void gxButtons_H::setMode(int n) { GX_SET_ENUM(m_mode, 0, 2, "Mode"); }
void gxButtons_H::setCaptionAlign(int n) { GX_SET_ENUM(m_captionAlign, 0, 2, "CapAlign"); }
void gxButtons_H::setCaptionStyle(int n) { GX_SET_ENUM(m_captionStyle, 0, 2, "CapStyle"); }
void gxButtons_H::setCustomClick(int n) { GX_SET_ENUM(m_customClick, 0, 8, "CustomClick"); }
void gxButtons_H::setButtonShape(int n) { GX_SET_ENUM(m_buttonShape, 0, 8, "Shape"); }
void gxButtons_H::setPictureAlign(int n) { GX_SET_ENUM(m_pictureAlign, 0, 5, "ImgAlign"); }
void gxButtons_H::setGradientMode(int n) { GX_SET_ENUM(m_gradientMode, 0, 4, "Gradient"); }
#undef GX_SET_ENUM

void gxButtons_H::setCaption(const QString &s)
{
    m_caption = s;
    Redraw();
    emit propertyChanged(QStringLiteral("Caption"));
}

void gxButtons_H::setPicture(const GxPicture &p)
{
    m_picture = p;
    if (m_pictureSizePx == 0)
        m_pictureSizePx = 16;
    Redraw();
    emit propertyChanged(QStringLiteral("Image"));
}

int gxButtons_H::PictureSize() const
{
    const int px = m_pictureSizePx == 0 ? 16 : m_pictureSizePx;
    return px / 8 - 2;
}

void gxButtons_H::setPictureSize(int n)
{
    if (n < 0 || n > 4)
        return;
    m_pictureSizePx = (n + 2) * 8;
    Redraw();
    emit propertyChanged(QStringLiteral("ImgSize"));
}

void gxButtons_H::setShowFocusRect(bool b)
{
    m_showFocusRect = b;
    Redraw();
    emit propertyChanged(QStringLiteral("Focus"));
}

void gxButtons_H::setValue(bool b)
{
    if (b && m_mode == 0)
        return;
    m_value = b;
    Redraw();
    emit propertyChanged(QStringLiteral("Value"));
}

void gxButtons_H::setMousePointer(int n)
{
    m_mousePointer = n;
    emit propertyChanged(QStringLiteral("mPointer"));
}

void gxButtons_H::setMouseIcon(const GxPicture &p)
{
    m_mouseIcon = p;
    emit propertyChanged(QStringLiteral("mIcon"));
}

int gxButtons_H::FontStyle() const
{
    const QFont f = font();
    return (f.bold() ? 2 : 0) | (f.italic() ? 4 : 0) | (f.underline() ? 8 : 0);
}

void gxButtons_H::setFontStyle(int flags)
{
    QFont f = font();
    f.setBold(flags & 2);
    f.setItalic(flags & 4);
    f.setUnderline(flags & 8);
    setFont(f);
}

void gxButtons_H::setForeColor(OleColor c)
{
    if (c == m_foreColor)
        return;
    m_foreColor = c;
    m_drawingDelayed = false;
    Redraw();
    emit propertyChanged(QStringLiteral("cFore"));
}

void gxButtons_H::setBackColor(OleColor c)
{
    m_backColor = c;
    Redraw();
    emit propertyChanged(QStringLiteral("cBack"));
}

void gxButtons_H::setGradientColor(OleColor c)
{
    m_gradientColor = c;
    emit propertyChanged(QStringLiteral("cGradient"));
}

void gxButtons_H::setResetDefaultColors(bool) {}

void gxButtons_H::setHoverColorLocks(int n)
{
    m_hoverColorLocks = n;
    emit propertyChanged(QStringLiteral("LockHover"));
}

void gxButtons_H::setHoverForeColor(OleColor c)
{
    m_hoverForeColor = c;
    emit propertyChanged(QStringLiteral("cFHover"));
}

void gxButtons_H::setHoverBackColor(OleColor c)
{
    m_hoverBackColor = c;
    emit propertyChanged(QStringLiteral("cBHover"));
}

void gxButtons_H::Refresh()
{
    m_drawingDelayed = false;
    Redraw();
}

void gxButtons_H::DelayDrawing(bool bDelay)
{
    m_drawingDelayed = bDelay;
    if (!bDelay)
        Refresh();
}

void gxButtons_H::Redraw()
{
    if (m_drawingDelayed || width() <= 0 || height() <= 0)
        return;
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_RGB32);
    drawPlain(m_buffer);
    update();
}

void gxButtons_H::drawPlain(QImage &img)
{
    QPainter p(&img);
    const QPalette &pal = palette();
    p.fillRect(img.rect(), rgbOf(m_backColor, pal));
    p.setPen(Qt::black);
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.setFont(font());
    const int align = (m_captionAlign == 0 ? Qt::AlignLeft : m_captionAlign == 1 ? Qt::AlignRight : Qt::AlignHCenter)
                      | Qt::AlignVCenter | Qt::TextWordWrap;
    QString text = m_caption;
    text.replace(QLatin1String("||"), QLatin1String("\n"));
    const QRect r = img.rect().adjusted(4, 4, -4, -4);
    if (!isEnabled()) {
        p.setPen(Qt::white);
        p.drawText(r.translated(1, 1), align, text);
        p.setPen(QColor(0x80, 0x80, 0x80));
    } else {
        p.setPen(rgbOf(m_foreColor, pal));
    }
    p.drawText(r, align, text);
    if (!m_picture.isEmpty()) {
        const int sz = m_pictureSizePx ? m_pictureSizePx : 16;
        const QRect pr((width() - sz) / 2, (height() - sz) / 2, sz, sz);
        p.drawImage(pr, m_picture.image());
    }
}

void gxButtons_H::paintEvent(QPaintEvent *event)
{
    if (m_buffer.size() != size())
        Redraw();
    QPainter p(this);
    p.drawImage(event->rect(), m_buffer, event->rect());
}

void gxButtons_H::resizeEvent(QResizeEvent *)
{
    m_buffer = QImage();
    Redraw();
}

void gxButtons_H::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        Redraw();
        emit propertyChanged(QStringLiteral("Enabled"));
    } else if (event->type() == QEvent::FontChange) {
        Redraw();
        emit propertyChanged(QStringLiteral("Font"));
    }
    QWidget::changeEvent(event);
}

void gxButtons_H::mousePressEvent(QMouseEvent *event)
{
    m_lastButton = event->button() == Qt::LeftButton ? 1 : event->button() == Qt::RightButton ? 2 : 4;
    if (m_lastButton == 1)
        m_stateFlags |= gx::Pressed | gx::Hot;
    Redraw();
    emit MouseDown(short(m_lastButton), 0, float(event->position().x()), float(event->position().y()));
}

void gxButtons_H::mouseReleaseEvent(QMouseEvent *event)
{
    const int button = event->button() == Qt::LeftButton ? 1 : event->button() == Qt::RightButton ? 2 : 4;
    m_stateFlags &= ~(gx::Pressed | gx::Hot);
    Redraw();
    emit MouseUp(short(button), 0, float(event->position().x()), float(event->position().y()));
    if (button == 1 && rect().contains(event->position().toPoint()))
        emit Click();
}
