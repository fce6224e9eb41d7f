// What assistive technology reads from a button and what its actions do,
// through the interface Qt hands to the platform's accessibility bridge.
#include "controls/gxbuttons/gxbuttons.h"
#include "controls/gxbuttons/gxbuttonsaccessible.h"
#include "gxeventlog.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

using Mode = gxButtons_H::ButtonMode;

QAccessibleInterface *accessibleOf(gxButtons_H *b)
{
    return QAccessible::queryAccessibleInterface(b);
}

// When there is no action interface, a placeholder list is returned instead of dereferencing null.
// The first-action check then fails with a readable message. In the disabled rows the placeholder
// holds neither press nor toggle, so those checks pass.
QStringList actionsOf(gxButtons_H *b)
{
    QAccessibleActionInterface *a = accessibleOf(b)->actionInterface();
    return a ? a->actionNames() : QStringList{QStringLiteral("<no action interface>")};
}

// Runs the press action through the accessibility interface, the way a screen reader triggers it,
// instead of sending input events.
void press(gxButtons_H *b)
{
    accessibleOf(b)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// (5,5) lies inside the 80x24 geometry that makeButton sets. The release reports no buttons held
// because the left button has just been let go.
void leftClick(gxButtons_H *b)
{
    const QPoint p(5, 5);
    QMouseEvent down(QEvent::MouseButtonPress, p, b->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, p, b->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &up);
}

// The container becomes the parent, so the button is deleted along with the stack-held window. For
// option buttons the container is also the group they join, as the group tests show.
gxButtons_H *makeButton(QWidget *container, Mode mode, const QString &caption, const QString &tip)
{
    auto *b = new gxButtons_H(container);
    b->setGeometry(0, 0, 80, 24);
    b->setMode(mode);
    b->setCaption(caption);
    b->setToolTip(tip);
    return b;
}

// One row of the read table: the inputs mode, caption, tip and enabled, then the name, description
// and role a reader is expected to get. label names the row in failure traces.
struct ReadCase
{
    const char *label;
    Mode mode;
    const char *caption;
    const char *tip;
    bool enabled;
    const char *name;
    const char *description;
    QAccessible::Role role;
};

// Read across the rows: a single & marks the mnemonic and is dropped from the name, and && becomes
// a literal &, so "&Save && close" reads "Save & close". With a caption, the tip becomes the
// description. With no caption, the tip becomes the name and the description stays empty.
const ReadCase kReadCases[] = {
    {"command with caption", Mode::CommandButton, "&Save && close", "Writes the list", true, "Save & close",
     "Writes the list", QAccessible::Button},
    {"command tip only", Mode::CommandButton, "", "Full Screen", true, "Full Screen", "", QAccessible::Button},
    {"command disabled", Mode::CommandButton, "&Apply", "Apply country", false, "Apply", "Apply country",
     QAccessible::Button},
    {"check box with caption", Mode::CheckBox, "&Mute", "No sound", true, "Mute", "No sound", QAccessible::CheckBox},
    {"check box tip only", Mode::CheckBox, "", "Always on Top", true, "Always on Top", "", QAccessible::CheckBox},
    {"check box disabled", Mode::CheckBox, "Mute", "", false, "Mute", "", QAccessible::CheckBox},
    {"option with caption", Mode::OptionButton, "&All", "Every country", true, "All", "Every country",
     QAccessible::RadioButton},
    {"option tip only", Mode::OptionButton, "", "Favourites", true, "Favourites", "", QAccessible::RadioButton},
    {"option disabled", Mode::OptionButton, "&None", "", false, "None", "", QAccessible::RadioButton},
};

TEST(GxAccessible, NameRoleStateAndActionsFollowCaptionTipModeAndEnabled)
{
    for (const ReadCase &c : kReadCases) {
        SCOPED_TRACE(c.label);
        // Each row gets its own window, so an option button in one row never shares a group
        // container with another row's button.
        QWidget window;
        gxButtons_H *b = makeButton(&window, c.mode, QString::fromUtf8(c.caption), QString::fromUtf8(c.tip));
        b->setEnabled(c.enabled);
        QAccessibleInterface *iface = accessibleOf(b);
        ASSERT_NE(iface, nullptr);
        // Makes sure the button's own interface answered, not a generic widget interface.
        ASSERT_NE(dynamic_cast<GxButtonsAccessible *>(iface), nullptr);

        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(iface->text(QAccessible::Description), QString::fromUtf8(c.description));
        EXPECT_EQ(iface->role(), c.role);

        // Check boxes and option buttons are checkable. None of them starts checked, because no
        // value was set.
        const bool toggles = c.mode != Mode::CommandButton;
        const QAccessible::State s = iface->state();
        EXPECT_EQ(bool(s.checkable), toggles);
        EXPECT_FALSE(s.checked);
        EXPECT_EQ(bool(s.disabled), !c.enabled);
        EXPECT_FALSE(s.pressed);

        const QStringList actions = actionsOf(b);
        const QString pressName = QAccessibleActionInterface::pressAction();
        const QString toggleName = QAccessibleActionInterface::toggleAction();
        // An enabled button offers press first, and toggle only when it is a check box. A disabled
        // button offers neither.
        if (c.enabled) {
            ASSERT_FALSE(actions.isEmpty());
            EXPECT_EQ(actions.first(), pressName) << "the first action is the one readers activate";
            EXPECT_EQ(actions.contains(toggleName), c.mode == Mode::CheckBox) << actions.join(',').toStdString();
        } else {
            EXPECT_FALSE(actions.contains(pressName)) << actions.join(',').toStdString();
            EXPECT_FALSE(actions.contains(toggleName)) << actions.join(',').toStdString();
        }
    }
}

// A symbol says nothing read aloud: the tip names the button when it has one.
TEST(GxAccessible, SpokenNamesOfUnusualCaptionsAndTips)
{
    // Traces: "&&&Tom && Jerry&" keeps a literal & from "&&", drops the mnemonic & before T, keeps
    // & from "&&" and drops the trailing &, so it reads "&Tom & Jerry". "  &1  " is trimmed to
    // "1". Rich-text tips are read as their plain text, with tags removed and entities decoded.
    // For the "+" and "<" captions with a tip, the tip is the name and the description is empty.
    const struct
    {
        const char *caption, *tip, *name, *description;
    } cases[] = {
        {"+", "Raise volume", "Raise volume", ""},
        {"<", "Apply country", "Apply country", ""},
        {"+", "", "+", ""},
        {"&&&Tom && Jerry&", "", "&Tom & Jerry", ""},
        {"  &1  ", "Channel", "1", "Channel"},
        {"", "<qt>&lt;img src=/dev/zero&gt; News</qt>", "<img src=/dev/zero> News", ""},
        {"News", "<qt>Now: &lt;b&gt;Weather&lt;/b&gt;</qt>", "News", "Now: <b>Weather</b>"},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption + std::string(" / ") + c.tip);
        QWidget window;
        gxButtons_H *b = makeButton(&window, Mode::CommandButton, QString::fromUtf8(c.caption), QString::fromUtf8(c.tip));
        EXPECT_EQ(accessibleOf(b)->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(accessibleOf(b)->text(QAccessible::Description), QString::fromUtf8(c.description));
    }

    // A name the window gives explicitly wins, and the tip stays the description.
    QWidget window;
    // With an accessible name set, the tip goes back to being the description, although without it
    // the tip would have been the name.
    gxButtons_H *b = makeButton(&window, Mode::CommandButton, QStringLiteral("+"), QStringLiteral("Raise volume"));
    b->setAccessibleName(QStringLiteral("Louder"));
    EXPECT_EQ(accessibleOf(b)->text(QAccessible::Name), QStringLiteral("Louder"));
    EXPECT_EQ(accessibleOf(b)->text(QAccessible::Description), QStringLiteral("Raise volume"));
}

TEST(GxAccessible, TextsFollowLaterChangesOfCaptionTipAndMode)
{
    QWidget window;
    gxButtons_H *b = makeButton(&window, Mode::CommandButton, QString(), QStringLiteral("Full Screen"));
    // One interface pointer is kept across all the changes below, so each read has to show the
    // button's current caption, tip, mode and value.
    QAccessibleInterface *iface = accessibleOf(b);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Full Screen"));
    b->setCaption(QStringLiteral("&Window"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Window"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Full Screen"));
    // The mnemonic in "&Window" gives Alt+W. Both sides use native text form, so the comparison
    // holds however the platform writes the modifier.
    EXPECT_EQ(iface->text(QAccessible::Accelerator), QKeySequence(QStringLiteral("Alt+W")).toString(QKeySequence::NativeText));
    b->setToolTip(QStringLiteral("Back to a window"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("Back to a window"));
    b->setMode(Mode::CheckBox);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    b->setValue(true);
    EXPECT_TRUE(iface->state().checked);
    // Going back to command mode after the value was set true must report the button as neither
    // checkable nor checked.
    b->setMode(Mode::CommandButton);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_FALSE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
}

// The press action against a real left click on a twin button: the same
// Click events and the same Value, from the same start.
TEST(GxAccessible, PressDoesWhatAMouseClickDoes)
{
    // Each row runs twice on fresh buttons, once by the press action and once by a real click,
    // with the same expected Click count and value. An option button that is already set gives no
    // Click. A disabled button gives no Click and keeps its start value, even a set check box.
    const struct
    {
        const char *label;
        Mode mode;
        bool startValue;
        bool enabled;
        int clicks;
        bool value;
    } cases[] = {
        {"command", Mode::CommandButton, false, true, 1, false},
        {"check box set", Mode::CheckBox, false, true, 1, true},
        {"check box cleared", Mode::CheckBox, true, true, 1, false},
        {"option selected", Mode::OptionButton, false, true, 1, true},
        {"option already set stays set", Mode::OptionButton, true, true, 0, true},
        {"disabled command", Mode::CommandButton, false, false, 0, false},
        {"disabled check box", Mode::CheckBox, true, false, 0, true},
        {"disabled option", Mode::OptionButton, false, false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool byMouse : {false, true}) {
            SCOPED_TRACE(byMouse ? "mouse" : "press action");
            QWidget window;
            gxButtons_H *b = makeButton(&window, c.mode, QStringLiteral("Go"), QString());
            // The start value is set first and the enabled state applied afterwards.
            b->setValue(c.startValue);
            b->setEnabled(c.enabled);
            // The log is attached only after setup, so it counts just the events of the press or
            // click.
            GxEventLog log(b);
            if (byMouse)
                leftClick(b);
            else
                press(b);
            EXPECT_EQ(log.count(QStringLiteral("Click")), c.clicks);
            EXPECT_EQ(b->Value(), c.value);
            // Only checkable modes report checked, and then only when the value is set.
            EXPECT_EQ(bool(accessibleOf(b)->state().checked), c.mode != Mode::CommandButton && c.value);
        }
    }
}

TEST(GxAccessible, ToggleActionOfACheckBoxFlipsItBothWays)
{
    QWidget window;
    gxButtons_H *b = makeButton(&window, Mode::CheckBox, QStringLiteral("Mute"), QString());
    GxEventLog log(b);
    QAccessibleActionInterface *a = accessibleOf(b)->actionInterface();
    // Each toggle flips the value and raises one Click, so two toggles give true, then false, and
    // two Click lines.
    a->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(b->Value());
    a->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(log.lines, QStringList({QStringLiteral("Click"), QStringLiteral("Click")}));

    // Toggle is no action of a command button.
    gxButtons_H *command = makeButton(&window, Mode::CommandButton, QStringLiteral("Go"), QString());
    GxEventLog commandLog(command);
    // On a command button, toggle raises no event at all, not even a Click.
    accessibleOf(command)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(commandLog.lines.isEmpty());
}

TEST(GxAccessible, PressingAnOptionClearsTheOthersOfItsGroup)
{
    QWidget window;
    gxButtons_H *first = makeButton(&window, Mode::OptionButton, QStringLiteral("All"), QString());
    gxButtons_H *second = makeButton(&window, Mode::OptionButton, QStringLiteral("Favourites"), QString());
    first->setValue(true);
    // Both buttons share the window as their container, so pressing the second clears the first,
    // both in Value and in the checked state a reader sees.
    press(second);
    EXPECT_TRUE(second->Value());
    EXPECT_FALSE(first->Value());
    EXPECT_FALSE(accessibleOf(first)->state().checked);
    EXPECT_TRUE(accessibleOf(second)->state().checked);
}

TEST(GxAccessible, PressedWhileSpaceIsHeldAndDefaultButtonMarked)
{
    QWidget window;
    gxButtons_H *b = makeButton(&window, Mode::CommandButton, QStringLiteral("Go"), QString());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(b, &down);
    // Pressed is reported while space is down, before the release arrives.
    EXPECT_TRUE(accessibleOf(b)->state().pressed);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(b, &up);
    EXPECT_FALSE(accessibleOf(b)->state().pressed);

    EXPECT_FALSE(accessibleOf(b)->state().defaultButton);
    // Setting the dynamic "Default" property both marks the button as default and binds Return to
    // its press action, compared in native text form.
    b->setProperty("Default", true);
    EXPECT_TRUE(accessibleOf(b)->state().defaultButton);
    EXPECT_TRUE(accessibleOf(b)->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                    .contains(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)));
}

} // namespace
