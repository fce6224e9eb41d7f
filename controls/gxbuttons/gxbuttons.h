#pragma once

#include "controls/gxbuttons/gxbuttonstate.h"
#include "controls/gxbuttons/gxpicture.h"
#include "controls/gxbuttons/gxrenderer.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class GxPropertyBag;
class QMimeData;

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
// virtual-key numbers of the physical key (0 for keys without one: no
// KeyDown/KeyUp for those).
//
// Drag and drop: the button becomes a drop target once a handler connects
// to OLEDragOver or OLEDragDrop (directly: Effect is a reference).
// OLEDragOver (State 0 enter, 1 leave, 2 over) and OLEDragDrop get the
// drag's data and, in Effect, the effects the source allows (1 copy,
// 2 move, 4 link); the handler narrows Effect to what it accepts, 0
// refusing. The button starts no drags of its own.
//
// The properties are Q_PROPERTYs; the enumerated ones have Q_ENUM types
// whose values are the stored numbers. Loading stores any number, so the
// enums have int as their underlying type and no value is out of range.
class gxButtons_H : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Style ButtonStyle READ ButtonStyle WRITE setButtonStyle)
    Q_PROPERTY(ButtonMode Mode READ Mode WRITE setMode)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(Alignment CaptionAlign READ CaptionAlign WRITE setCaptionAlign)
    Q_PROPERTY(Relief CaptionStyle READ CaptionStyle WRITE setCaptionStyle)
    Q_PROPERTY(ClickMove CustomClick READ CustomClick WRITE setCustomClick)
    Q_PROPERTY(Shape ButtonShape READ ButtonShape WRITE setButtonShape)
    Q_PROPERTY(GxPicture Picture READ Picture WRITE setPicture)
    Q_PROPERTY(PicturePlace PictureAlign READ PictureAlign WRITE setPictureAlign)
    Q_PROPERTY(PictureBox PictureSize READ PictureSize WRITE setPictureSize)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(bool Value READ Value WRITE setValue USER true)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(GxPicture MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(int FontStyle READ FontStyle WRITE setFontStyle)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 GradientColor READ GradientColor WRITE setGradientColor)
    Q_PROPERTY(Gradient GradientMode READ GradientMode WRITE setGradientMode)
    Q_PROPERTY(bool ResetDefaultColors READ ResetDefaultColors WRITE setResetDefaultColors)
    Q_PROPERTY(HoverLocks HoverColorLocks READ HoverColorLocks WRITE setHoverColorLocks)
    Q_PROPERTY(quint32 HoverForeColor READ HoverForeColor WRITE setHoverForeColor)
    Q_PROPERTY(quint32 HoverBackColor READ HoverBackColor WRITE setHoverBackColor)
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)
    Q_PROPERTY(int Index READ Index WRITE setIndex)

public:
    // The stored numbers, persisted under the keys of ReadProperties.
    enum Style : int {
        Classic3D = 0,
        BlackFrameBevel = 1,
        SoftRounded = 2,
        Etched = 3,
        ThinBevel = 4,
        FlatHoverFrame = 5,
        FlatBevel = 6,
        Glossy = 7,
    };
    Q_ENUM(Style)
    enum ButtonMode : int { CommandButton = 0, CheckBox = 1, OptionButton = 2 };
    Q_ENUM(ButtonMode)
    enum Alignment : int { AlignCaptionLeft = 0, AlignCaptionRight = 1, AlignCaptionCentre = 2 };
    Q_ENUM(Alignment)
    enum Relief : int { FlatCaption = 0, EmbossedCaption = 1, EngravedCaption = 2 };
    Q_ENUM(Relief)
    enum ClickMove : int {
        NoClickMove = 0,
        MoveUp = 1,
        MoveUpRight = 2,
        MoveUpLeft = 3,
        MoveDownRight = 4,
        MoveDownLeft = 5,
        MoveRight = 6,
        MoveDown = 7,
        MoveLeft = 8,
    };
    Q_ENUM(ClickMove)
    enum Shape : int {
        Rectangle = 0,
        SlantedLeft = 1,
        SlantedRight = 2,
        SlantedBoth = 3,
        RoundRim = 4,
        RoundRimCaptionWhenSet = 5,
        RoundOutlined = 6,
        PictureOutline = 7,
        PictureOutlineRim = 8,
    };
    Q_ENUM(Shape)
    enum PicturePlace : int {
        PictureLeftEdge = 0,
        PictureBeforeCaption = 1,
        PictureRightEdge = 2,
        PictureAfterCaption = 3,
        PictureTopCentre = 4,
        PictureBottomCentre = 5,
    };
    Q_ENUM(PicturePlace)
    enum PictureBox : int { Picture16 = 0, Picture24 = 1, Picture32 = 2, PictureFill = 3, PictureFit = 4 };
    Q_ENUM(PictureBox)
    enum Gradient : int {
        NoGradient = 0,
        GradientLeftToRight = 1,
        GradientRightToLeft = 2,
        GradientTopToBottom = 3,
        GradientBottomToTop = 4,
    };
    Q_ENUM(Gradient)
    enum HoverLocks : int { BothHoverLocked = 0, HoverCaptionLocked = 1, HoverBackLocked = 2, NoHoverLock = 3 };
    Q_ENUM(HoverLocks)
    // FontStyle bits
    enum FontFlag : int { Bold = 2, Italic = 4, Underline = 8 };
    Q_ENUM(FontFlag)

    explicit gxButtons_H(QWidget *parent = nullptr);
    ~gxButtons_H() override;

    // --- properties -----------------------------------------------------
    // Setters take plain numbers, as the host and the property bag have
    // them; a value that did not change skips the redraw but still notifies.
    Style ButtonStyle() const { return Style(m_state.buttonStyle); }
    void setButtonStyle(int n);
    ButtonMode Mode() const { return ButtonMode(m_state.mode); }
    void setMode(int n);
    QString Caption() const { return m_state.caption; }
    void setCaption(const QString &s);
    Alignment CaptionAlign() const { return Alignment(m_state.captionAlign); }
    void setCaptionAlign(int n);
    Relief CaptionStyle() const { return Relief(m_state.captionStyle); }
    void setCaptionStyle(int n);
    ClickMove CustomClick() const { return ClickMove(m_customClick); }
    void setCustomClick(int n);
    Shape ButtonShape() const { return Shape(m_state.buttonShape); }
    void setButtonShape(int n);
    GxPicture Picture() const { return m_state.picture; }
    void setPicture(const GxPicture &p);
    PicturePlace PictureAlign() const { return PicturePlace(m_state.pictureAlign); }
    void setPictureAlign(int n);
    PictureBox PictureSize() const;
    void setPictureSize(int n);
    bool Enabled() const { return isEnabled(); }
    bool ShowFocusRect() const { return m_state.showFocusRect; }
    void setShowFocusRect(bool b);
    bool Value() const { return m_state.value; }
    void setValue(bool b);
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int n);
    GxPicture MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const GxPicture &p);
    int FontStyle() const;
    void setFontStyle(int flags);
    OleColor ForeColor() const { return m_state.foreColor; }
    void setForeColor(OleColor c);
    OleColor BackColor() const { return m_state.backColor; }
    void setBackColor(OleColor c);
    OleColor GradientColor() const { return m_state.gradientColor; }
    void setGradientColor(OleColor c);
    Gradient GradientMode() const { return Gradient(m_state.gradientMode); }
    void setGradientMode(int n);
    bool ResetDefaultColors() const { return false; }
    void setResetDefaultColors(bool b);
    HoverLocks HoverColorLocks() const { return HoverLocks(m_state.hoverColorLocks); }
    void setHoverColorLocks(int n);
    OleColor HoverForeColor() const { return m_state.hoverForeColor; }
    void setHoverForeColor(OleColor c);
    OleColor HoverBackColor() const { return m_state.hoverBackColor; }
    void setHoverBackColor(OleColor c);

    // The caption's access key: the character after its last single "&"
    // (empty when none). Kept for the keyboard handling.
    QString AccessKeys() const { return m_accessKeys; }

    // --- methods --------------------------------------------------------
    void Refresh();
    void DelayDrawing(bool bDelay);
    // What a click does (Click, and Value toggled or set by the mode's
    // rules), for assistive technology and keyboard focus. Nothing while
    // the button is disabled.
    void performClick();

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
    int stateFlags() const { return m_state.stateFlags; }
    bool hovering() const { return m_state.hovering; }
    bool held() const { return m_state.held; }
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
    // Drop target events; Effect is the handler's to narrow (see above).
    void OLEDragDrop(const QMimeData *Data, int &Effect, short Button, short Shift, float x, float y);
    void OLEDragOver(const QMimeData *Data, int &Effect, short Button, short Shift, float x, float y,
                     short State);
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
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;

private slots:
    void hoverTimer_timeout();

private:
    // Tests put a button into input states (pressed, hot, hovering, held)
    // through this, without widening the public surface.
    friend struct gxButtonsTestAccess;

    // Single entry of all painting: the renderer draws the off-screen
    // buffer, then Qt is asked to copy it to the screen.
    void Redraw();
    // Fresh buffer at the new size, then shape, layout and paint.
    void Resize();
    // The state with the values the widget and its container hold brought
    // up to date, for the next renderer step.
    const GxButtonState &renderState();
    // The region step: resizes the button first when its shape needs
    // another size, then applies the new region as the widget's mask.
    void applyShape();
    // A size change Qt has not delivered yet (hidden widget), or one made
    // while drawing was delayed: region, layout and buffer still follow the
    // old size.
    bool geometryStale() const;
    // Paints the buffer at the current geometry and asks for a screen copy.
    void render();
    // Raises OLEDragOver and answers the drag with the handler's Effect.
    void dragOver(QDropEvent *event, short state);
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
    // Takes this button's slot out of container c's group, without touching
    // the other members' values; false when it has no slot there.
    bool removeFromGroup(QWidget *c);

    // properties and input state the look depends on
    GxButtonState m_state;
    // properties that do not change the look
    int m_customClick = 0;
    int m_mousePointer = 0;
    GxPicture m_mouseIcon;
    QString m_accessKeys;

    // host-side
    QString m_tag;
    int m_index = -1;

    // drawing and input state
    bool m_drawingDelayed = false;
    bool m_shapePending = false; // Resize ran while drawing was delayed
    bool m_redrawPending = false; // a Redraw was skipped while drawing was delayed
    int m_lastButton = 0;
    int m_clickButton = 0; // button of a press that a release on the button completes to a click
    QTimer m_hoverTimer;
    QList<int> m_shortcutIds;
    // The drag in progress over the button, for the leave event that
    // carries neither data nor position.
    QPointer<const QMimeData> m_dragData;
    QPointF m_dragPos;

    // container values
    QPointer<QWidget> m_container;
    bool m_storingDirectly = false; // changeEvent runs no setter effects

    GxRenderer m_render;
};
