// Mouse and key input turned into the button's events and states, driven
// by Qt events sent straight to the button (orders that do not depend on
// the window system; the real-input cases are in gxinput_gui_test).
#include "gxbuttons.h"
#include "gxeventlog.h"
#include "gxtestaccess.h"
#include "testsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using Lines = QStringList;

void sendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint pos,
               Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void sendKey(QWidget *w, QEvent::Type type, int key, const QString &text = {}, bool autoRepeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(type, key, mods, text, autoRepeat);
    QApplication::sendEvent(w, &e);
}

void click(QWidget *w, Qt::MouseButton button, QPoint pos = {10, 10})
{
    sendMouse(w, QEvent::MouseButtonPress, button, pos, button);
    sendMouse(w, QEvent::MouseButtonRelease, button, pos);
}

struct Buttons
{
    QWidget container;
    gxButtons_H *b = nullptr;
    explicit Buttons(int mode)
    {
        container.resize(200, 100);
        b = new gxButtons_H(&container);
        b->setGeometry(10, 10, 80, 30);
        b->setMode(mode);
    }
};

// Records the key presses that reach a widget.
struct KeySpy : QObject
{
    struct Key
    {
        int key;
        quint32 vk, scan;
        int count;
        Qt::KeyboardModifiers mods;
        bool autoRepeat;
    };
    QList<Key> keys;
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
        Buttons f(c.mode);
        GxEventLog log(f.b);
        click(f.b, c.button);
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(f.b->Value(), c.value);
        EXPECT_EQ(f.b->stateFlags(), 0);
        EXPECT_FALSE(f.b->held());
        EXPECT_EQ(f.b->lastButton(), c.button == Qt::LeftButton ? 1 : c.button == Qt::RightButton ? 2 : 4);
    }
}

TEST(GxInput, LeftPressHoldsAndReleaseOutsideIsNoClick)
{
    Buttons f(0);
    GxEventLog log(f.b);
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
        sendMouse(f.b, QEvent::MouseButtonDblClick, c.button, {10, 10}, c.button);
        if (c.button == Qt::LeftButton) {
            EXPECT_TRUE(f.b->stateFlags() & gx::Pressed) << "drawn down again";
            EXPECT_EQ(f.b->lastButton(), -1);
        }
        sendMouse(f.b, QEvent::MouseButtonRelease, c.button, {10, 10});
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(f.b->Value(), c.value);
        EXPECT_EQ(f.b->stateFlags(), 0);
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
        sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
        // Drawn down, then hot cleared again: the pointer is not over it.
        EXPECT_EQ(f.b->stateFlags(), int(gx::Pressed));
        EXPECT_TRUE(f.b->held());
        sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(f.b->Value(), c.value);
        EXPECT_EQ(f.b->stateFlags(), 0);
        EXPECT_FALSE(f.b->held());
        EXPECT_EQ(f.b->lastButton(), 1);
    }
}

TEST(GxInput, SpaceBarDrawsTheFaceDown)
{
    Buttons f(0);
    f.b->setButtonStyle(2);
    const QImage normal = f.b->buffer().copy();
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "));
    const QImage held = f.b->buffer().copy();
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(f.b->buffer(), normal);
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
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "), true);
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" "), true);
    EXPECT_EQ(f.b->stateFlags(), int(gx::Pressed)) << "a repeat is no release";
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(log.lines,
              (Lines{"KeyDown 32", "KeyPress 32", "KeyDown 32", "KeyPress 32", "Click", "KeyUp 32"}));

    // A space release without a press on this button: only KeyUp.
    log.lines.clear();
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
        Buttons f(1);
        GxEventLog log(f.b);
        sendKey(f.b, QEvent::KeyPress, c.key, c.text, false, c.mods);
        sendKey(f.b, QEvent::KeyRelease, c.key, c.text, false, c.mods);
        EXPECT_EQ(log.lines, c.events);
        EXPECT_FALSE(f.b->Value()) << "only space and clicks toggle";
    }
}

TEST(GxInput, ArrowsGoToTheContainerAndNeverRaiseKeyEvents)
{
    struct Arrow
    {
        int key;
        quint32 vk, scan;
    } arrows[] = {{Qt::Key_Left, 37, 0x4B}, {Qt::Key_Up, 38, 0x48}, {Qt::Key_Right, 39, 0x4D}, {Qt::Key_Down, 40, 0x50}};
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Buttons f(mode);
        if (mode == 2)
            f.b->setValue(true);
        KeySpy spy;
        f.container.installEventFilter(&spy);
        GxEventLog log(f.b);
        for (const Arrow &a : arrows) {
            SCOPED_TRACE(a.vk);
            spy.keys.clear();
            sendKey(f.b, QEvent::KeyPress, a.key, {}, false, Qt::ShiftModifier);
            EXPECT_TRUE(spy.keys.isEmpty()) << "posted, not sent";
            QCoreApplication::sendPostedEvents(&f.container, QEvent::KeyPress);
            ASSERT_EQ(spy.keys.size(), 1);
            EXPECT_EQ(spy.keys[0].key, a.key);
            EXPECT_EQ(spy.keys[0].vk, a.vk);
            EXPECT_EQ(spy.keys[0].scan, a.scan);
            EXPECT_EQ(spy.keys[0].count, 1);
            EXPECT_EQ(spy.keys[0].mods, Qt::NoModifier);
            EXPECT_FALSE(spy.keys[0].autoRepeat);
            sendKey(f.b, QEvent::KeyRelease, a.key, {}, false, Qt::ShiftModifier);
        }
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1String(", ")).toStdString();
    }
}

TEST(GxInput, ArrowReleaseSelectsAnUnselectedOptionButton)
{
    Buttons f(2);
    auto *other = new gxButtons_H(&f.container);
    other->setMode(2);
    other->setValue(true);
    GxEventLog log(f.b);
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(log.lines.isEmpty());
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_EQ(log.lines, (Lines{"Click"}));
    EXPECT_TRUE(f.b->Value());
    EXPECT_FALSE(other->Value());
    sendKey(f.b, QEvent::KeyPress, Qt::Key_Up);
    sendKey(f.b, QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(log.lines, (Lines{"Click"})) << "selected already";
}

TEST(GxInput, DisabledButtonGetsNoInput)
{
    Buttons f(1);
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
    f.b->DelayDrawing(true);
    sendMouse(f.b, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10}, Qt::LeftButton);
    EXPECT_FALSE(f.b->drawingDelayed());
    f.b->DelayDrawing(true);
    sendMouse(f.b, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
    EXPECT_FALSE(f.b->drawingDelayed());
}
