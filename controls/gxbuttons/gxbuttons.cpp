#include "gxbuttons.h"

#include "gxpropertybag.h"
#include "messagebox.h"
#include "modgxtimer.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSet>

namespace {

const QString kCaptionAlignRefused = QStringLiteral("When button images are aligned top/bottom center, \r\n"
                                                    "button captions can only be center aligned");
const QString kCustomClickNoEffect =
    QStringLiteral("This property has no effect unless the Button Shape is a custom shape.");
const QString kShapeNeedsBitmap =
    QStringLiteral("The Picture Property must be assigned first and must be a bitmap or JPEG.");
const QString kIconOnCustomShape = QStringLiteral("Icons cannot be used for custom buttons. Only use bitmaps or JPEGs.\r\n"
                                                  "Button was changed to Rectangular shaped.");
const QString kFocusRectAtRunTime =
    QStringLiteral("The focus rectangle may appear on default buttons ONLY while in design mode, \r\n"
                   "but will not appear when the form is running.");
const QString kValueOnCommandButton = QStringLiteral("This property is not applicable for command button modes.");
const QString kPictureSizeOnShape = QStringLiteral("The picture size cannot be changed for Shaped buttons");
const QString kMouseIconTitle = QStringLiteral("Select .ico Or .cur Files Only");
const QString kMouseIconRefused = QStringLiteral("Invalid property value");

// Steps of CustomClick 1-8 on press, y growing downwards.
constexpr QPoint kClickSteps[9] = {{0, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}, {1, 0}, {0, 1}, {-1, 0}};

// Standard pointer codes 0-15 as cursor shapes; 0 and unknown codes give
// the widget no cursor of its own.
int cursorShape(int code)
{
    static constexpr int shapes[16] = {
        -1,
        Qt::ArrowCursor,
        Qt::CrossCursor,
        Qt::IBeamCursor,
        Qt::ArrowCursor, // icon
        Qt::SizeAllCursor,
        Qt::SizeBDiagCursor,
        Qt::SizeVerCursor,
        Qt::SizeFDiagCursor,
        Qt::SizeHorCursor,
        Qt::UpArrowCursor,
        Qt::WaitCursor,
        Qt::ForbiddenCursor,
        Qt::BusyCursor,
        Qt::WhatsThisCursor,
        Qt::SizeAllCursor,
    };
    return code >= 0 && code < 16 ? shapes[code] : -1;
}

int readInt(const GxPropertyBag &bag, const char *key, int def)
{
    bool ok = false;
    const qlonglong n = bag.ReadProperty(QLatin1String(key), def).toLongLong(&ok);
    return ok ? int(n) : def;
}

OleColor readColour(const GxPropertyBag &bag, const char *key, OleColor def)
{
    bool ok = false;
    const qlonglong n = bag.ReadProperty(QLatin1String(key), QVariant::fromValue(def)).toLongLong(&ok);
    return ok ? OleColor(quint32(n)) : def;
}

// True and False as other software writes them (-1 and 0) count as well.
bool readBool(const GxPropertyBag &bag, const char *key, bool def)
{
    const QVariant v = bag.ReadProperty(QLatin1String(key), def);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? n != 0 : def;
}

GxPicture readPicture(const GxPropertyBag &bag, const char *key)
{
    const QVariant v = bag.ReadProperty(QLatin1String(key));
    return v.typeId() == qMetaTypeId<GxPicture>() ? v.value<GxPicture>() : GxPicture();
}

// Every button alive. Group slots hold bare addresses; one is only used
// when it still names a live button.
QSet<const gxButtons_H *> &liveButtons()
{
    static QSet<const gxButtons_H *> set;
    return set;
}

const char kOptCount[] = "gx_OptCount";

QByteArray slotName(int slot)
{
    return QByteArrayLiteral("gx_Obj") + QByteArray::number(slot);
}

quintptr slotAddress(const QWidget *c, int slot)
{
    return c->property(slotName(slot)).value<quintptr>();
}

int vbButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int vbButtons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

constexpr int VK_SHIFT = 16, VK_SPACE = 32, VK_LEFT = 37, VK_DOWN = 40;

// Classic virtual-key numbers of the keys a button can see; 0 for others.
int vbKeyCode(const QKeyEvent *e)
{
    const int k = e->key();
    if (e->modifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return 96 + (k - Qt::Key_0);
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k; // the same numbers
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    static const struct
    {
        int qt, vk;
    } table[] = {
        {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},        {Qt::Key_Backtab, 9},    {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},     {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20},  {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34},  {Qt::Key_End, 35},       {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},      {Qt::Key_Up, 38},        {Qt::Key_Right, 39},     {Qt::Key_Down, 40},
        {Qt::Key_Print, 44},     {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},    {Qt::Key_Meta, 91},
        {Qt::Key_Menu, 93},      {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
        {Qt::Key_Equal, 187},    {Qt::Key_Comma, 188},    {Qt::Key_Minus, 189},    {Qt::Key_Period, 190},
        {Qt::Key_Slash, 191},    {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220},
        {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},
    };
    for (const auto &t : table)
        if (t.qt == k)
            return t.vk;
    return 0;
}

// Scan codes the container gets with a forwarded arrow key (left, up,
// right, down).
constexpr quint32 kArrowScanCodes[4] = {0x4B, 0x48, 0x4D, 0x50};
constexpr int kArrowKeys[4] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};

} // namespace

gxButtons_H::gxButtons_H(QWidget *parent)
    : QWidget(parent)
    , m_render(*this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The first move over the button starts the hover, so moves are needed
    // without a button held.
    setMouseTracking(true);
    liveButtons().insert(this);
    m_hoverTimer.setInterval(modGxTimer::HoverPeriodMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &gxButtons_H::hoverTimer_timeout);
    m_container = parent;
    m_containerBackColor = ambientBackColour();
    m_render.SetupResources(GxRenderer::Resource::Font);
    m_render.SetupResources(GxRenderer::Resource::BackColor);
}

// The drawing resources are members and go with the object.
gxButtons_H::~gxButtons_H()
{
    m_hoverTimer.stop();
    // The group keeps bare addresses: a destroyed member must not stay in
    // it, or the next selection in that container would reach it.
    if (m_mode == 2)
        OptionToggle(-1);
    liveButtons().remove(this);
}

// ---------------------------------------------------------------------------
// Container values

QWidget *gxButtons_H::container() const
{
    return m_container ? m_container.data() : parentWidget();
}

bool gxButtons_H::userMode() const
{
    const QWidget *c = container();
    if (!c)
        return true;
    const QVariant v = c->property("UserMode");
    return v.isValid() ? v.toBool() : true;
}

OleColor gxButtons_H::ambientBackColor() const
{
    const QWidget *c = container();
    if (!c)
        return gx::ButtonFace;
    bool ok = false;
    const qlonglong v = c->property("BackColor").toLongLong(&ok);
    if (ok)
        return OleColor(quint32(v));
    const QColor q = c->palette().color(QPalette::Window);
    return gx::rgb(q.red(), q.green(), q.blue());
}

gx::Rgb gxButtons_H::ambientBackColour() const
{
    return gx::TranslateColor(ambientBackColor());
}

void gxButtons_H::explain(const QString &text) const
{
    if (!userMode())
        MessageBox::show(text, QString(), MessageBox::Icon::Information);
}

void gxButtons_H::setFontDirectly(const QFont &f)
{
    m_storingDirectly = true;
    setFont(f);
    m_storingDirectly = false;
}

void gxButtons_H::setEnabledDirectly(bool on)
{
    m_storingDirectly = true;
    setEnabled(on);
    m_storingDirectly = false;
}

// ---------------------------------------------------------------------------
// Property setters

void gxButtons_H::setButtonStyle(int n)
{
    if (n < 0 || n > 7)
        return;
    const int old = m_buttonStyle;
    m_buttonStyle = n;
    // Corner cuts follow the style; round shapes change their rim for style 5.
    if (m_buttonShape < 4 || (m_buttonShape < 7 && (old == 5 || n == 5)))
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
    if (m_mode == 2 && n < 2)
        OptionToggle(-1);
    if (n == 2 && m_mode < 2)
        OptionToggle(1);
    if (n == 0 && (m_mode == 1 || m_mode == 2))
        setValue(false);
    m_mode = n;
    Redraw();
    emit propertyChanged(QStringLiteral("Mode"));
}

void gxButtons_H::setAccessKeyFrom(const QString &caption)
{
    // The last "&" that is not half of a literal "&&" marks the key.
    bool found = false;
    QString key;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        found = true;
        key = i + 1 < caption.size() ? QString(caption[i + 1]) : QString();
    }
    if (found)
        m_accessKeys = key;
}

void gxButtons_H::setCaption(const QString &s)
{
    setAccessKeyFrom(s);
    updateShortcuts();
    m_caption = s;
    m_render.LayoutContent(false);
    Redraw();
    emit propertyChanged(QStringLiteral("Caption"));
}

void gxButtons_H::setCaptionAlign(int n)
{
    if (n < 0 || n > 2)
        return;
    if (n == 2 || m_pictureAlign < 4 || !m_render.hasPicture()) {
        m_captionAlign = n;
        m_render.LayoutContent(false);
        Redraw();
        emit propertyChanged(QStringLiteral("CapAlign"));
    } else {
        explain(kCaptionAlignRefused);
    }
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
    // Only explained: the movement works on every shape.
    if (m_buttonShape < 7 && n > 0)
        explain(kCustomClickNoEffect);
    m_customClick = n;
    emit propertyChanged(QStringLiteral("CustomClick"));
}

void gxButtons_H::setButtonShape(int n)
{
    if (n < 0 || n > 8)
        return;
    if (n == 7 || n == 8) {
        if (!m_render.hasPicture() || m_render.pictureIsIcon()) {
            explain(kShapeNeedsBitmap);
            return;
        }
        if (PictureSize() != 4) {
            DelayDrawing(true);
            setPictureSize(4);
            m_drawingDelayed = false;
        }
    }
    m_buttonShape = n;
    m_captionAlign = 2;
    Resize();
    DelayDrawing(false);
    emit propertyChanged(QStringLiteral("Shape"));
}

void gxButtons_H::setPicture(const GxPicture &p)
{
    m_picture = p;
    if (m_pictureSizePx == 0)
        m_pictureSizePx = 16;
    m_render.SetupResources(GxRenderer::Resource::Picture);
    if (m_buttonShape < 7) {
        m_render.LayoutContent(true);
        Redraw();
    } else {
        // A custom shape needs a bitmap to cut its outline from.
        if (p.isEmpty()) {
            setButtonShape(0);
        } else if (p.isIcon()) {
            setButtonShape(0);
            explain(kIconOnCustomShape);
        }
        Resize();
    }
    emit propertyChanged(QStringLiteral("Image"));
}

void gxButtons_H::setPictureAlign(int n)
{
    if (n < 0 || n > 5)
        return;
    m_pictureAlign = n;
    if (n == 4 || n == 5)
        setCaptionAlign(2);
    m_render.LayoutContent(false);
    Redraw();
    emit propertyChanged(QStringLiteral("ImgAlign"));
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
    if (m_buttonShape < 7) {
        m_pictureSizePx = (n + 2) * 8;
        m_render.LayoutContent(true);
        Redraw();
        emit propertyChanged(QStringLiteral("ImgSize"));
    } else {
        explain(kPictureSizeOnShape);
    }
}

void gxButtons_H::setShowFocusRect(bool b)
{
    m_showFocusRect = b;
    if (m_stateFlags & gx::ShowDefault) {
        if (userMode()) {
            m_stateFlags &= ~gx::ShowDefault;
            Redraw();
        } else {
            explain(kFocusRectAtRunTime);
        }
    } else {
        Redraw();
    }
    emit propertyChanged(QStringLiteral("Focus"));
}

void gxButtons_H::setValue(bool b)
{
    if (b && m_mode == 0) {
        explain(kValueOnCommandButton);
        return;
    }
    m_value = b;
    if (b && m_mode == 2)
        OptionToggle(0);
    Redraw();
    emit propertyChanged(QStringLiteral("Value"));
}

void gxButtons_H::applyPointer()
{
    if (m_mousePointer == 99 && !m_mouseIcon.isEmpty()) {
        setCursor(QCursor(QPixmap::fromImage(m_mouseIcon.image())));
        return;
    }
    const int shape = cursorShape(m_mousePointer);
    if (shape < 0)
        unsetCursor();
    else
        setCursor(Qt::CursorShape(shape));
}

void gxButtons_H::setMousePointer(int n)
{
    m_mousePointer = short(n);
    applyPointer();
    emit propertyChanged(QStringLiteral("mPointer"));
}

void gxButtons_H::setMouseIcon(const GxPicture &p)
{
    // Only icons and cursors can be pointers.
    if (!p.isEmpty() && !p.isIcon()) {
        if (!userMode())
            MessageBox::show(kMouseIconRefused, kMouseIconTitle, MessageBox::Icon::Information);
        return;
    }
    m_mouseIcon = p;
    applyPointer();
    if (!p.isEmpty()) {
        setMousePointer(99);
        emit propertyChanged(QStringLiteral("mIcon"));
    }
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
    setFontDirectly(f);
    m_render.SetupResources(GxRenderer::Resource::Font);
    m_render.LayoutContent(false);
    emit propertyChanged(QStringLiteral("Font"));
    Redraw();
}

void gxButtons_H::setForeColor(OleColor c)
{
    if (c == m_foreColor)
        return;
    m_foreColor = c;
    if (m_hoverColorLocks == 0 || m_hoverColorLocks == 1)
        setHoverForeColor(c);
    // Paints at once, even inside a DelayDrawing bracket.
    m_drawingDelayed = false;
    Redraw();
    emit propertyChanged(QStringLiteral("cFore"));
}

void gxButtons_H::setBackColor(OleColor c)
{
    m_backColor = c;
    if (m_hoverColorLocks == 0 || m_hoverColorLocks == 2)
        setHoverBackColor(m_gradientMode != 0 ? m_gradientColor : c);
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    Redraw();
    emit propertyChanged(QStringLiteral("cBack"));
}

void gxButtons_H::setGradientColor(OleColor c)
{
    if ((m_hoverColorLocks == 0 || m_hoverColorLocks == 2) && m_gradientMode > 0)
        m_hoverBackColor = c;
    m_gradientColor = c;
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    if (m_gradientMode != 0)
        Redraw();
    emit propertyChanged(QStringLiteral("cGradient"));
}

void gxButtons_H::setGradientMode(int n)
{
    if (n < 0 || n > 4)
        return;
    m_gradientMode = n;
    if (m_hoverColorLocks == 0 || m_hoverColorLocks == 2) {
        m_hoverBackColor = n == 0 ? m_backColor : m_gradientColor;
        m_render.SetupResources(GxRenderer::Resource::BackColor);
    }
    Redraw();
    emit propertyChanged(QStringLiteral("Gradient"));
}

void gxButtons_H::setResetDefaultColors(bool b)
{
    // A designer's action only.
    if (userMode() || !b)
        return;
    DelayDrawing(true);
    m_backColor = gx::ButtonFace;
    setForeColor(gx::ButtonText);
    setGradientColor(gx::ButtonFace);
    setGradientMode(0);
    setHoverColorLocks(0);
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    DelayDrawing(false);
    emit propertyChanged(QStringLiteral("cGradient"));
    emit propertyChanged(QStringLiteral("cBack"));
}

void gxButtons_H::setHoverColorLocks(int n)
{
    m_hoverColorLocks = n;
    if (n == 0 || n == 2) {
        m_hoverBackColor = m_gradientMode != 0 ? m_gradientColor : m_backColor;
        emit propertyChanged(QStringLiteral("cBHover"));
    }
    if (n == 0 || n == 1) {
        m_hoverForeColor = m_foreColor;
        emit propertyChanged(QStringLiteral("cFHover"));
    }
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    emit propertyChanged(QStringLiteral("LockHover"));
}

void gxButtons_H::setHoverForeColor(OleColor c)
{
    if (c == m_hoverForeColor)
        return;
    m_hoverForeColor = c;
    if (c != m_foreColor) {
        // The caption colour no longer follows ForeColor.
        if (m_hoverColorLocks == 0)
            m_hoverColorLocks = 2;
        else if (m_hoverColorLocks == 1)
            m_hoverColorLocks = 3;
    }
    emit propertyChanged(QStringLiteral("cFHover"));
}

void gxButtons_H::setHoverBackColor(OleColor c)
{
    if (c == m_hoverBackColor)
        return;
    m_hoverBackColor = c;
    if (c != m_backColor) {
        // The face colour no longer follows BackColor.
        if (m_hoverColorLocks == 0)
            m_hoverColorLocks = 1;
        else if (m_hoverColorLocks == 2)
            m_hoverColorLocks = 3;
    }
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    emit propertyChanged(QStringLiteral("cBHover"));
}

// ---------------------------------------------------------------------------
// Methods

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

gxButtons_H *gxButtons_H::optionMember(const QWidget *c, int slot)
{
    auto *b = reinterpret_cast<gxButtons_H *>(slotAddress(c, slot));
    return liveButtons().contains(b) ? b : nullptr;
}

bool gxButtons_H::OptionToggle(int action)
{
    QWidget *c = container();
    if (!c)
        return false;
    const int count = c->property(kOptCount).toInt();
    const quintptr self = reinterpret_cast<quintptr>(this);

    // A selected button leaves the other members False, whatever the action.
    if ((action == 1 || count > 0) && m_value) {
        for (int k = 1; k <= count; ++k) {
            if (slotAddress(c, k) == self)
                continue;
            gxButtons_H *other = optionMember(c, k);
            if (!other)
                return false;
            other->setValue(false);
        }
    }

    switch (action) {
    case 1:
        c->setProperty(kOptCount, QVariant::fromValue(qint16(count + 1)));
        c->setProperty(slotName(count + 1), QVariant::fromValue(self));
        break;
    case -1: {
        int at = 0;
        for (int k = 1; k <= count && at == 0; ++k)
            if (slotAddress(c, k) == self)
                at = k;
        // Not registered here (never joined, or joined another container):
        // removing a slot would drop some other member.
        if (at == 0)
            return false;
        for (int k = at; k < count; ++k)
            c->setProperty(slotName(k), c->property(slotName(k + 1)));
        c->setProperty(slotName(count), QVariant());
        if (count == 1)
            c->setProperty(kOptCount, QVariant());
        else
            c->setProperty(kOptCount, QVariant::fromValue(qint16(count - 1)));
        break;
    }
    case 2:
        for (int k = 1; k <= count; ++k) {
            const gxButtons_H *member = optionMember(c, k);
            if (!member)
                return false;
            if (member->m_value)
                return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool gxButtons_H::MoveForClick()
{
    if (m_customClick < 1 || m_customClick > 8 || m_mode != 0)
        return false;
    const QPoint step = kClickSteps[m_customClick];
    const bool isPushed = (m_stateFlags & (gx::Pressed | gx::Hot)) == (gx::Pressed | gx::Hot);
    // pos() is the button's place in its container's client area.
    if (isPushed && !(m_stateFlags & gx::Shifted)) {
        move(pos() + step);
        m_stateFlags |= gx::Shifted;
        m_render.UpdateBuffer(false);
        update();
        // The pushed face is painted by the refresh after this pass, which
        // must not paint over the face being moved.
        QMetaObject::invokeMethod(this, &gxButtons_H::Refresh, Qt::QueuedConnection);
        return true;
    }
    if ((m_stateFlags & gx::Shifted) && !isPushed) {
        move(pos() - step);
        m_stateFlags &= ~gx::Shifted;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Life cycle

void gxButtons_H::InitProperties()
{
    m_container = parentWidget();
    m_caption = objectName();
    m_captionAlign = 2;
    m_showFocusRect = true;
    m_hoverForeColor = gx::ButtonText;
    m_hoverBackColor = gx::ButtonFace;
    if (QWidget *p = parentWidget())
        setFontDirectly(p->font());
    m_containerBackColor = ambientBackColour();
    m_backColor = gx::ButtonFace;
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    for (const char *key : {"Caption", "CapAlign", "Focus", "cFHover", "cBHover", "Font"})
        emit propertyChanged(QLatin1String(key));
}

void gxButtons_H::ReadProperties(const GxPropertyBag &bag)
{
    m_container = parentWidget();
    m_containerBackColor = ambientBackColour();
    DelayDrawing(true);

    // Stored as they come, without range checks.
    m_caption = bag.ReadProperty(QStringLiteral("Caption"), QString()).toString();
    m_captionAlign = readInt(bag, "CapAlign", 2);
    m_buttonStyle = readInt(bag, "BackStyle", 0);
    m_buttonShape = readInt(bag, "Shape", 0);
    m_gradientMode = readInt(bag, "Gradient", 0);
    m_gradientColor = readColour(bag, "cGradient", gx::ButtonFace);
    m_foreColor = readColour(bag, "cFore", gx::ButtonText);
    const QVariant f = bag.ReadProperty(QStringLiteral("Font"));
    if (f.typeId() == QMetaType::QFont)
        setFontDirectly(f.value<QFont>());
    m_showFocusRect = readBool(bag, "Focus", true);
    m_mode = readInt(bag, "Mode", 0);
    m_value = readBool(bag, "Value", false);
    m_customClick = readInt(bag, "CustomClick", 0);
    m_picture = readPicture(bag, "Image");
    m_pictureSizePx = readInt(bag, "ImgSize", 16);
    m_pictureAlign = readInt(bag, "ImgAlign", 0);
    m_hoverForeColor = readColour(bag, "cFHover", gx::ButtonText);
    setEnabledDirectly(readBool(bag, "Enabled", true));
    m_backColor = readColour(bag, "cBack", ambientBackColor());
    m_hoverBackColor = readColour(bag, "cBHover", m_backColor);
    m_hoverColorLocks = readInt(bag, "LockHover", 0);
    m_captionStyle = readInt(bag, "CapStyle", 0);
    setMouseIcon(readPicture(bag, "mIcon"));
    setMousePointer(readInt(bag, "mPointer", 0));

    m_render.SetupResources(GxRenderer::Resource::Picture);
    m_render.SetupResources(GxRenderer::Resource::BackColor);
    setCaption(m_caption); // the access key
    if (m_mode == 2)
        OptionToggle(1);
    m_drawingDelayed = false;
    Resize();
}

void gxButtons_H::WriteProperties(GxPropertyBag &bag) const
{
    auto colour = [](OleColor c) { return QVariant::fromValue(quint32(c)); };
    bag.WriteProperty(QStringLiteral("Caption"), m_caption, QString());
    bag.WriteProperty(QStringLiteral("CapAlign"), m_captionAlign, 2);
    bag.WriteProperty(QStringLiteral("BackStyle"), m_buttonStyle, 0);
    bag.WriteProperty(QStringLiteral("Shape"), m_buttonShape, 0);
    bag.WriteProperty(QStringLiteral("Font"), font());
    bag.WriteProperty(QStringLiteral("cFore"), colour(m_foreColor), colour(gx::ButtonText));
    bag.WriteProperty(QStringLiteral("cFHover"), colour(m_hoverForeColor), colour(gx::ButtonText));
    bag.WriteProperty(QStringLiteral("cBHover"), colour(m_hoverBackColor), colour(m_backColor));
    bag.WriteProperty(QStringLiteral("Focus"), m_showFocusRect, true);
    bag.WriteProperty(QStringLiteral("LockHover"), m_hoverColorLocks, 0);
    bag.WriteProperty(QStringLiteral("cGradient"), colour(m_gradientColor), colour(gx::ButtonFace));
    bag.WriteProperty(QStringLiteral("Gradient"), m_gradientMode, 0);
    bag.WriteProperty(QStringLiteral("CapStyle"), m_captionStyle, 0);
    bag.WriteProperty(QStringLiteral("Mode"), m_mode);
    bag.WriteProperty(QStringLiteral("Value"), m_value);
    bag.WriteProperty(QStringLiteral("CustomClick"), m_customClick, 0);
    bag.WriteProperty(QStringLiteral("ImgAlign"), m_pictureAlign, 0);
    bag.WriteProperty(QStringLiteral("Image"), QVariant::fromValue(m_picture), QVariant::fromValue(GxPicture()));
    // 0 means 16, so a button that never had a picture writes nothing.
    bag.WriteProperty(QStringLiteral("ImgSize"), m_pictureSizePx == 0 ? 16 : m_pictureSizePx, 16);
    bag.WriteProperty(QStringLiteral("Enabled"), !testAttribute(Qt::WA_Disabled), true);
    bag.WriteProperty(QStringLiteral("cBack"), colour(m_backColor));
    bag.WriteProperty(QStringLiteral("mPointer"), int(m_mousePointer), 0);
    if (!m_mouseIcon.isEmpty())
        bag.WriteProperty(QStringLiteral("mIcon"), QVariant::fromValue(m_mouseIcon));
}

void gxButtons_H::AmbientChanged(const QString &name)
{
    if (name.compare(QLatin1String("DisplayAsDefault"), Qt::CaseInsensitive) == 0) {
        const bool design = !userMode();
        const bool shows = property("DisplayAsDefault").toBool() && (m_showFocusRect || design);
        if (shows)
            m_stateFlags |= gx::ShowDefault;
        else
            m_stateFlags &= ~gx::ShowDefault;
        // A designer outlines a custom-shaped default button as if hovered.
        const bool outline = design && (m_buttonShape == 7 || m_buttonShape == 8);
        if (outline)
            m_hovering = shows;
        Redraw();
        if (outline)
            m_hovering = false;
    } else if (name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0) {
        m_containerBackColor = ambientBackColour();
        if (m_buttonShape > 3 || m_buttonStyle == 5)
            Redraw();
    }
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

void gxButtons_H::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!userMode() && m_showFocusRect && property("DisplayAsDefault").toBool()) {
        m_stateFlags |= gx::ShowDefault;
        Redraw();
    }
}

void gxButtons_H::paintEvent(QPaintEvent *event)
{
    // Painted by the system: drawing resumes. The buffer is normally up to
    // date; only a change skipped while drawing was delayed is drawn here.
    m_drawingDelayed = false;
    if (m_redrawPending || m_render.buffer().size() != size())
        Redraw();
    QPainter p(this);
    p.drawImage(event->rect(), m_render.shown(), event->rect());
}

void gxButtons_H::resizeEvent(QResizeEvent *)
{
    Resize();
}

void gxButtons_H::changeEvent(QEvent *event)
{
    if (m_storingDirectly) {
        QWidget::changeEvent(event);
        return;
    }
    if (event->type() == QEvent::EnabledChange) {
        // Style 3 keeps square corners while disabled.
        if (m_buttonStyle == 3 && m_mode == 0 && m_buttonShape <= 3) {
            DelayDrawing(true);
            m_render.ApplyShape();
            m_render.LayoutContent(false);
            DelayDrawing(false);
        } else {
            Redraw();
        }
        emit propertyChanged(QStringLiteral("Enabled"));
    } else if (event->type() == QEvent::FontChange) {
        m_render.SetupResources(GxRenderer::Resource::Font);
        m_render.LayoutContent(false);
        Redraw();
        emit propertyChanged(QStringLiteral("Font"));
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------
// Input

bool gxButtons_H::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut: {
        const QKeyCombination k = static_cast<QShortcutEvent *>(event)->key()[0];
        int ascii = 0;
        if (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter)
            ascii = 13;
        else if (k.key() == Qt::Key_Escape)
            ascii = 27;
        else if (int(k.key()) < 0x10000)
            ascii = QChar(int(k.key())).toLower().unicode();
        if (isEnabled())
            accessKeyPress(ascii);
        return true;
    }
    case QEvent::DynamicPropertyChange: {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        if (name == "Default" || name == "Cancel")
            updateShortcuts();
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void gxButtons_H::updateShortcuts()
{
    for (int id : std::as_const(m_shortcutIds))
        releaseShortcut(id);
    m_shortcutIds.clear();
    if (!m_accessKeys.isEmpty()) {
        const QKeySequence alt = QKeySequence::mnemonic(QLatin1Char('&') + m_accessKeys);
        if (!alt.isEmpty())
            m_shortcutIds << grabShortcut(alt);
    }
    if (property("Default").toBool())
        m_shortcutIds << grabShortcut(QKeySequence(Qt::Key_Return)) << grabShortcut(QKeySequence(Qt::Key_Enter));
    if (property("Cancel").toBool())
        m_shortcutIds << grabShortcut(QKeySequence(Qt::Key_Escape));
}

bool gxButtons_H::pointerOnButton() const
{
    // Like a window-from-point lookup, a disabled button is not "under" the
    // pointer; a hidden or covered one is never returned at all.
    return QApplication::widgetAt(QCursor::pos()) == this && isEnabled();
}

bool gxButtons_H::hitsButton(QPoint pos) const
{
    if (!rect().contains(pos))
        return false;
    const QRegion shape = mask();
    return shape.isEmpty() || shape.contains(pos);
}

void gxButtons_H::mouseDown(int button, int shift, QPointF pos)
{
    m_lastButton = button;
    if (button == 1) {
        // The pressed widget keeps the mouse until the release (Qt's
        // implicit grab), so the release arrives even outside.
        m_stateFlags |= gx::Pressed;
        m_held = true;
        m_drawingDelayed = false;
        Redraw();
    }
    emit MouseDown(short(button), short(shift), float(pos.x()), float(pos.y()));
}

void gxButtons_H::mousePressEvent(QMouseEvent *event)
{
    const int button = vbButton(event->button());
    if (button == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_clickButton = button;
    mouseDown(button, vbShift(event->modifiers()), event->position());
}

void gxButtons_H::hoverStart(int buttons)
{
    if (!pointerOnButton())
        return;
    m_stateFlags |= gx::Hot;
    emit MouseOnButton(true);
    setProperty("gx_ClassID", QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    setProperty("gx_TimerID", modGxTimer::HoverTimerId);
    m_hoverTimer.start();
    m_hovering = true;
    m_drawingDelayed = false;
    if (buttons == 1)
        m_held = true;
    Redraw();
}

void gxButtons_H::mouseMoveEvent(QMouseEvent *event)
{
    const int buttons = vbButtons(event->buttons());
    if (!m_hovering)
        hoverStart(buttons);
    emit MouseMove(short(buttons), short(vbShift(event->modifiers())), float(event->position().x()),
                   float(event->position().y()));
}

void gxButtons_H::hoverTimer_timeout()
{
    modGxTimer::HoverTimerProc(this, modGxTimer::WM_TIMER, modGxTimer::HoverTimerId,
                               quint32(QDateTime::currentMSecsSinceEpoch()));
}

void gxButtons_H::HoverCheck(int id)
{
    if (pointerOnButton())
        return;
    if (id == modGxTimer::HoverTimerId)
        m_hoverTimer.stop();
    m_stateFlags &= ~gx::Hot;
    m_hovering = false;
    m_drawingDelayed = false;
    emit MouseOnButton(false);
    m_held = false;
    Redraw();
}

void gxButtons_H::mouseReleaseEvent(QMouseEvent *event)
{
    const int button = vbButton(event->button());
    if (button == 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_held = false;
    if (button == 1) {
        m_stateFlags &= ~gx::Pressed;
        m_drawingDelayed = false;
        // Check boxes and option buttons redraw through Value in the click.
        if (m_mode == 0)
            Redraw();
    }
    emit MouseUp(short(button), short(vbShift(event->modifiers())), float(event->position().x()),
                 float(event->position().y()));
    m_lastButton = button;
    // A click is a press and a release of the same button on the button.
    const bool completes = m_clickButton == button && hitsButton(event->position().toPoint());
    m_clickButton = 0;
    if (completes)
        click();
}

// Qt delivers the second press of a double click only as this event (the
// press itself is not repeated), so the order matches the classic one.
void gxButtons_H::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (vbButton(event->button()) == 0) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF pos = event->position();
    // The release after a double click completes no click.
    m_clickButton = 0;
    emit DoubleClick(short(m_lastButton));
    if (m_lastButton == 1) {
        mouseDown(1, 0, pos);
        m_lastButton = -1;
    } else {
        emit MouseDown(1, 0, float(pos.x()), float(pos.y()));
    }
}

void gxButtons_H::click()
{
    if (m_lastButton != 1)
        return;
    if (m_mode == 2 && m_value)
        return;
    if (m_mode == 1 || m_mode == 2)
        setValue(!m_value);
    emit Click();
}

void gxButtons_H::keyPressEvent(QKeyEvent *event)
{
    int keyCode = vbKeyCode(event);
    const int shift = vbShift(event->modifiers());
    if (keyCode >= VK_LEFT && keyCode <= VK_DOWN) {
        // The container handles the arrows, after this handler returns.
        const int i = keyCode - VK_LEFT;
        if (QWidget *c = container())
            QCoreApplication::postEvent(c, new QKeyEvent(QEvent::KeyPress, kArrowKeys[i], Qt::NoModifier,
                                                         kArrowScanCodes[i], quint32(keyCode), 0, QString(),
                                                         false, 1));
        keyCode = 0;
    } else if (keyCode == VK_SPACE && !(m_stateFlags & gx::Pressed)) {
        m_stateFlags |= gx::Hot | gx::Pressed;
        m_held = true;
        Redraw();
        if (!m_hovering)
            m_stateFlags &= ~gx::Hot;
    }
    if (keyCode != 0)
        emit KeyDown(short(keyCode), short(shift));
    const QString text = event->text();
    if (!text.isEmpty())
        emit KeyPress(short(text.at(0).unicode()));
}

void gxButtons_H::keyReleaseEvent(QKeyEvent *event)
{
    // X11 repeats a held key as release and press pairs; only the real
    // release counts, as only repeated presses arrive elsewhere.
    if (event->isAutoRepeat())
        return;
    int keyCode = vbKeyCode(event);
    const int shift = vbShift(event->modifiers());
    m_held = false;
    if (keyCode == VK_SPACE && (m_stateFlags & gx::Pressed)) {
        m_stateFlags &= ~gx::Pressed;
        m_lastButton = 1;
        if (m_mode == 0) {
            Redraw();
        } else {
            emit KeyUp(short(keyCode), short(shift));
            keyCode = 0;
        }
        click();
    }
    if (keyCode >= VK_LEFT && keyCode <= VK_DOWN) {
        keyCode = 0;
        // The option button that received the arrow selects itself.
        if (m_mode == 2 && !m_value) {
            m_lastButton = 1;
            click();
        }
    }
    if (keyCode == VK_SHIFT)
        keyCode = 0;
    if (keyCode != 0)
        emit KeyUp(short(keyCode), short(shift));
}

void gxButtons_H::accessKeyPress(int keyAscii)
{
    const bool enterOrEscape = keyAscii == 13 || keyAscii == 27;
    // Check boxes and option buttons are never default or cancel buttons.
    if (enterOrEscape && (m_mode == 1 || m_mode == 2))
        return;
    if (!enterOrEscape && !(m_stateFlags & gx::ShowDefault))
        Redraw();
    m_lastButton = 1;
    click();
}

void gxButtons_H::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_mode == 2 && !m_value && !OptionToggle(2)) {
        m_lastButton = 1;
        click();
    }
}
