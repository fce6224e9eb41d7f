#pragma once

#include "gxpicture.h"
#include "gxrenderer.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class GxPropertyBag;

// Stored colours: a set top bit names a system colour by its low byte,
// anything else is 0x00BBGGRR (red in the low byte).
using OleColor = std::uint32_t;

namespace gx {
constexpr OleColor ButtonFace = 0x8000000Fu;
constexpr OleColor ButtonText = 0x80000012u;

// stateFlags bits
enum StateFlag : int {
    ShowDefault = 1,
    Pressed = 2,
    Hot = 4,
    Shifted = 1024,
};
} // namespace gx

// The owner-drawn push button used for every button of the program: a
// command button, check box or option button that paints itself into an
// off-screen image (see Redraw) and shows that image in paintEvent.
//
// Property accessors carry the property names (ButtonStyle(), setButtonStyle()).
// Enabled and Font live on the widget itself (setEnabled, setFont); their
// effects run from changeEvent. Each successful set raises propertyChanged
// with the property's persistence key.
//
// The container (the parent widget when the button is created or loaded)
// supplies ambient values:
//   "UserMode"          dynamic property of the container, bool; absent means
//                       true (run mode). False while a window designer hosts
//                       the button (design mode): refusals then explain
//                       themselves in a message box.
//   "BackColor"         dynamic property of the container (a stored colour);
//                       absent: the container palette's window colour.
//   "DisplayAsDefault"  dynamic property of the button itself, set by the
//                       container that shows it as its default button.
//   display name        the button's objectName.
// After changing one, the container calls AmbientChanged(name).
//
// Default and cancel buttons: the container marks them with the dynamic
// properties "Default" and "Cancel" (bool) on the button itself. While set,
// Enter (Return or keypad Enter) or Escape in the button's window reaches the
// button as an access key, like Alt plus the caption's "&" letter. Drawing
// the default frame stays with "DisplayAsDefault".
//
// Input: mouse, keys, focus and shortcuts become the events below in a fixed
// order; the mouse positions are in the button's pixels, Button and Shift use
// 1/2/4 for left/right/middle and Shift/Ctrl/Alt, key codes are the classic
// virtual-key numbers (0 for keys without one: no KeyDown/KeyUp for those).
class gxButtons_H : public QWidget
{
    Q_OBJECT

public:
    explicit gxButtons_H(QWidget *parent = nullptr);
    ~gxButtons_H() override;

    // --- properties -----------------------------------------------------
    int ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(int n);
    int Mode() const { return m_mode; }
    void setMode(int n);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &s);
    int CaptionAlign() const { return m_captionAlign; }
    void setCaptionAlign(int n);
    int CaptionStyle() const { return m_captionStyle; }
    void setCaptionStyle(int n);
    int CustomClick() const { return m_customClick; }
    void setCustomClick(int n);
    int ButtonShape() const { return m_buttonShape; }
    void setButtonShape(int n);
    GxPicture Picture() const { return m_picture; }
    void setPicture(const GxPicture &p);
    int PictureAlign() const { return m_pictureAlign; }
    void setPictureAlign(int n);
    int PictureSize() const;
    void setPictureSize(int n);
    bool Enabled() const { return isEnabled(); }
    bool ShowFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool b);
    bool Value() const { return m_value; }
    void setValue(bool b);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int n);
    GxPicture MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const GxPicture &p);
    int FontStyle() const;
    void setFontStyle(int flags);
    OleColor ForeColor() const { return m_foreColor; }
    void setForeColor(OleColor c);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor c);
    OleColor GradientColor() const { return m_gradientColor; }
    void setGradientColor(OleColor c);
    int GradientMode() const { return m_gradientMode; }
    void setGradientMode(int n);
    bool ResetDefaultColors() const { return false; }
    void setResetDefaultColors(bool b);
    int HoverColorLocks() const { return m_hoverColorLocks; }
    void setHoverColorLocks(int n);
    OleColor HoverForeColor() const { return m_hoverForeColor; }
    void setHoverForeColor(OleColor c);
    OleColor HoverBackColor() const { return m_hoverBackColor; }
    void setHoverBackColor(OleColor c);

    // The caption's access key: the character after its last single "&"
    // (empty when none). Kept for the keyboard handling.
    QString AccessKeys() const { return m_accessKeys; }

    // --- methods --------------------------------------------------------
    void Refresh();
    void DelayDrawing(bool bDelay);

    // --- life cycle -----------------------------------------------------
    // A new instance placed on a window in a designer.
    void InitProperties();
    // Restores the button from its container's saved values, or saves it.
    void ReadProperties(const GxPropertyBag &bag);
    void WriteProperties(GxPropertyBag &bag) const;
    // The container reports a changed ambient value by name.
    void AmbientChanged(const QString &name);

    // CustomClick: while a pushed command button is drawn, moves it one
    // pixel in the chosen direction and back on release. True while the
    // move is in progress (the face is then not repainted in this pass).
    bool MoveForClick();
    // Option groups per container: 1 join, -1 leave, 0 select (clears the
    // other members when this one is True), 2 query (is any member selected?).
    // Only the query's answer means anything. The list lives in the
    // container's "gx_OptCount" and "gx_Obj<n>" dynamic properties.
    bool OptionToggle(int action);
    // The hover poll's tick (called by modGxTimer::HoverTimerProc): ends the
    // hover once the widget under the pointer is no longer this button.
    void HoverCheck(int id);

    bool userMode() const;
    QWidget *container() const;

    // --- host-side values -------------------------------------------------
    QString Tag() const { return m_tag; }
    void setTag(const QString &t) { m_tag = t; }
    int Index() const { return m_index; }
    void setIndex(int i) { m_index = i; }

    // Read-only views for painters and tests.
    int stateFlags() const { return m_stateFlags; }
    bool hovering() const { return m_hovering; }
    bool held() const { return m_held; }
    bool drawingDelayed() const { return m_drawingDelayed; }
    int lastButton() const { return m_lastButton; }
    const QImage &buffer() const { return m_render.buffer(); }

signals:
    void MouseDown(short Button, short Shift, float x, float y);
    void MouseUp(short Button, short Shift, float x, float y);
    void MouseMove(short Button, short Shift, float x, float y);
    void KeyDown(short KeyCode, short Shift);
    void KeyPress(short KeyAscii);
    void KeyUp(short KeyCode, short Shift);
    void MouseOnButton(bool OnButton);
    void Click();
    void DoubleClick(short Button);
    // Raised with a persistence key after each successful property set.
    void propertyChanged(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private slots:
    void hoverTimer_timeout();

private:
    friend class GxRenderer;
    // Tests put a button into input states (pressed, hot, hovering, held)
    // through this, without widening the public surface.
    friend struct gxButtonsTestAccess;

    // Single entry of all painting: the renderer draws the off-screen
    // buffer, then Qt is asked to copy it to the screen.
    void Redraw();
    // Fresh buffer at the new size, then shape, layout and paint.
    void Resize();
    // The design-mode explanation of a refused value.
    void explain(const QString &text) const;
    void setAccessKeyFrom(const QString &caption);
    void applyPointer();
    gx::Rgb ambientBackColour() const;
    OleColor ambientBackColor() const;
    // Font and enabled flag written without their setters' effects.
    void setFontDirectly(const QFont &f);
    void setEnabledDirectly(bool on);

    // input
    void mouseDown(int button, int shift, QPointF pos);
    // The click: acts only after a left press/release or a click made by
    // the control itself (lastButton 1).
    void click();
    void accessKeyPress(int keyAscii);
    void hoverStart(int buttons);
    bool pointerOnButton() const;
    bool hitsButton(QPoint pos) const;
    void updateShortcuts();
    // The member in a group slot of container c, or null when the slot does
    // not name a live button.
    static gxButtons_H *optionMember(const QWidget *c, int slot);

    // properties
    int m_buttonStyle = 0;
    int m_mode = 0;
    QString m_caption;
    int m_captionAlign = 2;
    int m_captionStyle = 0;
    int m_customClick = 0;
    int m_buttonShape = 0;
    GxPicture m_picture;
    int m_pictureAlign = 0;
    int m_pictureSizePx = 0;
    bool m_showFocusRect = true;
    bool m_value = false;
    int m_mousePointer = 0;
    GxPicture m_mouseIcon;
    QString m_accessKeys;
    OleColor m_foreColor = gx::ButtonText;
    OleColor m_backColor = gx::ButtonFace;
    OleColor m_gradientColor = 0;
    int m_gradientMode = 0;
    int m_hoverColorLocks = 0;
    OleColor m_hoverForeColor = gx::ButtonText;
    OleColor m_hoverBackColor = gx::ButtonFace;

    // host-side
    QString m_tag;
    int m_index = -1;

    // drawing and input state
    int m_stateFlags = 0;
    bool m_held = false;
    bool m_drawingDelayed = false;
    bool m_redrawPending = false; // a Redraw was skipped while drawing was delayed
    int m_lastButton = 0;
    bool m_hovering = false;
    int m_clickButton = 0; // button of a press that a release on the button completes to a click
    QTimer m_hoverTimer;
    QList<int> m_shortcutIds;

    // container values
    gx::Rgb m_containerBackColor = 0;
    QPointer<QWidget> m_container;
    bool m_storingDirectly = false; // changeEvent runs no setter effects

    GxRenderer m_render;
};
