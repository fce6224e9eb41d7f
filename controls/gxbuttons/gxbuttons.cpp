/*
 * Implements a Qt button widget with three modes (command button, check box and option button)
 * whose properties live in m_state and are drawn by the GxRenderer member m_render into an image
 * that paintEvent copies to the screen. Each setter stores its value, asks the renderer to rebuild
 * resources or layout, and calls Redraw, which DelayDrawing brackets hold back until the bracket
 * ends. Option buttons form groups through dynamic properties on their container that hold bare
 * addresses, each checked against the set of live buttons before use. Mouse, key, shortcut and
 * drag events are turned into classic button, shift and key numbers and re-emitted as signals,
 * with a click completing only on a matching press and release. ReadProperties and WriteProperties
 * store everything in a GxPropertyBag under paired keys and defaults.
 */
#include "controls/gxbuttons/gxbuttons.h"

#include "controls/gxbuttons/gxbuttonsaccessible.h"
#include "controls/gxbuttons/gxpropertybag.h"
#include "platform/messagebox.h"
#include "controls/gxbuttons/modgxtimer.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSet>

namespace {

// These texts reach the viewer only through explain() or, for the mouse icon, an equal test in
// setMouseIcon; both show nothing while the container reports UserMode true, so at run time every
// refusal is silent.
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
    // Indexed by the pointer code; -1 means the widget has no cursor of its own, which
    // applyPointer turns into unsetCursor. Code 3 gives IBeamCursor; code 99, the custom icon, is
    // outside the table and is handled by applyPointer before this is asked.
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
    // Negative codes and codes from 16 up, such as 99, give -1 rather than reading past the table.
    return code >= 0 && code < 16 ? shapes[code] : -1;
}

// A value that does not convert to a number, such as text, gives def rather than 0; a missing key
// gives def because def is also the bag's fallback.
int readInt(const GxPropertyBag &bag, const char *key, int def)
{
    bool ok = false;
    const qlonglong n = bag.ReadProperty(QLatin1String(key), def).toLongLong(&ok);
    return ok ? int(n) : def;
}

// The default travels as the bag's fallback too, so a missing key and an unconvertible value both
// give def; the number is cut to 32 bits before it becomes a colour.
OleColor readColour(const GxPropertyBag &bag, const char *key, OleColor def)
{
    bool ok = false;
    const qlonglong n = bag.ReadProperty(QLatin1String(key), QVariant::fromValue(def)).toLongLong(&ok);
    return ok ? OleColor(quint32(n)) : def;
}

// True and False as other software writes them (-1 and 0) count as well.
bool readBool(const GxPropertyBag &bag, const char *key, bool def)
{
    // A stored bool is taken as it is; otherwise any nonzero number is true, so 1 and -1 both give
    // true and 0 gives false, while text that is not a number gives def.
    const QVariant v = bag.ReadProperty(QLatin1String(key), def);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? n != 0 : def;
}

// Only a value that really holds a GxPicture counts; a missing key or any other type gives an
// empty picture.
GxPicture readPicture(const GxPropertyBag &bag, const char *key)
{
    const QVariant v = bag.ReadProperty(QLatin1String(key));
    return v.typeId() == qMetaTypeId<GxPicture>() ? v.value<GxPicture>() : GxPicture();
}

// Every button alive. Group slots hold bare addresses; one is only used
// when it still names a live button.
QSet<const gxButtons_H *> &liveButtons()
{
    // Created on first use; each constructor inserts its button and each destructor removes it, so
    // optionMember can test an address read from a container before dereferencing it.
    static QSet<const gxButtons_H *> set;
    return set;
}

// A group is kept on the container as dynamic properties: gx_OptCount holds the number of members
// and gx_Obj1 to gx_ObjN their addresses, packed from slot 1 without gaps because removeFromGroup
// shifts later slots down.
const char kOptCount[] = "gx_OptCount";

QByteArray slotName(int slot)
{
    // Slot 3 gives the property name "gx_Obj3".
    return QByteArrayLiteral("gx_Obj") + QByteArray::number(slot);
}

quintptr slotAddress(const QWidget *c, int slot)
{
    // An absent slot property converts to 0, which never names a live button.
    return c->property(slotName(slot)).value<quintptr>();
}

// Left 1, right 2, middle 4; 0 marks any other button, and the event handlers pass such events on
// to QWidget without starting a press or a click.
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

// The held buttons as a bit mask: left and middle held together give 1 | 4 = 5.
int vbButtons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Shift 1, Control 2, Alt 4; Shift with Alt gives 5. Other modifiers, such as the keypad flag, add
// nothing.
int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The codes the key handlers test; the arrows are the contiguous range 37 to 40 in the order left,
// up, right, down, which keyPressEvent uses as an index into kArrowKeys.
constexpr int VK_SHIFT = 16, VK_SPACE = 32, VK_LEFT = 37, VK_DOWN = 40;

// Classic virtual-key numbers of the keys a button can see; 0 for others.
// The number names the physical key, not the character it typed: Shift+1
// is 49 (with Shift in the shift state), the keypad has numbers of its own.
//
// Keypad keys that type a digit or an operator.
int keypadKeyCode(int key)
{
    // A keypad digit is 96 plus the digit, so keypad 7 gives 103.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + (key - Qt::Key_0);
    // Keys not listed give 0 and vbKeyCode goes on to its other lookups.
    switch (key) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma: return 110; // the decimal key, whatever the locale types
    case Qt::Key_Slash: return 111;
    default: return 0;
    }
}

// The digit row and the punctuation keys by their place on the keyboard:
// X key codes (evdev codes + 8), as the xcb and Wayland platforms report
// them in nativeScanCode.
int physicalKeyCode(quint32 scanCode)
{
    // A linear search over a short table; a scan code that is not listed gives 0, and vbKeyCode
    // then falls back to the character the key typed.
    static const struct
    {
        quint32 scan;
        int vk;
    } table[] = {
        {10, 49},  {11, 50},  {12, 51},  {13, 52},  {14, 53},  {15, 54},  {16, 55},  {17, 56},
        {18, 57},  {19, 48},  {20, 189}, {21, 187}, {34, 219}, {35, 221}, {47, 186}, {48, 222},
        {49, 192}, {51, 220}, {59, 188}, {60, 190}, {61, 191}, {94, 226},
    };
    for (const auto &t : table)
        if (t.scan == scanCode)
            return t.vk;
    return 0;
}

// Without a scan code (synthesized events): the key of a US keyboard that
// types the character, shifted or not.
int usLayoutKeyCode(int key)
{
    // The characters in digit order, so '!' at index 1 gives 48 + 1 = 49, the same key as the
    // unshifted 1.
    static constexpr char kDigitShifted[] = ")!@#$%^&*(";
    for (int d = 0; d < 10; ++d)
        if (key == kDigitShifted[d])
            return 48 + d;
    // Either character of a pair names the same key: both ';' and ':' give 186, both '[' and '{'
    // give 219.
    static const struct
    {
        char plain, shifted;
        int vk;
    } table[] = {
        {';', ':', 186}, {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189}, {'.', '>', 190},  {'/', '?', 191},
        {'`', '~', 192}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222},
    };
    // Only printable ASCII reaches this search; anything unmatched gives 0.
    for (const auto &t : table)
        if (key == t.plain || key == t.shifted)
            return t.vk;
    return 0;
}

// The lookups run in a fixed order and the order decides the result: keypad first, so keypad 7
// gives 103 rather than the digit rule's 55; then letters; then the scan code table, so a real
// digit-row key is named by its place; then plain digits; then the US layout for synthesized
// events; then function keys and the named-key table.
int vbKeyCode(const QKeyEvent *e)
{
    const int k = e->key();
    if (e->modifiers() & Qt::KeypadModifier) {
        if (const int vk = keypadKeyCode(k))
            return vk;
        // With Num Lock off, keypad 5 arrives as Key_Clear; the named-key table below gives the
        // same 12 without the keypad flag.
        if (k == Qt::Key_Clear)
            return 12; // keypad 5 without Num Lock
    }
    // Qt's letter keys are 65 to 90, the same as the classic numbers, so Key_Q gives 81.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // the same numbers; the layout decides which key is which letter
    // Character keys other than letters: the physical key.
    if (k >= Qt::Key_Space + 1 && k < Qt::Key_Escape) {
        if (const int vk = physicalKeyCode(e->nativeScanCode()))
            return vk;
    }
    // A digit whose scan code is not in the table keeps its own number, 48 to 57.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    // Non-ASCII characters skip the US table and reach the named-key table, where most end as 0.
    if (k > Qt::Key_Space && k < 0x7F) {
        if (const int vk = usLayoutKeyCode(k))
            return vk;
    }
    // F1 gives 112, F12 gives 123, F24 gives 135.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    // Tab and Backtab both give 9 and Return and Enter both give 13; the difference is left to the
    // shift state or lost.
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
        {Qt::Key_Menu, 93},      {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145}, {Qt::Key_Clear, 12},
    };
    for (const auto &t : table)
        if (t.qt == k)
            return t.vk;
    return 0;
}

// Scan codes the container gets with a forwarded arrow key (left, up,
// right, down).
constexpr quint32 kArrowScanCodes[4] = {0x4B, 0x48, 0x4D, 0x50};
// Parallel to kArrowScanCodes; the index is the key code minus 37, so left is 0 and down is 3.
constexpr int kArrowKeys[4] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};

} // namespace

// The button joins the live set before anything else, so a group slot naming it is valid from the
// start; m_container starts as the parent, possibly null, and the font and back colour resources
// are prepared at once, while the picture waits for setPicture or ReadProperties.
gxButtons_H::gxButtons_H(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent covers each exposed rectangle fully from the rendered image, so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    GxButtonsAccessible::install();
    // The first move over the button starts the hover, so moves are needed
    // without a button held.
    setMouseTracking(true);
    liveButtons().insert(this);
    // The hover is ended by polling on this timer rather than by an event; HoverCheck stops it
    // once the pointer has left.
    m_hoverTimer.setInterval(modGxTimer::HoverPeriodMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &gxButtons_H::hoverTimer_timeout);
    // Kept so container() still answers with the container the button was placed in;
    // InitProperties and ReadProperties set it again to the current parent.
    m_container = parent;
    m_state.containerBackColor = ambientBackColour();
    m_render.SetupResources(renderState(), GxRenderer::Resource::Font);
    m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
}

// The drawing resources are members and go with the object.
gxButtons_H::~gxButtons_H()
{
    // Stopped first, so no timeout can reach a button being destroyed.
    m_hoverTimer.stop();
    // The group keeps bare addresses: a destroyed member must not stay in
    // it, or the next selection in that container would reach it.
    if (m_state.mode == 2)
        OptionToggle(-1);
    // From here on optionMember rejects this address in any container that still lists it.
    liveButtons().remove(this);
}

// ---------------------------------------------------------------------------
// Container values

QWidget *gxButtons_H::container() const
{
    // Falls back to the parent when no container was remembered or the remembered one is gone.
    return m_container ? m_container.data() : parentWidget();
}

// No container, or a container without a UserMode property, counts as run time, so a standalone
// button never shows design messages.
bool gxButtons_H::userMode() const
{
    const QWidget *c = container();
    if (!c)
        return true;
    const QVariant v = c->property("UserMode");
    return v.isValid() ? v.toBool() : true;
}

// Taken in order: the container's BackColor property when it converts to a number, else the
// container palette's Window colour; with no container at all, ButtonFace.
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
    // Design messages only; at run time a refused value is dropped without a word.
    if (!userMode())
        MessageBox::show(text, QString(), MessageBox::Icon::Information);
}

// While m_storingDirectly is set, changeEvent does only the base handling, so loading or setting a
// font here does not lay out, redraw and notify a second time.
void gxButtons_H::setFontDirectly(const QFont &f)
{
    m_storingDirectly = true;
    setFont(f);
    m_storingDirectly = false;
}

// Same bracket as setFontDirectly: the EnabledChange that follows does not reshape, redraw or emit
// propertyChanged.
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
    // Out-of-range values return without propertyChanged; an accepted value, changed or not, is
    // always reported.
    if (n < 0 || n > 7)
        return;
    const int old = m_state.buttonStyle;
    if (n != old) {
        m_state.buttonStyle = n;
        // Corner cuts follow the style; round shapes change their rim for style 5.
        if (m_state.buttonShape < 4 || (m_state.buttonShape < 7 && (old == 5 || n == 5)))
            applyShape();
        // Layout first and back colour resources after, so the Redraw below sees both up to date.
        m_render.LayoutContent(renderState(), false);
        m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
        Redraw();
    }
    emit propertyChanged(QStringLiteral("BackStyle"));
}

// The steps keep the group consistent: leaving option mode unregisters first, entering it
// registers (and a selected button clears the other members), and going back to a command button
// clears Value while the old mode is still stored. From 2 to 0: the button leaves its group, Value
// becomes false, then the mode is stored and the face redrawn.
void gxButtons_H::setMode(int n)
{
    if (n < 0 || n > 2)
        return;
    if (m_state.mode == 2 && n < 2)
        OptionToggle(-1);
    if (n == 2 && m_state.mode < 2)
        OptionToggle(1);
    if (n == 0 && (m_state.mode == 1 || m_state.mode == 2))
        setValue(false);
    if (n != m_state.mode) {
        m_state.mode = n;
        Redraw();
    }
    emit propertyChanged(QStringLiteral("Mode"));
}

void gxButtons_H::setAccessKeyFrom(const QString &caption)
{
    // The last "&" that is not half of a literal "&&" marks the key.
    bool found = false;
    // In "Save && &Exit" the "&&" is skipped as a pair and the key becomes "E". A trailing "&"
    // counts as found with no character and clears the key; a caption with no single "&" leaves
    // the previous key in place.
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
    // The access key and shortcuts are refreshed even for an unchanged caption; ReadProperties
    // relies on this by passing the caption it already stored.
    setAccessKeyFrom(s);
    updateShortcuts();
    if (s != m_state.caption) {
        m_state.caption = s;
        m_render.LayoutContent(renderState(), false);
        Redraw();
        GxButtonsAccessible::textsChanged(this);
    }
    emit propertyChanged(QStringLiteral("Caption"));
}

void gxButtons_H::setCaptionAlign(int n)
{
    if (n < 0 || n > 2)
        return;
    // Alignments 0 and 1 are refused only while a picture is aligned 4 or 5; centered (2) is
    // always accepted. With a picture aligned 4, asking for 0 shows the design message, stores
    // nothing and emits no propertyChanged.
    if (n == 2 || m_state.pictureAlign < 4 || !m_render.hasPicture()) {
        if (n != m_state.captionAlign) {
            m_state.captionAlign = n;
            m_render.LayoutContent(renderState(), false);
            Redraw();
        }
        emit propertyChanged(QStringLiteral("CapAlign"));
    } else {
        explain(kCaptionAlignRefused);
    }
}

void gxButtons_H::setCaptionStyle(int n)
{
    if (n < 0 || n > 2)
        return;
    // Stored and reported first; an empty caption has nothing to lay out, so no redraw.
    const bool changed = n != m_state.captionStyle;
    m_state.captionStyle = n;
    emit propertyChanged(QStringLiteral("CapStyle"));
    if (changed && !m_state.caption.isEmpty()) {
        m_render.LayoutContent(renderState(), false);
        Redraw();
    }
}

void gxButtons_H::setCustomClick(int n)
{
    // 0 means no movement; 1 to 8 index kClickSteps, which MoveForClick reads.
    if (n < 0 || n > 8)
        return;
    // Only explained: the movement works on every shape.
    if (m_state.buttonShape < 7 && n > 0)
        explain(kCustomClickNoEffect);
    m_customClick = n;
    emit propertyChanged(QStringLiteral("CustomClick"));
}

void gxButtons_H::setButtonShape(int n)
{
    if (n < 0 || n > 8)
        return;
    // Custom shapes cut their outline from a bitmap, so they need a picture that is not an icon
    // and the largest picture size, 4 (48 pixels).
    if (n == 7 || n == 8) {
        if (!m_render.hasPicture() || m_render.pictureIsIcon()) {
            explain(kShapeNeedsBitmap);
            return;
        }
        if (PictureSize() != 4) {
            // The delay holds back the Redraw inside setPictureSize; the flag is then cleared
            // without drawing, leaving the pending redraw for the shape change below.
            DelayDrawing(true);
            setPictureSize(4);
            m_drawingDelayed = false;
        }
    }
    // Every accepted shape also forces a centered caption, so this runs when only the alignment
    // differs: shape 0 kept with the caption aligned 1 still recenters and resizes.
    if (n != m_state.buttonShape || m_state.captionAlign != 2) {
        m_state.buttonShape = n;
        m_state.captionAlign = 2;
        Resize();
        DelayDrawing(false);
    } else if (m_drawingDelayed) {
        DelayDrawing(false); // still ends a delay bracket, with what it held back
    }
    emit propertyChanged(QStringLiteral("Shape"));
}

void gxButtons_H::setPicture(const GxPicture &p)
{
    // Reassigning the same picture redoes nothing but still reports it; a button that never had a
    // size (0) goes on, so the first assignment, even of an empty picture, gets a size.
    if (p == m_state.picture && m_state.pictureSizePx != 0) {
        emit propertyChanged(QStringLiteral("Image"));
        return;
    }
    m_state.picture = p;
    // 0 marks a button that never had a picture; the first one gets 16 pixels, picture size 0.
    if (m_state.pictureSizePx == 0)
        m_state.pictureSizePx = 16;
    m_render.SetupResources(renderState(), GxRenderer::Resource::Picture);
    // Ordinary shapes only lay out the new picture; custom shapes fall back to shape 0 for an
    // empty picture or an icon, then resize so the outline is cut again from what is stored.
    if (m_state.buttonShape < 7) {
        m_render.LayoutContent(renderState(), true);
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
    const bool changed = n != m_state.pictureAlign;
    m_state.pictureAlign = n;
    // Alignments 4 and 5 force a centered caption, the counterpart of the refusal in
    // setCaptionAlign; setCaptionAlign(2) is always accepted.
    if (n == 4 || n == 5)
        setCaptionAlign(2);
    if (changed) {
        m_render.LayoutContent(renderState(), false);
        Redraw();
    }
    emit propertyChanged(QStringLiteral("ImgAlign"));
}

gxButtons_H::PictureBox gxButtons_H::PictureSize() const
{
    // The size index is pixels / 8 - 2: 16 gives 0, 24 gives 1, 48 gives 4, the inverse of
    // setPictureSize's (n + 2) * 8. A value loaded unchecked, such as 20, gives 20 / 8 - 2 = 0.
    const int px = m_state.pictureSizePx == 0 ? 16 : m_state.pictureSizePx;
    return PictureBox(px / 8 - 2);
}

void gxButtons_H::setPictureSize(int n)
{
    if (n < 0 || n > 4)
        return;
    // Custom shapes keep the size setButtonShape gave them; any request is refused with a design
    // message and not reported.
    if (m_state.buttonShape < 7) {
        const int px = (n + 2) * 8;
        if (px != m_state.pictureSizePx) {
            m_state.pictureSizePx = px;
            m_render.LayoutContent(renderState(), true);
            Redraw();
        }
        emit propertyChanged(QStringLiteral("ImgSize"));
    } else {
        explain(kPictureSizeOnShape);
    }
}

// The value is stored in every case. While the default frame shows, any assignment at run time
// hides the frame, true or false alike; in a designer the frame stays and the message explains
// why.
void gxButtons_H::setShowFocusRect(bool b)
{
    const bool changed = b != m_state.showFocusRect;
    m_state.showFocusRect = b;
    if (m_state.stateFlags & gx::ShowDefault) {
        // Any assignment at run time hides the default frame.
        if (userMode()) {
            m_state.stateFlags &= ~gx::ShowDefault;
            Redraw();
        } else {
            explain(kFocusRectAtRunTime);
        }
    } else if (changed) {
        Redraw();
    }
    emit propertyChanged(QStringLiteral("Focus"));
}

void gxButtons_H::setValue(bool b)
{
    // Only true is refused for a command button; false is always accepted.
    if (b && m_state.mode == 0) {
        explain(kValueOnCommandButton);
        return;
    }
    const bool changed = b != m_state.value;
    m_state.value = b;
    // Selecting an option button runs OptionToggle with action 0, which only sets the other
    // members of its group to False.
    if (b && m_state.mode == 2)
        OptionToggle(0);
    if (changed) {
        Redraw();
        GxButtonsAccessible::checkedChanged(this);
    }
    emit propertyChanged(QStringLiteral("Value"));
}

void gxButtons_H::applyPointer()
{
    // Pointer 99 with an icon shows the icon's image; 99 without one falls to cursorShape, which
    // gives no cursor of its own.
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
    // Stored without a range check; unknown codes simply leave the widget without its own cursor,
    // and the change is always reported.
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
        // A new icon switches the pointer to 99, which applies it and reports mPointer before
        // mIcon.
        setMousePointer(99);
        emit propertyChanged(QStringLiteral("mIcon"));
    }
}

int gxButtons_H::FontStyle() const
{
    const QFont f = font();
    // Bold 2, italic 4, underline 8; bold with underline gives 10. Bit 1 is never set or read.
    return (f.bold() ? 2 : 0) | (f.italic() ? 4 : 0) | (f.underline() ? 8 : 0);
}

void gxButtons_H::setFontStyle(int flags)
{
    QFont f = font();
    f.setBold(flags & 2);
    f.setItalic(flags & 4);
    f.setUnderline(flags & 8);
    // An unchanged font is only reported; no resources are rebuilt.
    if (f == font()) {
        emit propertyChanged(QStringLiteral("Font"));
        return;
    }
    // Set directly so changeEvent does not repeat the font setup done on the next two lines.
    setFontDirectly(f);
    m_render.SetupResources(renderState(), GxRenderer::Resource::Font);
    m_render.LayoutContent(renderState(), false);
    emit propertyChanged(QStringLiteral("Font"));
    Redraw();
}

void gxButtons_H::setForeColor(OleColor c)
{
    if (c == m_state.foreColor)
        return;
    // Stored before the hover colour is updated, so setHoverForeColor sees its argument equal to
    // ForeColor and leaves hoverColorLocks as it is.
    m_state.foreColor = c;
    if (m_state.hoverColorLocks == 0 || m_state.hoverColorLocks == 1)
        setHoverForeColor(c);
    // Paints at once, even inside a DelayDrawing bracket.
    m_drawingDelayed = false;
    Redraw();
    emit propertyChanged(QStringLiteral("cFore"));
}

void gxButtons_H::setBackColor(OleColor c)
{
    const OleColor oldBack = m_state.backColor, oldHover = m_state.hoverBackColor;
    m_state.backColor = c;
    // The hover face follows the gradient colour while a gradient mode is on, otherwise the back
    // colour.
    if (m_state.hoverColorLocks == 0 || m_state.hoverColorLocks == 2)
        setHoverBackColor(m_state.gradientMode != 0 ? m_state.gradientColor : c);
    // Resources are rebuilt only when the face or hover colour really changed, but the change is
    // always reported.
    if (c != oldBack || m_state.hoverBackColor != oldHover) {
        m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
        Redraw();
    }
    emit propertyChanged(QStringLiteral("cBack"));
}

void gxButtons_H::setGradientColor(OleColor c)
{
    const OleColor oldGradient = m_state.gradientColor, oldHover = m_state.hoverBackColor;
    // Assigned directly rather than through setHoverBackColor, so the lock value is not touched.
    if ((m_state.hoverColorLocks == 0 || m_state.hoverColorLocks == 2) && m_state.gradientMode > 0)
        m_state.hoverBackColor = c;
    m_state.gradientColor = c;
    if (c != oldGradient || m_state.hoverBackColor != oldHover) {
        m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
        // Without a gradient the gradient colour is not drawn, so only the resources are rebuilt.
        if (m_state.gradientMode != 0)
            Redraw();
    }
    emit propertyChanged(QStringLiteral("cGradient"));
}

void gxButtons_H::setGradientMode(int n)
{
    if (n < 0 || n > 4)
        return;
    const int oldMode = m_state.gradientMode;
    const OleColor oldHover = m_state.hoverBackColor;
    m_state.gradientMode = n;
    if (m_state.hoverColorLocks == 0 || m_state.hoverColorLocks == 2) {
        // The hover face follows the back colour with no gradient and the gradient colour
        // otherwise: switching from 0 to 2 with lock 0 makes the hover face the gradient colour.
        m_state.hoverBackColor = n == 0 ? m_state.backColor : m_state.gradientColor;
        if (m_state.hoverBackColor != oldHover)
            m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
    }
    if (n != oldMode || m_state.hoverBackColor != oldHover)
        Redraw();
    emit propertyChanged(QStringLiteral("Gradient"));
}

void gxButtons_H::setResetDefaultColors(bool b)
{
    // A designer's action only.
    if (userMode() || !b)
        return;
    DelayDrawing(true);
    // Stored directly and first, so the setters below derive the hover colours from the reset back
    // colour; DelayDrawing(false) ends the sequence with one refresh.
    m_state.backColor = gx::ButtonFace;
    setForeColor(gx::ButtonText);
    setGradientColor(gx::ButtonFace);
    setGradientMode(0);
    setHoverColorLocks(0);
    m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
    DelayDrawing(false);
    emit propertyChanged(QStringLiteral("cGradient"));
    emit propertyChanged(QStringLiteral("cBack"));
}

void gxButtons_H::setHoverColorLocks(int n)
{
    // Value 1 frees the hover face from the back colour, 2 frees the hover caption from ForeColor,
    // 3 frees both, as setHoverBackColor and setHoverForeColor show by moving 0 to 1 or 2 and
    // either to 3. The parts that still follow are reset to what they follow.
    m_state.hoverColorLocks = n;
    if (n == 0 || n == 2) {
        m_state.hoverBackColor = m_state.gradientMode != 0 ? m_state.gradientColor : m_state.backColor;
        emit propertyChanged(QStringLiteral("cBHover"));
    }
    if (n == 0 || n == 1) {
        m_state.hoverForeColor = m_state.foreColor;
        emit propertyChanged(QStringLiteral("cFHover"));
    }
    m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
    emit propertyChanged(QStringLiteral("LockHover"));
}

void gxButtons_H::setHoverForeColor(OleColor c)
{
    // An unchanged colour returns without a notice.
    if (c == m_state.hoverForeColor)
        return;
    m_state.hoverForeColor = c;
    if (c != m_state.foreColor) {
        // The caption colour no longer follows ForeColor.
        if (m_state.hoverColorLocks == 0)
            m_state.hoverColorLocks = 2;
        else if (m_state.hoverColorLocks == 1)
            m_state.hoverColorLocks = 3;
    }
    emit propertyChanged(QStringLiteral("cFHover"));
}

void gxButtons_H::setHoverBackColor(OleColor c)
{
    // An unchanged colour returns without a notice or new resources.
    if (c == m_state.hoverBackColor)
        return;
    m_state.hoverBackColor = c;
    if (c != m_state.backColor) {
        // The face colour no longer follows BackColor.
        if (m_state.hoverColorLocks == 0)
            m_state.hoverColorLocks = 1;
        else if (m_state.hoverColorLocks == 2)
            m_state.hoverColorLocks = 3;
    }
    m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
    emit propertyChanged(QStringLiteral("cBHover"));
}

// ---------------------------------------------------------------------------
// Methods

void gxButtons_H::Refresh()
{
    // Ends any delay and draws now, whether or not a redraw was held back.
    m_drawingDelayed = false;
    Redraw();
}

void gxButtons_H::DelayDrawing(bool bDelay)
{
    // Setting the delay only raises the flag; Redraw calls meanwhile mark m_redrawPending. Ending
    // it always refreshes.
    m_drawingDelayed = bDelay;
    if (!bDelay)
        Refresh();
}

gxButtons_H *gxButtons_H::optionMember(const QWidget *c, int slot)
{
    // The address is compared with the live set before anything is read through it; an empty slot
    // (0) or a destroyed button gives null.
    auto *b = reinterpret_cast<gxButtons_H *>(slotAddress(c, slot));
    return liveButtons().contains(b) ? b : nullptr;
}

bool gxButtons_H::removeFromGroup(QWidget *c)
{
    // The search stops at the first slot holding this address.
    const int count = c->property(kOptCount).toInt();
    const quintptr self = reinterpret_cast<quintptr>(this);
    int at = 0;
    for (int k = 1; k <= count && at == 0; ++k)
        if (slotAddress(c, k) == self)
            at = k;
    // Not registered here (never joined, or joined another container):
    // removing a slot would drop some other member.
    if (at == 0)
        return false;
    // Later slots move down one: with three members and this one in slot 2, slot 3 moves to slot
    // 2, slot 3 is cleared and the count becomes 2.
    for (int k = at; k < count; ++k)
        c->setProperty(slotName(k), c->property(slotName(k + 1)));
    c->setProperty(slotName(count), QVariant());
    // An invalid QVariant removes the dynamic property, so the last member leaving removes the
    // count altogether.
    if (count == 1)
        c->setProperty(kOptCount, QVariant());
    else
        c->setProperty(kOptCount, QVariant::fromValue(qint16(count - 1)));
    return true;
}

// Actions: 1 joins the container's group, -1 leaves it, 2 asks whether any member is selected, and
// 0 or any other value only clears the other members. The result is true only for action 2 with a
// selected member; a slot that names no live button ends the call at once with false, before the
// action runs.
bool gxButtons_H::OptionToggle(int action)
{
    QWidget *c = container();
    if (!c)
        return false;
    const int count = c->property(kOptCount).toInt();
    const quintptr self = reinterpret_cast<quintptr>(this);

    // A selected button leaves the other members False, whatever the action.
    if ((action == 1 || count > 0) && m_state.value) {
        for (int k = 1; k <= count; ++k) {
            if (slotAddress(c, k) == self)
                continue;
            gxButtons_H *other = optionMember(c, k);
            if (!other)
                return false;
            // setValue(false) never calls OptionToggle, so clearing a member does not recurse.
            other->setValue(false);
        }
    }

    switch (action) {
    case 1:
        // The count is stored as a 16-bit number and the address goes into the new last slot: with
        // two members this sets gx_OptCount 3 and gx_Obj3.
        c->setProperty(kOptCount, QVariant::fromValue(qint16(count + 1)));
        c->setProperty(slotName(count + 1), QVariant::fromValue(self));
        break;
    case -1:
        removeFromGroup(c);
        break;
    // This button is among the members, so its own Value counts too; the first selected member
    // answers true.
    case 2:
        for (int k = 1; k <= count; ++k) {
            const gxButtons_H *member = optionMember(c, k);
            if (!member)
                return false;
            if (member->m_state.value)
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
    // Only command buttons with CustomClick 1 to 8 move; every other button paints in place.
    if (m_customClick < 1 || m_customClick > 8 || m_state.mode != 0)
        return false;
    // With CustomClick 4 the step is (1, 1): the button moves one pixel right and one down while
    // pushed, and back on release.
    const QPoint step = kClickSteps[m_customClick];
    // Pushed means both Pressed and Hot, as the mouse press over the button and the Space key set
    // them.
    const bool isPushed = (m_state.stateFlags & (gx::Pressed | gx::Hot)) == (gx::Pressed | gx::Hot);
    // pos() is the button's place in its container's client area.
    if (isPushed && !(m_state.stateFlags & gx::Shifted)) {
        move(pos() + step);
        m_state.stateFlags |= gx::Shifted;
        m_render.UpdateBuffer(renderState(), false);
        update();
        // The pushed face is painted by the refresh after this pass, which
        // must not paint over the face being moved.
        QMetaObject::invokeMethod(this, &gxButtons_H::Refresh, Qt::QueuedConnection);
        // True tells render() to stop; the queued Refresh comes back here with the button already
        // Shifted and pushed, neither branch runs, and the face is painted.
        return true;
    }
    // Undoes the move once the button is no longer pushed, whatever ended the push.
    if ((m_state.stateFlags & gx::Shifted) && !isPushed) {
        move(pos() - step);
        m_state.stateFlags &= ~gx::Shifted;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Life cycle

void gxButtons_H::InitProperties()
{
    // Sets up a newly placed button: the caption starts as the object name, the font is the
    // parent's, and the notices let the container record each initial value. Nothing is drawn
    // here.
    m_container = parentWidget();
    m_state.caption = objectName();
    m_state.captionAlign = 2;
    m_state.showFocusRect = true;
    m_state.hoverForeColor = gx::ButtonText;
    m_state.hoverBackColor = gx::ButtonFace;
    if (QWidget *p = parentWidget())
        setFontDirectly(p->font());
    m_state.containerBackColor = ambientBackColour();
    m_state.backColor = gx::ButtonFace;
    m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
    for (const char *key : {"Caption", "CapAlign", "Focus", "cFHover", "cBHover", "Font"})
        emit propertyChanged(QLatin1String(key));
}

void gxButtons_H::ReadProperties(const GxPropertyBag &bag)
{
    // Loaded again: the button rejoins below only when it loads as an
    // option button, at most once, in the container it loads in.
    if (QWidget *old = container())
        removeFromGroup(old);
    m_container = parentWidget();
    m_state.containerBackColor = ambientBackColour();
    // Holds back the redraws of the setters called below; drawing happens once in Resize at the
    // end.
    DelayDrawing(true);

    // Stored as they come, without range checks.
    m_state.caption = bag.ReadProperty(QStringLiteral("Caption"), QString()).toString();
    m_state.captionAlign = readInt(bag, "CapAlign", 2);
    m_state.buttonStyle = readInt(bag, "BackStyle", 0);
    m_state.buttonShape = readInt(bag, "Shape", 0);
    m_state.gradientMode = readInt(bag, "Gradient", 0);
    m_state.gradientColor = readColour(bag, "cGradient", gx::ButtonFace);
    m_state.foreColor = readColour(bag, "cFore", gx::ButtonText);
    const QVariant f = bag.ReadProperty(QStringLiteral("Font"));
    if (f.typeId() == QMetaType::QFont)
        setFontDirectly(f.value<QFont>());
    m_state.showFocusRect = readBool(bag, "Focus", true);
    m_state.mode = readInt(bag, "Mode", 0);
    m_state.value = readBool(bag, "Value", false);
    m_customClick = readInt(bag, "CustomClick", 0);
    m_state.picture = readPicture(bag, "Image");
    // The same default WriteProperties uses, so a 16-pixel size round-trips whether written or
    // not.
    m_state.pictureSizePx = readInt(bag, "ImgSize", 16);
    m_state.pictureAlign = readInt(bag, "ImgAlign", 0);
    m_state.hoverForeColor = readColour(bag, "cFHover", gx::ButtonText);
    setEnabledDirectly(readBool(bag, "Enabled", true));
    // A missing back colour falls back to the container's colour, not to the ButtonFace
    // InitProperties uses.
    m_state.backColor = readColour(bag, "cBack", ambientBackColor());
    // Read after cBack because its default is the back colour just read, as in WriteProperties.
    m_state.hoverBackColor = readColour(bag, "cBHover", m_state.backColor);
    m_state.hoverColorLocks = readInt(bag, "LockHover", 0);
    m_state.captionStyle = readInt(bag, "CapStyle", 0);
    // The icon is loaded before the pointer so a stored pointer 99 finds its icon; setMouseIcon
    // sets 99 itself, then the stored value overrides it.
    setMouseIcon(readPicture(bag, "mIcon"));
    setMousePointer(readInt(bag, "mPointer", 0));

    m_render.SetupResources(renderState(), GxRenderer::Resource::Picture);
    m_render.SetupResources(renderState(), GxRenderer::Resource::BackColor);
    // The caption is already stored, so this only derives the access key and grabs the shortcuts.
    setCaption(m_state.caption); // the access key
    // Rejoins after Value is read, so a button loaded as selected clears the other members of its
    // group.
    if (m_state.mode == 2)
        OptionToggle(1);
    // Cleared directly rather than by DelayDrawing(false); Resize then applies the shape, lays out
    // and redraws once.
    m_drawingDelayed = false;
    Resize();
}

void gxButtons_H::WriteProperties(GxPropertyBag &bag) const
{
    // The third argument of each key is the default ReadProperties falls back to for it, so the
    // two stay paired; colours are stored as 32-bit numbers.
    auto colour = [](OleColor c) { return QVariant::fromValue(quint32(c)); };
    bag.WriteProperty(QStringLiteral("Caption"), m_state.caption, QString());
    bag.WriteProperty(QStringLiteral("CapAlign"), m_state.captionAlign, 2);
    bag.WriteProperty(QStringLiteral("BackStyle"), m_state.buttonStyle, 0);
    bag.WriteProperty(QStringLiteral("Shape"), m_state.buttonShape, 0);
    bag.WriteProperty(QStringLiteral("Font"), font());
    bag.WriteProperty(QStringLiteral("cFore"), colour(m_state.foreColor), colour(gx::ButtonText));
    bag.WriteProperty(QStringLiteral("cFHover"), colour(m_state.hoverForeColor), colour(gx::ButtonText));
    bag.WriteProperty(QStringLiteral("cBHover"), colour(m_state.hoverBackColor), colour(m_state.backColor));
    bag.WriteProperty(QStringLiteral("Focus"), m_state.showFocusRect, true);
    bag.WriteProperty(QStringLiteral("LockHover"), m_state.hoverColorLocks, 0);
    bag.WriteProperty(QStringLiteral("cGradient"), colour(m_state.gradientColor), colour(gx::ButtonFace));
    bag.WriteProperty(QStringLiteral("Gradient"), m_state.gradientMode, 0);
    bag.WriteProperty(QStringLiteral("CapStyle"), m_state.captionStyle, 0);
    bag.WriteProperty(QStringLiteral("Mode"), m_state.mode);
    bag.WriteProperty(QStringLiteral("Value"), m_state.value);
    bag.WriteProperty(QStringLiteral("CustomClick"), m_customClick, 0);
    bag.WriteProperty(QStringLiteral("ImgAlign"), m_state.pictureAlign, 0);
    bag.WriteProperty(QStringLiteral("Image"), QVariant::fromValue(m_state.picture), QVariant::fromValue(GxPicture()));
    // 0 means 16, so a button that never had a picture writes nothing.
    bag.WriteProperty(QStringLiteral("ImgSize"), m_state.pictureSizePx == 0 ? 16 : m_state.pictureSizePx, 16);
    bag.WriteProperty(QStringLiteral("Enabled"), !testAttribute(Qt::WA_Disabled), true);
    bag.WriteProperty(QStringLiteral("cBack"), colour(m_state.backColor));
    bag.WriteProperty(QStringLiteral("mPointer"), int(m_mousePointer), 0);
    if (!m_mouseIcon.isEmpty())
        bag.WriteProperty(QStringLiteral("mIcon"), QVariant::fromValue(m_mouseIcon));
}

void gxButtons_H::AmbientChanged(const QString &name)
{
    // The default frame shows when DisplayAsDefault is true and either the focus rectangle is on
    // or the form is in a designer.
    if (name.compare(QLatin1String("DisplayAsDefault"), Qt::CaseInsensitive) == 0) {
        const bool design = !userMode();
        const bool shows = property("DisplayAsDefault").toBool() && (m_state.showFocusRect || design);
        if (shows)
            m_state.stateFlags |= gx::ShowDefault;
        else
            m_state.stateFlags &= ~gx::ShowDefault;
        // A designer outlines a custom-shaped default button as if hovered.
        const bool outline = design && (m_state.buttonShape == 7 || m_state.buttonShape == 8);
        // The hover flag is raised only for this one redraw and lowered after it, so the outline
        // never leaves the button in a hovered state.
        if (outline)
            m_state.hovering = shows;
        Redraw();
        if (outline)
            m_state.hovering = false;
    } else if (name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0) {
        // The container's colour matters only to shapes above 3 and to style 5, so only those
        // redraw.
        m_state.containerBackColor = ambientBackColour();
        if (m_state.buttonShape > 3 || m_state.buttonStyle == 5)
            Redraw();
    }
}

// Refreshes the fields that come from the widget before each renderer call and returns m_state
// itself, so the renderer sees stored properties and current widget state together.
const GxButtonState &gxButtons_H::renderState()
{
    m_state.size = size();
    m_state.enabled = isEnabled();
    m_state.font = font();
    // Only style 5 draws differently in a designer; the look up by name is
    // not free.
    m_state.designMode = m_state.buttonStyle == 5 && !userMode();
    const QScreen *s = screen();
    // A widget not yet on any screen is given 1024 by 768.
    m_state.screenSize = s ? s->geometry().size() : QSize(1024, 768);
    return m_state;
}

bool gxButtons_H::geometryStale() const
{
    // Stale when a delayed Resize left the shape undone or the buffer no longer matches the
    // widget's size.
    return m_shapePending || m_render.buffer().size() != size();
}

void gxButtons_H::applyShape()
{
    const QSize wanted = m_render.ShapeSize(renderState());
    if (wanted != size()) {
        const bool wasDelayed = m_drawingDelayed;
        // Drawing is held during the resize so a Resize it triggers only marks the shape pending,
        // which is cleared below; the caller's delay state is restored afterwards.
        m_drawingDelayed = true;
        resize(wanted);
        // A hidden widget gets its resize event only when shown.
        m_render.UpdateBuffer(renderState(), true);
        m_drawingDelayed = wasDelayed;
    }
    if (m_render.ApplyShape(renderState())) {
        const QRegion &region = m_render.windowRegion();
        // An empty mask would mean no mask at all; an empty outline shows nothing.
        setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }
    m_shapePending = false;
}

void gxButtons_H::Redraw()
{
    // Inside a delay bracket only the need is remembered; the end of the bracket or the next paint
    // draws it.
    if (m_drawingDelayed) {
        m_redrawPending = true;
        return;
    }
    m_redrawPending = false;
    // Geometry settled before drawing: buffer, shape and layout, in that order.
    if (geometryStale()) {
        m_render.UpdateBuffer(renderState(), true);
        applyShape();
        m_render.LayoutContent(renderState(), false);
    }
    render();
}

void gxButtons_H::render()
{
    // A button being moved by CustomClick keeps what the screen shows; the
    // refresh after the move paints the pushed face.
    const bool drawable = m_state.buttonStyle >= 0 && m_state.buttonStyle <= 7 && !m_render.buffer().isNull();
    if (drawable && MoveForClick())
        return;
    // The widget is scheduled for painting only when the renderer reports a change.
    if (m_render.Redraw(renderState()) != 0)
        update();
}

void gxButtons_H::Resize()
{
    // The buffer follows the size even while drawing is delayed; shape and layout wait, flagged
    // for the next Redraw or paint through geometryStale.
    m_render.UpdateBuffer(renderState(), true);
    if (m_drawingDelayed) {
        m_shapePending = true;
        return;
    }
    applyShape();
    m_render.LayoutContent(renderState(), false);
    Redraw();
}

void gxButtons_H::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // In a designer a default button shows its frame as soon as it appears; AmbientChanged handles
    // later changes.
    if (!userMode() && m_state.showFocusRect && property("DisplayAsDefault").toBool()) {
        m_state.stateFlags |= gx::ShowDefault;
        Redraw();
    }
}

void gxButtons_H::paintEvent(QPaintEvent *event)
{
    // Painted by the system: drawing resumes. The buffer is normally up to
    // date; only a change skipped while drawing was delayed is drawn here.
    m_drawingDelayed = false;
    if (geometryStale()) {
        // Region, mask and size are settled outside painting; this paint
        // shows the old buffer once more.
        QMetaObject::invokeMethod(this, &gxButtons_H::Refresh, Qt::QueuedConnection);
    } else if (m_redrawPending) {
        m_redrawPending = false;
        render();
    }
    QPainter p(this);
    // Only the exposed part is copied from the rendered image.
    p.drawImage(event->rect(), m_render.shown(), event->rect());
}

void gxButtons_H::resizeEvent(QResizeEvent *)
{
    Resize();
}

void gxButtons_H::changeEvent(QEvent *event)
{
    // Inside a direct store only the base handling runs; the caller does its own layout.
    if (m_storingDirectly) {
        QWidget::changeEvent(event);
        return;
    }
    if (event->type() == QEvent::EnabledChange) {
        // Style 3 keeps square corners while disabled.
        if (m_state.buttonStyle == 3 && m_state.mode == 0 && m_state.buttonShape <= 3) {
            DelayDrawing(true);
            applyShape();
            m_render.LayoutContent(renderState(), false);
            DelayDrawing(false);
        } else {
            Redraw();
        }
        emit propertyChanged(QStringLiteral("Enabled"));
    } else if (event->type() == QEvent::FontChange) {
        m_render.SetupResources(renderState(), GxRenderer::Resource::Font);
        m_render.LayoutContent(renderState(), false);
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
        // Only the first key of the sequence counts. Return and Enter become 13 and Escape 27; a
        // character key is lowercased, so Alt+S gives 115. Special keys above 0xFFFF give 0.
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
        // The shortcut is consumed even while the button is disabled, so it reaches no other
        // widget.
        return true;
    }
    case QEvent::ToolTipChange:
        GxButtonsAccessible::textsChanged(this);
        break;
    case QEvent::DynamicPropertyChange: {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        // The Default and Cancel dynamic properties decide which extra keys updateShortcuts grabs.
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
    // Every earlier grab is released first, so repeated calls never pile up shortcuts.
    for (int id : std::as_const(m_shortcutIds))
        releaseShortcut(id);
    m_shortcutIds.clear();
    if (!m_accessKeys.isEmpty()) {
        // An access key "S" becomes the mnemonic Alt+S.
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

// Inside the rectangle and, for a masked button, inside the mask; without a mask the whole
// rectangle counts.
bool gxButtons_H::hitsButton(QPoint pos) const
{
    if (!rect().contains(pos))
        return false;
    const QRegion shape = mask();
    return shape.isEmpty() || shape.contains(pos);
}

void gxButtons_H::mouseDown(int button, int shift, QPointF pos)
{
    // Remembered for click() and mouseDoubleClickEvent; only the left button presses the face.
    m_lastButton = button;
    if (button == 1) {
        // The pressed widget keeps the mouse until the release (Qt's
        // implicit grab), so the release arrives even outside.
        m_state.stateFlags |= gx::Pressed;
        m_state.held = true;
        m_drawingDelayed = false;
        Redraw();
    }
    emit MouseDown(short(button), short(shift), float(pos.x()), float(pos.y()));
}

void gxButtons_H::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to QWidget and never start a click.
    const int button = vbButton(event->button());
    if (button == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The button that began the click; the release must be of the same button to complete it.
    m_clickButton = button;
    mouseDown(button, vbShift(event->modifiers()), event->position());
}

void gxButtons_H::hoverStart(int buttons)
{
    // Nothing happens unless the pointer really rests on this enabled button.
    if (!pointerOnButton())
        return;
    m_state.stateFlags |= gx::Hot;
    emit MouseOnButton(true);
    // Stored on the widget as dynamic properties: this button's address and the hover timer's id.
    setProperty("gx_ClassID", QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    setProperty("gx_TimerID", modGxTimer::HoverTimerId);
    m_hoverTimer.start();
    m_state.hovering = true;
    m_drawingDelayed = false;
    // Entering with the left button already down shows the button as held.
    if (buttons == 1)
        m_state.held = true;
    Redraw();
}

void gxButtons_H::mouseMoveEvent(QMouseEvent *event)
{
    const int buttons = vbButtons(event->buttons());
    // Only the first move starts the hover; it then lasts until HoverCheck ends it.
    if (!m_state.hovering)
        hoverStart(buttons);
    emit MouseMove(short(buttons), short(vbShift(event->modifiers())), float(event->position().x()),
                   float(event->position().y()));
}

void gxButtons_H::hoverTimer_timeout()
{
    // The current time goes along in milliseconds, cut to 32 bits.
    modGxTimer::HoverTimerProc(this, modGxTimer::WM_TIMER, modGxTimer::HoverTimerId,
                               quint32(QDateTime::currentMSecsSinceEpoch()));
}

void gxButtons_H::HoverCheck(int id)
{
    // While the pointer is still on the button the check changes nothing.
    if (pointerOnButton())
        return;
    // Only the hover timer's own id stops it; the hover state is cleared for any id.
    if (id == modGxTimer::HoverTimerId)
        m_hoverTimer.stop();
    m_state.stateFlags &= ~gx::Hot;
    m_state.hovering = false;
    m_drawingDelayed = false;
    emit MouseOnButton(false);
    m_state.held = false;
    Redraw();
}

void gxButtons_H::mouseReleaseEvent(QMouseEvent *event)
{
    const int button = vbButton(event->button());
    if (button == 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Released for any of the three buttons, not only the left.
    m_state.held = false;
    if (button == 1) {
        m_state.stateFlags &= ~gx::Pressed;
        m_drawingDelayed = false;
        // Check boxes and option buttons redraw through Value in the click.
        if (m_state.mode == 0)
            Redraw();
    }
    // MouseUp is emitted before Click, so handlers always see the release first.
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
    // Reports the button of the previous press or release. A left double click presses the face
    // again through mouseDown; -1 lasts until the next release records a button.
    emit DoubleClick(short(m_lastButton));
    if (m_lastButton == 1) {
        mouseDown(1, 0, pos);
        m_lastButton = -1;
    } else {
        // Other buttons only report a press as button 1, without pressing the face.
        emit MouseDown(1, 0, float(pos.x()), float(pos.y()));
    }
}

void gxButtons_H::click()
{
    // Only a left-button click, or a key path that set m_lastButton to 1, counts.
    if (m_lastButton != 1)
        return;
    // A selected option button stays selected; clicking it neither toggles it nor emits Click.
    if (m_state.mode == 2 && m_state.value)
        return;
    // A check box toggles; an option button becomes True, which also clears the rest of its group
    // through setValue.
    if (m_state.mode == 1 || m_state.mode == 2)
        setValue(!m_state.value);
    emit Click();
}

void gxButtons_H::performClick()
{
    if (!isEnabled())
        return;
    // The path of the keyboard's Space: a click by the control itself.
    m_lastButton = 1;
    click();
}

void gxButtons_H::keyPressEvent(QKeyEvent *event)
{
    int keyCode = vbKeyCode(event);
    const int shift = vbShift(event->modifiers());
    // Arrow keys are handed to the container as a new posted key press with the Qt key, the
    // matching scan code and the classic code as the native key; no KeyDown is emitted for them.
    if (keyCode >= VK_LEFT && keyCode <= VK_DOWN) {
        // The container handles the arrows, after this handler returns.
        const int i = keyCode - VK_LEFT;
        if (QWidget *c = container())
            QCoreApplication::postEvent(c, new QKeyEvent(QEvent::KeyPress, kArrowKeys[i], Qt::NoModifier,
                                                         kArrowScanCodes[i], quint32(keyCode), 0, QString(),
                                                         false, 1));
        keyCode = 0;
    } else if (keyCode == VK_SPACE && !(m_state.stateFlags & gx::Pressed)) {
        // Hot is raised with Pressed so the redraw shows the pushed face, which MoveForClick also
        // requires; it is lowered again unless the pointer is hovering.
        m_state.stateFlags |= gx::Hot | gx::Pressed;
        m_state.held = true;
        Redraw();
        if (!m_state.hovering)
            m_state.stateFlags &= ~gx::Hot;
    }
    if (keyCode != 0)
        emit KeyDown(short(keyCode), short(shift));
    const QString text = event->text();
    // KeyPress carries the first character the key typed, for arrows and Space as for any key.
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
    m_state.held = false;
    // For a command button KeyUp is emitted after Click, below; for check boxes and option buttons
    // it is emitted before the click and not again.
    if (keyCode == VK_SPACE && (m_state.stateFlags & gx::Pressed)) {
        m_state.stateFlags &= ~gx::Pressed;
        m_lastButton = 1;
        if (m_state.mode == 0) {
            Redraw();
        } else {
            emit KeyUp(short(keyCode), short(shift));
            keyCode = 0;
        }
        click();
    }
    // Arrow releases never emit KeyUp; an unselected option button that gets one selects itself.
    if (keyCode >= VK_LEFT && keyCode <= VK_DOWN) {
        keyCode = 0;
        // The option button that received the arrow selects itself.
        if (m_state.mode == 2 && !m_state.value) {
            m_lastButton = 1;
            click();
        }
    }
    // A Shift release is not reported.
    if (keyCode == VK_SHIFT)
        keyCode = 0;
    if (keyCode != 0)
        emit KeyUp(short(keyCode), short(shift));
}

void gxButtons_H::accessKeyPress(int keyAscii)
{
    // Enter and Escape arrive here only from the Default and Cancel shortcuts, and check boxes and
    // option buttons ignore them.
    const bool enterOrEscape = keyAscii == 13 || keyAscii == 27;
    // Check boxes and option buttons are never default or cancel buttons.
    if (enterOrEscape && (m_state.mode == 1 || m_state.mode == 2))
        return;
    // An access key redraws unless the default frame already shows; then the click runs as a left
    // click.
    if (!enterOrEscape && !(m_state.stateFlags & gx::ShowDefault))
        Redraw();
    m_lastButton = 1;
    click();
}

void gxButtons_H::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // An option button that gains focus selects itself unless some member of its group is already
    // selected.
    if (m_state.mode == 2 && !m_state.value && !OptionToggle(2)) {
        m_lastButton = 1;
        click();
    }
}

// ---------------------------------------------------------------------------
// Drag and drop (drop target only)

namespace {

// The drop action for the effects a handler left, preferring the one the
// user asked for; IgnoreAction when none is allowed.
Qt::DropAction dropAction(const QDropEvent *e, int effect)
{
    // Only actions both the drag offers and the handler left count. With Copy and Move offered,
    // effect 2 (Move) and Copy proposed, only Move remains and is chosen.
    const Qt::DropActions allowed = e->possibleActions() & Qt::DropActions(effect & Qt::ActionMask);
    if (allowed & e->proposedAction())
        return e->proposedAction();
    // Without the proposed action the first allowed of Copy, Move and Link wins.
    for (Qt::DropAction a : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
        if (allowed & a)
            return a;
    return Qt::IgnoreAction;
}

// The state passed as the last argument of OLEDragOver.
constexpr short kDragEnter = 0, kDragLeave = 1, kDragOver = 2;

} // namespace

// Becomes a drop target once somebody handles drops.
void gxButtons_H::connectNotify(const QMetaMethod &signal)
{
    // Drops are switched on by the first handler of either signal and never switched off here.
    if (signal == QMetaMethod::fromSignal(&gxButtons_H::OLEDragOver)
        || signal == QMetaMethod::fromSignal(&gxButtons_H::OLEDragDrop))
        setAcceptDrops(true);
    QWidget::connectNotify(signal);
}

void gxButtons_H::dragOver(QDropEvent *event, short state)
{
    // Kept because a leave event carries neither data nor position, and dragLeaveEvent reports
    // them again.
    m_dragData = event->mimeData();
    m_dragPos = event->position();
    // Qt's drop actions have the numbers of the classic effects.
    int effect = int(event->possibleActions());
    emit OLEDragOver(event->mimeData(), effect, short(vbButtons(event->buttons())),
                     short(vbShift(event->modifiers())), float(m_dragPos.x()), float(m_dragPos.y()), state);
    const Qt::DropAction action = dropAction(event, effect);
    // With no OLEDragOver handler the drag is refused, whatever actions are allowed.
    if (action == Qt::IgnoreAction || !isSignalConnected(QMetaMethod::fromSignal(&gxButtons_H::OLEDragOver))) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void gxButtons_H::dragEnterEvent(QDragEnterEvent *event)
{
    dragOver(event, kDragEnter);
    // Refused here or not, the moves over the button still report to the
    // handler while somebody listens.
    if (isSignalConnected(QMetaMethod::fromSignal(&gxButtons_H::OLEDragOver))
        || isSignalConnected(QMetaMethod::fromSignal(&gxButtons_H::OLEDragDrop)))
        event->accept();
}

void gxButtons_H::dragMoveEvent(QDragMoveEvent *event)
{
    dragOver(event, kDragOver);
}

void gxButtons_H::dragLeaveEvent(QDragLeaveEvent *event)
{
    int effect = 0;
    // A leave reports effect 0 with the buttons and modifiers held at that moment, at the last
    // position seen.
    emit OLEDragOver(m_dragData.data(), effect, short(vbButtons(QApplication::mouseButtons())),
                     short(vbShift(QApplication::keyboardModifiers())), float(m_dragPos.x()), float(m_dragPos.y()),
                     kDragLeave);
    m_dragData = nullptr;
    event->accept();
}

void gxButtons_H::dropEvent(QDropEvent *event)
{
    // The same pattern as dragOver, with OLEDragDrop deciding and the stored drag data forgotten
    // after the drop.
    int effect = int(event->possibleActions());
    const QPointF pos = event->position();
    emit OLEDragDrop(event->mimeData(), effect, short(vbButtons(event->buttons())), short(vbShift(event->modifiers())),
                     float(pos.x()), float(pos.y()));
    m_dragData = nullptr;
    const Qt::DropAction action = dropAction(event, effect);
    // With no OLEDragDrop handler the drop is refused.
    if (action == Qt::IgnoreAction || !isSignalConnected(QMetaMethod::fromSignal(&gxButtons_H::OLEDragDrop))) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}
