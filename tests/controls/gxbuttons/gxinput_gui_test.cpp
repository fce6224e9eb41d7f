// Input with the real pointer and keyboard on real windows: hover start and
// end, held-outside states, double clicks, access keys, default and cancel
// buttons, focus. Needs an X server with a window manager.
#include "controls/gxbuttons/gxbuttons.h"
#include "gxeventlog.h"
#include "testsupport.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using testsupport::pump;
using testsupport::waitUntil;

namespace {

using Lines = QStringList;

// Runs the xdotool command-line tool and waits for it to exit. It reports success only on exit
// status 0, so a missing tool and a failed command both give false.
bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool movePointer(QPoint global)
{
    // The exit status of xdotool is ignored here. Success means Qt sees the cursor at exactly the
    // target within 2000 ms, so a pointer that never arrives fails the caller's ASSERT instead of
    // hanging the test.
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    return waitUntil([&] { return QCursor::pos() == global; }, 2000);
}

// Moves over a widget in a few steps, so it sees several moves.
bool glideOver(QWidget *w, QPoint to)
{
    // Three separate moves, at 6, 3 and 0 pixels left of the target, each followed by a 20 ms
    // pump. The button therefore gets several move events (StartsOnceAndEndsWithinAPoll checks at
    // least 3), and the pointer ends exactly on `to`.
    for (int dx : {-6, -3, 0}) {
        if (!movePointer(w->mapToGlobal(to + QPoint(dx, 0))))
            return false;
        pump(20);
    }
    return true;
}

// A window with two neighbouring command buttons, a check box and two option
// buttons in a frame.
//   +------------------------------------------+
//   |  [   a   ][   b   ]                       |
//   |  [ check ]                                |
//   |  +frame----------------+      (empty)     |
//   |  | [ opt1 ] [ opt2 ]   |                  |
//   +------------------------------------------+
struct Stage
{
    // Owns every child widget through Qt parenting, so destroying the Stage deletes the buttons
    // and the frame with it.
    QWidget window;
    gxButtons_H *a, *b, *check, *opt1, *opt2;
    QFrame *frame;

    Stage()
    {
        // Buttons a and b touch at x=120 inside the window, so moving from a to b never crosses
        // empty space.
        window.setGeometry(100, 100, 420, 220);
        // The tests treat modes 0, 1 and 2 as command button, check box and option button. The
        // ampersand marks the access key that the alt+k and alt+t cases use.
        a = make(&window, {20, 20, 100, 40}, 0, QStringLiteral("&Keep"));
        b = make(&window, {120, 20, 100, 40}, 0, QStringLiteral("b"));
        check = make(&window, {20, 80, 100, 40}, 1, QStringLiteral("&Toggle"));
        frame = new QFrame(&window);
        frame->setGeometry(20, 140, 230, 60);
        opt1 = make(frame, {5, 10, 100, 40}, 2, QStringLiteral("one"));
        opt2 = make(frame, {120, 10, 100, 40}, 2, QStringLiteral("two"));
        window.show();
        window.activateWindow();
    }
    // Each step runs only if the one before succeeded. Parking the pointer on the empty area last
    // ensures no button starts out hovered.
    bool ready()
    {
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window) &&
               movePointer(empty());
    }
    // The frame covers x 20 to 250 and y 140 to 200, and b ends at x=220. The local point 360,120
    // therefore lies inside the window but outside every child.
    QPoint empty() const { return window.mapToGlobal(QPoint(360, 120)); }

    static gxButtons_H *make(QWidget *parent, QRect r, int mode, const QString &caption)
    {
        auto *g = new gxButtons_H(parent);
        // Every stage button uses style 2. The tests compare its rendered buffer against the
        // normal face to see the hover and press looks.
        g->setButtonStyle(2);
        g->setGeometry(r);
        g->setMode(mode);
        g->setCaption(caption);
        return g;
    }
};

} // namespace

TEST(GxHoverGui, StartsOnceAndEndsWithinAPoll)
{
    Stage s;
    ASSERT_TRUE(s.ready());
    // A deep copy, so later repaints of the button cannot change the reference image.
    const QImage normal = s.a->buffer().copy();
    GxEventLog log(s.a);
    ASSERT_TRUE(glideOver(s.a, {50, 20}));
    // Hover is detected by polling, so the test waits for it rather than expecting it right after
    // the glide.
    ASSERT_TRUE(waitUntil([&] { return s.a->hovering(); }, 1000));
    EXPECT_EQ(log.lines, Lines{"OnButton"}) << "once, whatever the number of moves";
    EXPECT_GE(log.moves, 3);
    EXPECT_EQ(s.a->stateFlags(), int(gx::Hot));
    EXPECT_EQ(s.a->property("gx_ClassID").value<quintptr>(), reinterpret_cast<quintptr>(s.a));
    EXPECT_EQ(s.a->property("gx_TimerID").toInt(), 237);
    EXPECT_NE(s.a->buffer(), normal) << "hover look";

    QElapsedTimer sinceLeaving;
    qint64 endedAfter = -1;
    // Connected before the pointer leaves. Only the `false` emission, which ends the hover,
    // records the elapsed time.
    QObject::connect(s.a, &gxButtons_H::MouseOnButton, s.a, [&](bool on) {
        if (!on)
            endedAfter = sinceLeaving.elapsed();
    });
    // Calls xdotool directly instead of movePointer, because movePointer's wait runs the event
    // loop. The hover could then end before the timer starts, and elapsed() would be read from a
    // timer that was never started.
    xdotool({QStringLiteral("mousemove"), QString::number(s.empty().x()), QString::number(s.empty().y())});
    sinceLeaving.start(); // the pointer has moved once xdotool returns
    ASSERT_TRUE(waitUntil([&] { return endedAfter >= 0; }, 2000));
    // One 50 ms poll, plus slack for a busy machine.
    RecordProperty("hover_end_ms", int(endedAfter));
    // The bound is 200 ms: one 50 ms poll plus 150 ms of slack.
    EXPECT_LE(endedAfter, 50 + 150);
    EXPECT_EQ(log.lines, (Lines{"OnButton", "OffButton"}));
    EXPECT_EQ(s.a->stateFlags(), 0);
    EXPECT_FALSE(s.a->hovering());
    EXPECT_EQ(s.a->buffer(), normal) << "hover look ended";
    // Waits three poll periods to show that no further events arrive once the hover has ended.
    pump(150);
    EXPECT_EQ(log.lines, (Lines{"OnButton", "OffButton"})) << "the poll stopped";
}

TEST(GxHoverGui, MovingStraightToANeighbour)
{
    Stage s;
    ASSERT_TRUE(s.ready());
    // The prefixes keep the two buttons' lines apart in the expectations.
    GxEventLog logA(s.a, QStringLiteral("a ")), logB(s.b, QStringLiteral("b "));
    // Ends near a's right edge at x=80, so the jump into b is short.
    ASSERT_TRUE(glideOver(s.a, {80, 20}));
    ASSERT_TRUE(waitUntil([&] { return s.a->hovering(); }, 1000));
    ASSERT_TRUE(movePointer(s.b->mapToGlobal(QPoint(10, 20))));
    // Both conditions are checked in one wait, because the test does not assert whether a ends
    // before b starts.
    EXPECT_TRUE(waitUntil([&] { return !s.a->hovering() && s.b->hovering(); }, 1000));
    EXPECT_EQ(logA.lines, (Lines{"a OnButton", "a OffButton"}));
    EXPECT_EQ(logB.lines, (Lines{"b OnButton"}));
    EXPECT_EQ(s.a->stateFlags(), 0);
    EXPECT_EQ(s.b->stateFlags(), int(gx::Hot));
}

// The poll compares the widget under the pointer with the button, so the
// hover ends under a still pointer too.
TEST(GxHoverGui, EndsWhenTheButtonLeavesAStillPointer)
{
    // Each action returns whatever must stay alive while the hover end is awaited. Only the
    // covering window is non-null.
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>(gxButtons_H *)> act;
    } cases[] = {
        {"covered by another window",
         [](gxButtons_H *b) {
             // A top-level frameless window that bypasses the window manager, so it sits exactly
             // over the button with no decoration or placement change.
             auto cover = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
             cover->setGeometry(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
             cover->show();
             cover->raise();
             return cover;
         }},
        {"hidden", [](gxButtons_H *b) { b->hide(); return std::unique_ptr<QWidget>(); }},
        {"disabled", [](gxButtons_H *b) { b->setEnabled(false); return std::unique_ptr<QWidget>(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        ASSERT_TRUE(s.ready());
        GxEventLog log(s.a);
        ASSERT_TRUE(glideOver(s.a, {50, 20}));
        ASSERT_TRUE(waitUntil([&] { return s.a->hovering(); }, 1000));
        // `keep` holds the cover window until the end of the iteration, when its destructor
        // removes it.
        auto keep = c.act(s.a);
        EXPECT_TRUE(waitUntil([&] { return !s.a->hovering(); }, 2000));
        EXPECT_EQ(log.lines, (Lines{"OnButton", "OffButton"}));
        EXPECT_EQ(s.a->stateFlags(), 0);
    }
}

// Down, Held outside, Down again, then a release outside: no Click and the
// Normal face.
TEST(GxInputGui, PressDragOffAndReleaseOutside)
{
    Stage s;
    ASSERT_TRUE(s.ready());
    const QImage normal = s.a->buffer().copy();
    GxEventLog log(s.a);
    ASSERT_TRUE(glideOver(s.a, {50, 20}));
    ASSERT_TRUE(waitUntil([&] { return s.a->hovering(); }, 1000));
    // Presses button 1 and keeps it down, so the held states can be checked while the pointer
    // moves.
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return s.a->stateFlags() & gx::Pressed; }, 1000));
    EXPECT_EQ(s.a->stateFlags(), gx::Pressed | gx::Hot) << "Down";
    EXPECT_TRUE(s.a->held());

    // Leaves with the button still down. The poll ends the hover, but Pressed stays set.
    ASSERT_TRUE(movePointer(s.empty()));
    ASSERT_TRUE(waitUntil([&] { return !s.a->hovering(); }, 1000));
    EXPECT_EQ(s.a->stateFlags(), int(gx::Pressed)) << "Held outside";
    EXPECT_FALSE(s.a->held()) << "the hover end clears held";

    // Comes back while still held. The hover restarts with Pressed and Hot.
    ASSERT_TRUE(movePointer(s.a->mapToGlobal(QPoint(40, 20))));
    ASSERT_TRUE(waitUntil([&] { return s.a->hovering(); }, 1000));
    EXPECT_EQ(s.a->stateFlags(), gx::Pressed | gx::Hot) << "Down again";
    EXPECT_TRUE(s.a->held()) << "a hover starting with the left button down";

    ASSERT_TRUE(movePointer(s.empty()));
    ASSERT_TRUE(waitUntil([&] { return !s.a->hovering(); }, 1000));
    // Releases only after the hover has ended, so the release happens outside the button.
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // Waits for the release to be logged, then pumps 100 ms more so that a late Click would show
    // up in the log before it is checked.
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("MouseUp 1")) == 1; }, 1000));
    pump(100);
    EXPECT_EQ(log.lines, (Lines{"OnButton", "MouseDown 1", "OffButton", "OnButton", "OffButton", "MouseUp 1"}));
    EXPECT_GT(log.moves, 0);
    EXPECT_EQ(s.a->stateFlags(), 0);
    EXPECT_FALSE(s.a->held());
    EXPECT_EQ(s.a->buffer(), normal) << "Normal face";
}

TEST(GxInputGui, CustomClickMovesUpWhileHeld)
{
    Stage s;
    // Set before the window is shown, so the setting is in place for the first press.
    s.a->setCustomClick(1);
    ASSERT_TRUE(s.ready());
    // Position relative to the window. The custom click is expected to lift the button by one
    // pixel while it is held.
    const QPoint at = s.a->pos();
    GxEventLog log(s.a);
    ASSERT_TRUE(glideOver(s.a, {50, 20}));
    ASSERT_TRUE(waitUntil([&] { return s.a->hovering(); }, 1000));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return s.a->pos() == at + QPoint(0, -1); }, 1000));
    pump(100);
    EXPECT_EQ(s.a->pos(), at + QPoint(0, -1)) << "stays up while held";
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return s.a->pos() == at; }, 1000));
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
}

TEST(GxInputGui, DoubleClickOnACheckBox)
{
    Stage s;
    ASSERT_TRUE(s.ready());
    GxEventLog log(s.check);
    ASSERT_TRUE(glideOver(s.check, {50, 20}));
    ASSERT_TRUE(waitUntil([&] { return s.check->hovering(); }, 1000));
    // Two clicks of button 1, 60 ms apart, so that Qt reports the second press as a double click.
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("60"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("MouseUp 1")) == 2; }, 2000));
    pump(100);
    // withoutHover drops the hover lines that the real pointer adds, leaving the order that
    // GxInput.DoubleClickOrderAndValue also expects.
    EXPECT_EQ(log.withoutHover(),
              (Lines{"MouseDown 1", "MouseUp 1", "Click", "DoubleClick 1", "MouseDown 1", "MouseUp 1"}));
    // Only the first release raises Click, so the check box toggles once and ends checked.
    EXPECT_TRUE(s.check->Value()) << "toggled once";
}

// Real keys to the active window; the focus sits on `focus` when sent.
TEST(GxInputGui, KeysAccessKeysDefaultAndCancel)
{
    // Indexes into the per-case buttons array, so the order A, Check, Opt1 must match that array.
    enum Target { A, Check, Opt1 };
    struct Case
    {
        const char *name;
        // An empty string means no mark. Otherwise the string itself is the name of the dynamic
        // property that is set to true.
        const char *marks; // "Default"/"Cancel" set on the target
        Target target;
        Target focus;
        const char *key;
        Lines events; // on the target
        bool value;
    } cases[] = {
        {"access key on a command button", "", A, Check, "alt+k", {"Click"}, false},
        {"access key on a check box", "", Check, A, "alt+t", {"Click"}, true},
        {"Enter on the default command button", "Default", A, Check, "Return", {"Click"}, false},
        {"keypad Enter on the default command button", "Default", A, Check, "KP_Enter", {"Click"}, false},
        {"Escape on the cancel command button", "Cancel", A, Check, "Escape", {"Click"}, false},
        {"Enter on a default check box does nothing", "Default", Check, A, "Return", {}, false},
        {"Escape on a cancel check box does nothing", "Cancel", Check, A, "Escape", {}, false},
        {"space on a focused command button", "", A, A, "space", {"KeyDown 32", "KeyPress 32", "Click", "KeyUp 32"},
         false},
        {"space on a focused check box", "", Check, Check, "space", {"KeyDown 32", "KeyPress 32", "KeyUp 32", "Click"},
         true},
        {"arrow on a focused option button", "", Opt1, Opt1, "Right", {"Click"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        gxButtons_H *buttons[] = {s.a, s.check, s.opt1};
        gxButtons_H *target = buttons[c.target];
        // The mark is set before the window is shown and activated.
        if (*c.marks)
            target->setProperty(c.marks, true);
        ASSERT_TRUE(s.ready());
        buttons[c.focus]->setFocus();
        // An option button taking the focus selects itself; start clean.
        s.opt1->setValue(false);
        ASSERT_TRUE(waitUntil([&] { return buttons[c.focus]->hasFocus(); }, 1000));
        GxEventLog log(target);
        // The key is given as an X keysym name that xdotool understands.
        xdotool({QStringLiteral("key"), QLatin1String(c.key)});
        // A fixed pump instead of a wait, since some cases expect no events at all and there is
        // nothing to wait for.
        pump(200);
        // Only the target is logged. With access keys and the default or cancel mark, the target
        // is not the focused button.
        EXPECT_EQ(log.lines, c.events);
        EXPECT_EQ(target->Value(), c.value);
    }
}

TEST(GxInputGui, TabOntoAnOptionButtonSelectsOnlyWithoutSelection)
{
    // false: no option button is selected before the Tab. true: opt1 is already selected.
    for (bool selectedElsewhere : {false, true}) {
        SCOPED_TRACE(selectedElsewhere);
        Stage s;
        ASSERT_TRUE(s.ready());
        s.opt1->setFocus();
        ASSERT_TRUE(waitUntil([&] { return s.opt1->hasFocus(); }, 1000));
        // Set after opt1 takes the focus, because taking the focus can change an option button's
        // value.
        s.opt1->setValue(selectedElsewhere);
        GxEventLog log(s.opt2);
        // Tab moves the focus from opt1 to its neighbour opt2, which is next in creation order.
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        ASSERT_TRUE(waitUntil([&] { return s.opt2->hasFocus(); }, 1000));
        pump(50);
        // opt2 becomes selected on arrival only when opt1 is not selected.
        EXPECT_EQ(s.opt2->Value(), !selectedElsewhere);
        ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("KeyUp 9")) == 1; }, 1000));
        // The Tab's release reaches the button that now has the focus.
        EXPECT_EQ(log.lines, selectedElsewhere ? Lines{"KeyUp 9"} : (Lines{"Click", "KeyUp 9"}));
        // opt1 keeps its value in both runs.
        EXPECT_EQ(s.opt1->Value(), selectedElsewhere);
    }
}
