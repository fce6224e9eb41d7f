#include "gxbuttons.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

gxButtons_H::gxButtons_H(QWidget *parent)
    : QWidget(parent)
    , m_render(*this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    if (parent) {
        const QColor c = parent->palette().color(QPalette::Window);
        m_containerBackColor = gx::rgb(c.red(), c.green(), c.blue());
    } else {
        m_containerBackColor = gx::TranslateColor(gx::ButtonFace);
    }
    m_render.SetupResources(GxRenderer::Resource::Font);
    m_render.SetupResources(GxRenderer::Resource::BackColor);
}

gxButtons_H::~gxButtons_H() = default;

void gxButtons_H::setButtonStyle(int n)
{
    if (n < 0 || n > 7)
        return;
    m_buttonStyle = n;
    m_render.ApplyShape();
    m_render.LayoutContent(false);
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    Redraw();
    emit propertyChanged(QStringLiteral("BackStyle"));
}

void gxButtons_H::setMode(int n)
{
    if (n < 0 || n > 2)
        return;
    if (n == 0 && m_mode > 0)
        setValue(false);
    m_mode = n;
    Redraw();
    emit propertyChanged(QStringLiteral("Mode"));
}

void gxButtons_H::setCaptionAlign(int n)
{
    if (n < 0 || n > 2)
        return;
    m_captionAlign = n;
    m_render.LayoutContent(false);
    Redraw();
    emit propertyChanged(QStringLiteral("CapAlign"));
}

void gxButtons_H::setCaptionStyle(int n)
{
    if (n < 0 || n > 2)
        return;
    m_captionStyle = n;
    emit propertyChanged(QStringLiteral("CapStyle"));
    if (!m_caption.isEmpty()) {
        m_render.LayoutContent(false);
        Redraw();
    }
}

void gxButtons_H::setCustomClick(int n)
{
    if (n < 0 || n > 8)
        return;
    m_customClick = n;
    emit propertyChanged(QStringLiteral("CustomClick"));
}

void gxButtons_H::setButtonShape(int n)
{
    if (n < 0 || n > 8)
        return;
    m_buttonShape = n;
    m_captionAlign = 2;
    Resize();
    emit propertyChanged(QStringLiteral("Shape"));
}

void gxButtons_H::setPictureAlign(int n)
{
    if (n < 0 || n > 5)
        return;
    m_pictureAlign = n;
    if (n >= 4)
        m_captionAlign = 2;
    m_render.LayoutContent(false);
    Redraw();
    emit propertyChanged(QStringLiteral("ImgAlign"));
}

void gxButtons_H::setGradientMode(int n)
{
    if (n < 0 || n > 4)
        return;
    m_gradientMode = n;
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    Redraw();
    emit propertyChanged(QStringLiteral("Gradient"));
}

void gxButtons_H::setCaption(const QString &s)
{
    m_caption = s;
    m_render.LayoutContent(false);
    Redraw();
    emit propertyChanged(QStringLiteral("Caption"));
}

void gxButtons_H::setPicture(const GxPicture &p)
{
    m_picture = p;
    if (m_pictureSizePx == 0)
        m_pictureSizePx = 16;
    m_render.SetupResources(GxRenderer::Resource::Picture);
    m_render.LayoutContent(true);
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
    m_render.LayoutContent(true);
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
    setFont(f); // FontChange rebuilds the caption font and layout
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
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    Redraw();
    emit propertyChanged(QStringLiteral("cBack"));
}

void gxButtons_H::setGradientColor(OleColor c)
{
    m_gradientColor = c;
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    if (m_gradientMode != 0)
        Redraw();
    emit propertyChanged(QStringLiteral("cGradient"));
}

void gxButtons_H::setResetDefaultColors(bool) {}

void gxButtons_H::setHoverColorLocks(int n)
{
    m_hoverColorLocks = n;
    m_render.SetupResources(GxRenderer::Resource::BackColor);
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
    m_render.SetupResources(GxRenderer::Resource::BackColor);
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
    if (m_drawingDelayed) {
        m_redrawPending = true;
        return;
    }
    m_redrawPending = false;
    if (m_render.Redraw() != 0)
        update();
}

void gxButtons_H::Resize()
{
    m_render.UpdateBuffer(true);
    if (m_drawingDelayed)
        return;
    m_render.ApplyShape();
    m_render.LayoutContent(false);
    Redraw();
}

void gxButtons_H::paintEvent(QPaintEvent *event)
{
    // Painted by the system: drawing resumes.
    m_drawingDelayed = false;
    if (m_redrawPending || m_render.buffer().size() != size())
        Redraw();
    QPainter p(this);
    p.drawImage(event->rect(), m_render.buffer(), event->rect());
}

void gxButtons_H::resizeEvent(QResizeEvent *)
{
    Resize();
}

void gxButtons_H::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Style 3 keeps square corners while disabled.
        if (m_buttonStyle == 3 && m_mode == 0 && m_buttonShape <= 3) {
            m_render.ApplyShape();
            m_render.LayoutContent(false);
        }
        Redraw();
        emit propertyChanged(QStringLiteral("Enabled"));
    } else if (event->type() == QEvent::FontChange) {
        m_render.SetupResources(GxRenderer::Resource::Font);
        m_render.LayoutContent(false);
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
