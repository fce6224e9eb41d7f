// Mouse and key input turned into the button's events and states, driven
// by Qt events sent straight to the button (orders that do not depend on
// the window system; the real-input cases are in gxinput_gui_test).
#include "controls/gxbuttons/gxbuttons.h"
#include "gxeventlog.h"
#include "gxtestaccess.h"
#include "testsupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using Lines = QStringList;

// Builds a mouse event at a widget-local point with the matching global point and delivers it
// synchronously, bypassing the window system. `held` is the button state carried by the event,
// which is empty for a release.
void sendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint pos,
               Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// These key events carry no native scan code or virtual key. KeyCodesNameThePhysicalKey builds its
// own events when native codes matter.
void sendKey(QWidget *w, QEvent::Type type, int key, const QString &text = {}, bool autoRepeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(type, key, mods, text, autoRepeat);
    QApplication::sendEvent(w, &e);
}

// The press carries the button in the held state and the release carries none, as in a real click.
// The default 10,10 lies inside the 80x30 button.
void click(QWidget *w, Qt::MouseButton button, QPoint pos = {10, 10})
{
    sendMouse(w, QEvent::MouseButtonPress, button, pos, button);
    sendMouse(w, QEvent::MouseButtonRelease, button, pos);
}

struct Buttons
{
    // Never shown. The button is its child and is deleted with it.
    QWidget container;
    gxButtons_H *b = nullptr;
    explicit Buttons(int mode)
    {
        container.resize(200, 100);
        b = new gxButtons_H(&container);
        b->setGeometry(10, 10, 80, 30);
        // The mode is set before Refresh, so the first paint already uses it.
        b->setMode(mode);
        // A hidden button catches up with its geometry (region included) on
        // its first paint; done here, before a test sets its own mask.
        b->Refresh();
    }
};

// Records the key presses that reach a widget.
struct KeySpy : QObject
{
    // The fields the arrow test checks, copied out because the event does not outlive its
    // delivery.
    struct Key
    {
        int key;
        quint32 vk, scan;
        int count;
        Qt::KeyboardModifiers mods;
        bool autoRepeat;
    };
    QList<Key> keys;
    // Always returns false, so the recorded event still reaches the container.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            keys.append({k->key(), k->nativeVirtualKey(), k->nativeScanCode(), k->count(), k->modifiers(),
                         k->isAutoRepeat()});
        }
        return false;
    }
};

} // namespace

// Mouse clicks of each button on each mode, sent as press and release.
TEST(GxInput, MouseClicksByButtonAndMode)
{
    struct Case
    {
        const char *name;
        int mode;
        Qt::MouseButton button;
        Lines events;
        bool value;
    } cases[] = {
        {"left on a command button", 0, Qt::LeftButton, {"MouseDown 1", "MouseUp 1", "Click"}, false},
        {"right on a command button", 0, Qt::RightButton, {"MouseDown 2", "MouseUp 2"}, false},
        {"middle on a command button", 0, Qt::MiddleButton, {"MouseDown 4", "MouseUp 4"}, false},
        {"left on a check box", 1, Qt::LeftButton, {"MouseDown 1", "MouseUp 1", "Click"}, true},
        {"right on a check box", 1, Qt::RightButton, {"MouseDown 2", "MouseUp 2"}, false},
        {"left on a lone option button", 2, Qt::LeftButton, {"MouseDown 1", "MouseUp 1", "Click"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh button per case, so value, state flags and lastButton do not carry over between
        // cases.
        Buttons f(c.mode);
        GxEventLog log(f.b);
        click(f.b, c.button);
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(f.b->Value(), c.value);
        EXPECT_EQ(f.b->stateFlags(), 0);
        EXPECT_FALSE(f.b->held());
        // lastButton uses 1 for left, 2 for right and 4 for middle, the same numbers the MouseDown
        // and MouseUp lines show.
        EXPECT_EQ(f.b->lastButton(), c.button == Qt::LeftButton ? 1 : c.button == Qt::RightButton ? 2 : 4);
    }
}

TEST(GxInput, LeftPressHoldsAndReleaseOutsideIsNoClick)
{
    Buttons f(0);
    GxEventLog log(f.b);
    // The press carries LeftButton as held, which sets both Pressed and held.
    sendMouse(f.b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10}, Qt::LeftButton);
    EXPECT_TRUE(f.b->stateFlags() & gx::Pressed);
    EXPECT_TRUE(f.b->held());
    // Qt's implicit grab delivers the release outside to the button.
    sendMouse(f.b, QEvent::MouseButtonRelease, Qt::LeftButton, {150, 10});
    EXPECT_EQ(log.lines, (Lines{"MouseDown 1", "MouseUp 1"}));
    EXPECT_EQ(f.b->stateFlags(), 0);
    EXPECT_FALSE(f.b->held());
}

TEST(GxInput, ReleaseOnAMaskedOutCornerIsNoClick)
{
    Buttons f(0);
    // The mask keeps x 20 to 80 and drops the left 20 pixels. The click at 5,5 lands in the
    // dropped part and raises no Click, while the one at 40,5 does.
    f.b->setMask(QRegion(20, 0, 60, 30));
    GxEventLog log(f.b);
    click(f.b, Qt::LeftButton, {5, 5});
    click(f.b, Qt::LeftButton, {40, 5});
    EXPECT_EQ(log.lines, (Lines{"MouseDown 1", "MouseUp 1", "MouseDown 1", "MouseUp 1", "Click"}));
}

// Qt delivers a double click to a widget as press, release, double-click,
// release (the second press itself is not delivered).
TEST(GxInput, DoubleClickOrderAndValue)
{
    struct Case
    {
        const char *name;
        int mode;
        Qt::MouseButton button;
        Lines events;
        bool value;
        int lastButton;
    } cases[] = {
        {"left on a check box", 1, Qt::LeftButton,
         {"MouseDown 1", "MouseUp 1", "Click", "DoubleClick 1", "MouseDown 1", "MouseUp 1"}, true, 1},
        {"left on a command button", 0, Qt::LeftButton,
         {"MouseDown 1", "MouseUp 1", "Click", "DoubleClick 1", "MouseDown 1", "MouseUp 1"}, false, 1},
        // The second press is reported as a left one, without any state.
        {"right on a check box", 1, Qt::RightButton,
         {"MouseDown 2", "MouseUp 2", "DoubleClick 2", "MouseDown 1", "MouseUp 2"}, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Buttons f(c.mode);
        GxEventLog log(f.b);
        click(f.b, c.button);
        // Stands in for the second press, as Qt delivers it. For the left button this draws the
        // button down again.
        sendMouse(f.b, QEvent::MouseButtonDblClick, c.button, {10, 10}, c.button);
        if (c.button == Qt::LeftButton) {
            EXPECT_TRUE(f.b->stateFlags() & gx::Pressed) << "drawn down again";
            // lastButton reads -1 while the double-click press is down.
            EXPECT_EQ(f.b->lastButton(), -1);
        }
        // The final release ends the double-click press. For a check box it raises no second
        // Click, so the value toggles once.
        sendMouse(f.b, QEvent::MouseButtonRelease, c.button, {10, 10});
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(f.b->Value(), c.value);
        EXPECT_EQ(f.b->stateFlags(), 0);
        // In the right-button case the double-click press is logged as MouseDown 1. lastButton
        // still ends as 2 after the release.
        EXPECT_EQ(f.b->lastButton(), c.lastButton);
    }
}

TEST(GxInput, SpaceBarOrderByMode)
{
    struct Case
    {
        const char *name;
        int mode;
        Lines events;
        bool value;
    } cases[] = {
        {"command button", 0, {"KeyDown 32", "KeyPress 32", "Click", "KeyUp 32"}, false},
        {"check box", 1, {"KeyDown 32", "KeyPress 32", "KeyUp 32", "Click"}, true},
        {"option button", 2, {"KeyDown 32", "KeyPress 32", "KeyUp 32", "Click"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Buttons f(c.mode);
        GxEventLog log(f.b);
        // Space is handled on press, with Pressed and held set as for a left mouse press.
        sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
        // Drawn down, then hot cleared again: the pointer is not over it.
        EXPECT_EQ(f.b->stateFlags(), int(gx::Pressed));
        EXPECT_TRUE(f.b->held());
        // The release ends the hold. In modes 1 and 2 the Click follows KeyUp, while in mode 0 it
        // comes before.
        sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(f.b->Value(), c.value);
        EXPECT_EQ(f.b->stateFlags(), 0);
        EXPECT_FALSE(f.b->held());
        // Space counts as button 1 for lastButton.
        EXPECT_EQ(f.b->lastButton(), 1);
    }
}

TEST(GxInput, SpaceBarDrawsTheFaceDown)
{
    Buttons f(0);
    // Style 2, so the held face differs from the normal one (checked at the end).
    f.b->setButtonStyle(2);
    const QImage normal = f.b->buffer().copy();
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
    const QImage held = f.b->buffer().copy();
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(f.b->buffer(), normal);
    // The test-access helper forces Pressed|Hot and redraws. The face drawn while space is held
    // must equal that Down face.
    gxButtonsTestAccess::setFlags(*f.b, gx::Pressed | gx::Hot);
    EXPECT_EQ(gxButtonsTestAccess::redraw(*f.b), held) << "the Down face";
    EXPECT_NE(held, normal);
}

TEST(GxInput, SpaceAutoRepeatAndStrayRelease)
{
    Buttons f(0);
    GxEventLog log(f.b);
    // X11 sends a held key as repeated release/press pairs.
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
    // An auto-repeated release followed by a repeated press keeps Pressed. Only the final
    // non-repeat release raises Click.
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "), true);
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "), true);
    EXPECT_EQ(f.b->stateFlags(), int(gx::Pressed)) << "a repeat is no release";
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(log.lines,
              (Lines{"KeyDown 32", "KeyPress 32", "KeyDown 32", "KeyPress 32", "Click", "KeyUp 32"}));

    // A space release without a press on this button: only KeyUp.
    log.lines.clear();
    // With no space press on this button since the last release, the release raises only KeyUp.
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(log.lines, (Lines{"KeyUp 32"}));
}

TEST(GxInput, OtherKeysRaiseDownPressUp)
{
    struct Case
    {
        const char *name;
        int key;
        QString text;
        Qt::KeyboardModifiers mods;
        Lines events;
    } cases[] = {
        {"letter", Qt::Key_A, QStringLiteral("a"), Qt::NoModifier, {"KeyDown 65", "KeyPress 97", "KeyUp 65"}},
        {"Enter", Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, {"KeyDown 13", "KeyPress 13", "KeyUp 13"}},
        {"F5", Qt::Key_F5, QString(), Qt::NoModifier, {"KeyDown 116", "KeyUp 116"}},
        // Shift raises KeyDown but never KeyUp.
        {"Shift", Qt::Key_Shift, QString(), Qt::ShiftModifier, {"KeyDown 16"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 1 (check box) shows that none of these keys toggles the value.
        Buttons f(1);
        GxEventLog log(f.b);
        sendKey(f.b, QEvent::KeyPress, c.key, c.text, false, c.mods);
        sendKey(f.b, QEvent::KeyRelease, c.key, c.text, false, c.mods);
        EXPECT_EQ(log.lines, c.events);
        EXPECT_FALSE(f.b->Value()) << "only space and clicks toggle";
    }
}

// KeyDown and KeyUp name the physical key: the digit row and punctuation
// keys by their place (X key codes as xcb reports them), shifted or not;
// the keypad by its own numbers. Shift and friends go to the shift state.
TEST(GxInput, KeyCodesNameThePhysicalKey)
{
    // The shift state values seen in these cases: 1 for Shift and 3 for Control with Shift. The
    // drop test shows 2 for Control alone.
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    struct Case
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        quint32 scan, keysym;
        int vk, shiftState;
    } cases[] = {
        {"Shift+1", Qt::Key_Exclam, shift, 10, 0x21, 49, 1},
        {"Shift+8", Qt::Key_Asterisk, shift, 17, 0x2a, 56, 1},
        {"Shift+;", Qt::Key_Colon, shift, 47, 0x3a, 186, 1},
        {"Shift+,", Qt::Key_Less, shift, 59, 0x3c, 188, 1},
        {"Shift+-", Qt::Key_Underscore, shift, 20, 0x5f, 189, 1},
        {"-", Qt::Key_Minus, Qt::NoModifier, 20, 0x2d, 189, 0},
        {"Ctrl+Shift+2", Qt::Key_At, shift | Qt::ControlModifier, 11, 0x40, 50, 3},
        {"the 2 key of a layout typing e-acute", Qt::Key_Eacute, Qt::NoModifier, 11, 0xe9, 50, 0},
        {"keypad -", Qt::Key_Minus, keypad, 82, 0xffad, 109, 0},
        {"keypad /", Qt::Key_Slash, keypad, 106, 0xffaf, 111, 0},
        {"keypad .", Qt::Key_Period, keypad, 91, 0xffae, 110, 0},
        {"keypad decimal typing a comma", Qt::Key_Comma, keypad, 91, 0xffac, 110, 0},
        {"keypad *", Qt::Key_Asterisk, keypad, 63, 0xffaa, 106, 0},
        {"keypad +", Qt::Key_Plus, keypad, 86, 0xffab, 107, 0},
        {"keypad 7", Qt::Key_7, keypad, 79, 0xffb7, 103, 0},
        {"keypad 7 without Num Lock", Qt::Key_Home, keypad, 79, 0xff95, 36, 0},
        {"Shift+A", Qt::Key_A, shift, 38, 0x41, 65, 1},
        {"synthesized Shift+1 (no scan code)", Qt::Key_Exclam, shift, 0, 0, 49, 1},
        {"synthesized ? (no scan code)", Qt::Key_Question, shift, 0, 0, 191, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Buttons f(0);
        QList<QPair<int, int>> down, up;
        // Code and shift state are collected as pairs, so each case can check that KeyDown and
        // KeyUp report the same values.
        QObject::connect(f.b, &gxButtons_H::KeyDown, f.b, [&](short code, short s) { down.append({code, s}); });
        QObject::connect(f.b, &gxButtons_H::KeyUp, f.b, [&](short code, short s) { up.append({code, s}); });
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // This QKeyEvent constructor takes the native scan code, the native virtual key (here
            // the keysym) and native modifiers of 0, with no text.
            QKeyEvent e(type, c.key, c.mods, c.scan, c.keysym, 0, QString());
            QApplication::sendEvent(f.b, &e);
        }
        // Exactly one KeyDown and one KeyUp per case. The synthesized cases have a scan code and
        // keysym of 0, so those expectations come from the Qt key and modifiers alone.
        const QList<QPair<int, int>> expected{{c.vk, c.shiftState}};
        EXPECT_EQ(down, expected);
        EXPECT_EQ(up, expected);
    }
}

TEST(GxInput, ArrowsGoToTheContainerAndNeverRaiseKeyEvents)
{
    struct Arrow
    {
        int key;
        // The native virtual key and scan code that the event reposted to the container must
        // carry.
        quint32 vk, scan;
    } arrows[] = {{Qt::Key_Left, 37, 0x4B}, {Qt::Key_Up, 38, 0x48}, {Qt::Key_Right, 39, 0x4D}, {Qt::Key_Down, 40, 0x50}};
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Buttons f(mode);
        // In mode 2 the button is selected first, so an arrow release does not raise the selecting
        // Click that ArrowReleaseSelectsAnUnselectedOptionButton shows.
        if (mode == 2)
            f.b->setValue(true);
        KeySpy spy;
        f.container.installEventFilter(&spy);
        GxEventLog log(f.b);
        for (const Arrow &a : arrows) {
            SCOPED_TRACE(a.vk);
            spy.keys.clear();
            // Sent with Shift held, yet the reposted event must have no modifiers, a count of 1
            // and no auto-repeat.
            sendKey(f.b, QEvent::KeyPress, a.key, {}, false, Qt::ShiftModifier);
            EXPECT_TRUE(spy.keys.isEmpty()) << "posted, not sent";
            // Delivers only the container's posted KeyPress events, which passes them through the
            // spy's filter.
            QCoreApplication::sendPostedEvents(&f.container, QEvent::KeyPress);
            ASSERT_EQ(spy.keys.size(), 1);
            EXPECT_EQ(spy.keys[0].key, a.key);
            EXPECT_EQ(spy.keys[0].vk, a.vk);
            EXPECT_EQ(spy.keys[0].scan, a.scan);
            EXPECT_EQ(spy.keys[0].count, 1);
            EXPECT_EQ(spy.keys[0].mods, Qt::NoModifier);
            EXPECT_FALSE(spy.keys[0].autoRepeat);
            // The release is sent too, to show that it adds nothing to the button's log.
            sendKey(f.b, QEvent::KeyRelease, a.key, {}, false, Qt::ShiftModifier);
        }
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1String(", ")).toStdString();
    }
}

TEST(GxInput, ArrowReleaseSelectsAnUnselectedOptionButton)
{
    Buttons f(2);
    // A second option button in the same container, selected beforehand, to show that selecting
    // f.b deselects it.
    auto *other = new gxButtons_H(&f.container);
    other->setMode(2);
    other->setValue(true);
    GxEventLog log(f.b);
    // The arrow press alone neither selects nor logs anything. Selection happens on release.
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(log.lines.isEmpty());
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_EQ(log.lines, (Lines{"Click"}));
    EXPECT_TRUE(f.b->Value());
    EXPECT_FALSE(other->Value());
    // A second arrow while f.b is already selected raises no further Click.
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Up);
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(log.lines, (Lines{"Click"})) << "selected already";
}

TEST(GxInput, DisabledButtonGetsNoInput)
{
    Buttons f(1);
    // Disabled before any input. Qt does not deliver mouse or key events to a disabled widget, so
    // nothing is logged and nothing changes.
    f.b->setEnabled(false);
    GxEventLog log(f.b);
    click(f.b, Qt::LeftButton);
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_FALSE(f.b->Value());
    EXPECT_EQ(f.b->stateFlags(), 0);
}

TEST(GxInput, LeftPressEndsADelayedDrawing)
{
    Buttons f(0);
    // Drawing is delayed before the press and again before the release. Each of the two
    // left-button events ends the delay on its own.
    f.b->DelayDrawing(true);
    sendMouse(f.b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10}, Qt::LeftButton);
    EXPECT_FALSE(f.b->drawingDelayed());
    f.b->DelayDrawing(true);
    sendMouse(f.b, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
    EXPECT_FALSE(f.b->drawingDelayed());
}

// The drop-target events: OLEDragOver for enter (State 0), moves (2) and
// leave (1), OLEDragDrop for the drop, with the drag's data, the effects
// the source allows, buttons, shift state and position; the handler's
// Effect decides whether and how the drop is taken.
TEST(GxInput, DragAndDropEventsAndTheHandlersEffect)
{
    QMimeData data;
    data.setText(QStringLiteral("http://127.0.0.1/stream"));
    // Copy plus Move, which the log shows as effect 3, Qt's values for these actions combined.
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;

    {
        SCOPED_TRACE("nobody handles drops");
        Buttons f(0);
        // With no OLEDragOver or OLEDragDrop handler connected, the button does not accept drops
        // and refuses both events.
        EXPECT_FALSE(f.b->acceptDrops());
        QDragEnterEvent enter(QPoint(5, 6), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.b, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 6), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.b, &drop);
        EXPECT_FALSE(drop.isAccepted());
    }

    struct Case
    {
        const char *name;
        // Otherwise the handler overwrites Effect with this value: 2 is Move, 4 is Link and 0
        // refuses.
        int answer; // -1: leave Effect as it comes
        bool taken;
        Qt::DropAction action;
    } cases[] = {
        {"Effect kept: the proposed action", -1, true, Qt::CopyAction},
        {"narrowed to move", 2, true, Qt::MoveAction},
        {"link, which the source does not allow", 4, false, Qt::IgnoreAction},
        {"refused", 0, false, Qt::IgnoreAction},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Buttons f(0);
        QStringList log;
        // `effect` is an int reference, so whatever the handler writes back decides the action
        // taken.
        QObject::connect(f.b, &gxButtons_H::OLEDragOver, f.b,
                         [&](const QMimeData *d, int &effect, short button, short shift, float x, float y,
                             short state) {
                             log << QStringLiteral("Over %1 data=%2 effect=%3 button=%4 shift=%5 at %6,%7")
                                        .arg(state)
                                        .arg(d ? d->text() : QStringLiteral("none"))
                                        .arg(effect)
                                        .arg(button)
                                        .arg(shift)
                                        .arg(x)
                                        .arg(y);
                             if (c.answer >= 0)
                                 effect = c.answer;
                         });
        QObject::connect(f.b, &gxButtons_H::OLEDragDrop, f.b,
                         [&](const QMimeData *d, int &effect, short button, short shift, float x, float y) {
                             log << QStringLiteral("Drop data=%1 effect=%2 button=%3 shift=%4 at %5,%6")
                                        .arg(d->text())
                                        .arg(effect)
                                        .arg(button)
                                        .arg(shift)
                                        .arg(x)
                                        .arg(y);
                             if (c.answer >= 0)
                                 effect = c.answer;
                         });
        // Connecting the handlers is what turns acceptDrops on.
        EXPECT_TRUE(f.b->acceptDrops());

        // Shift on the enter shows up as shift=1 with State 0.
        QDragEnterEvent enter(QPoint(5, 6), allowed, &data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(f.b, &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the moves keep reporting";
        QDragMoveEvent move(QPoint(7, 8), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.b, &move);
        // A move is taken only when the returned Effect is allowed by the source. Link is not, so
        // that case is refused like 0.
        EXPECT_EQ(move.isAccepted(), c.taken);
        if (c.taken) {
            EXPECT_EQ(move.dropAction(), c.action);
        }
        // The leave carries no data of its own. It is reported as State 1 with effect, button and
        // shift 0, at the last position 7,8.
        QDragLeaveEvent leave;
        QApplication::sendEvent(f.b, &leave);
        QDragEnterEvent again(QPoint(9, 10), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.b, &again);
        // The right button and Control show up as button=2 and shift=2 on the drop line.
        QDropEvent drop(QPointF(9, 10), allowed, &data, Qt::RightButton, Qt::ControlModifier);
        QApplication::sendEvent(f.b, &drop);
        EXPECT_EQ(drop.isAccepted(), c.taken);
        if (c.taken) {
            EXPECT_EQ(drop.dropAction(), c.action);
        }

        const QString text = data.text();
        // The expected log is the same in every case, because each line records the effect as it
        // arrives, before the handler changes it.
        EXPECT_EQ(log, (Lines{
                           QStringLiteral("Over 0 data=%1 effect=3 button=1 shift=1 at 5,6").arg(text),
                           QStringLiteral("Over 2 data=%1 effect=3 button=1 shift=0 at 7,8").arg(text),
                           QStringLiteral("Over 1 data=%1 effect=0 button=0 shift=0 at 7,8").arg(text),
                           QStringLiteral("Over 0 data=%1 effect=3 button=1 shift=0 at 9,10").arg(text),
                           QStringLiteral("Drop data=%1 effect=3 button=2 shift=2 at 9,10").arg(text),
                       }));
    }
}
