// Option buttons grouped per container through the container's
// "gx_OptCount" and "gx_Obj<n>" properties.
#include "controls/gxbuttons/gxbuttons.h"
#include "gxeventlog.h"
#include "controls/gxbuttons/gxpropertybag.h"
#include "testsupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Mode 2 is the option mode in these tests (1 check box, 0 command). Setting it adds the button to
// its parent's group.
gxButtons_H *option(QWidget *container, int y = 0)
{
    auto *b = new gxButtons_H(container);
    b->setGeometry(0, y, 80, 20);
    b->setMode(2);
    return b;
}

void leftClick(gxButtons_H *b)
{
    const QPoint p(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, p, b->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, b->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b, &release);
}

// Sends a tab-reason focus-in event straight to the button, without any real change of focus.
void focusIn(gxButtons_H *b)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(b, &e);
}

// The group as the container holds it: the count and each slot's button.
struct Group
{
    QVariant count;
    QList<gxButtons_H *> members;
    QStringList slotNames;
};

// Reads the group as the container stores it. An unset count converts to 0, which yields no
// members. Slot names are collected from whatever "gx_Obj" properties exist and sorted as text.
// Members come from slots 1..count, each stored as a quintptr and cast back to a pointer.
Group groupOf(const QWidget *c)
{
    Group g;
    g.count = c->property("gx_OptCount");
    for (const QByteArray &name : c->dynamicPropertyNames()) {
        if (!name.startsWith("gx_Obj"))
            continue;
        g.slotNames << QString::fromLatin1(name);
    }
    g.slotNames.sort();
    for (int k = 1; k <= g.count.toInt(); ++k)
        g.members << reinterpret_cast<gxButtons_H *>(c->property("gx_Obj" + QByteArray::number(k)).value<quintptr>());
    return g;
}

QList<bool> values(const QList<gxButtons_H *> &bs)
{
    QList<bool> v;
    for (auto *b : bs)
        v << b->Value();
    return v;
}

} // namespace

TEST(GxOptionGroup, ThreeInAFrameExcludeEachOther)
{
    QWidget window;
    auto *frame = new QFrame(&window);
    QList<gxButtons_H *> bs{option(frame, 0), option(frame, 20), option(frame, 40)};
    const Group g = groupOf(frame);
    EXPECT_EQ(g.count.toInt(), 3);
    // Slots follow joining order. Only the direct parent holds the count, not the window above it.
    EXPECT_EQ(g.members, bs) << "slots in joining order";
    EXPECT_FALSE(window.property("gx_OptCount").isValid()) << "only the recorded container";

    bs[0]->setValue(true);
    // Selecting the third clears the first, so at most one stays set.
    bs[2]->setValue(true);
    EXPECT_EQ(values(bs), (QList<bool>{false, false, true}));

    GxEventLog log(bs[1]);
    leftClick(bs[1]);
    EXPECT_EQ(values(bs), (QList<bool>{false, true, false}));
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1);
    // A second click on the button already selected raises no further Click.
    leftClick(bs[1]);
    EXPECT_EQ(values(bs), (QList<bool>{false, true, false}));
    EXPECT_EQ(log.count(QStringLiteral("Click")), 1) << "a selected option button does not click again";
}

TEST(GxOptionGroup, TwoFramesSelectIndependently)
{
    QWidget window;
    auto *left = new QFrame(&window);
    auto *right = new QFrame(&window);
    QList<gxButtons_H *> a{option(left, 0), option(left, 20)};
    QList<gxButtons_H *> b{option(right, 0), option(right, 20)};
    leftClick(a[0]);
    leftClick(b[1]);
    EXPECT_EQ(values(a), (QList<bool>{true, false}));
    EXPECT_EQ(values(b), (QList<bool>{false, true}));
    // Each frame is a separate group: selecting in the left frame leaves the right frame's
    // selection as it was.
    leftClick(a[1]);
    EXPECT_EQ(values(a), (QList<bool>{false, true}));
    EXPECT_EQ(values(b), (QList<bool>{false, true}));
    EXPECT_EQ(groupOf(left).count.toInt(), 2);
    EXPECT_EQ(groupOf(right).count.toInt(), 2);
}

TEST(GxOptionGroup, LeavingShiftsSlotsAndRemovesTheEmptyOnes)
{
    QFrame frame;
    QList<gxButtons_H *> bs{option(&frame, 0), option(&frame, 20), option(&frame, 40)};
    // Leaving from the middle shifts the third member down into slot 2 and removes the slot 3
    // property.
    bs[1]->setMode(0);
    Group g = groupOf(&frame);
    EXPECT_EQ(g.count.toInt(), 2);
    EXPECT_EQ(g.members, (QList<gxButtons_H *>{bs[0], bs[2]}));
    EXPECT_EQ(g.slotNames, (QStringList{"gx_Obj1", "gx_Obj2"})) << "the third slot's property is removed";

    bs[0]->setMode(1);
    g = groupOf(&frame);
    EXPECT_EQ(g.members, (QList<gxButtons_H *>{bs[2]}));
    // When the last member leaves, the count property and all slots are removed. A later join
    // starts again at slot 1.
    bs[2]->setMode(0);
    g = groupOf(&frame);
    EXPECT_FALSE(g.count.isValid()) << "no count at zero";
    EXPECT_TRUE(g.slotNames.isEmpty());

    // Joining again starts a fresh list.
    bs[1]->setMode(2);
    g = groupOf(&frame);
    EXPECT_EQ(g.members, (QList<gxButtons_H *>{bs[1]}));
}

TEST(GxOptionGroup, LeavingWithoutMembershipChangesNothing)
{
    QFrame frame;
    QList<gxButtons_H *> bs{option(&frame, 0), option(&frame, 20)};
    auto *stranger = new gxButtons_H(&frame);
    // The stranger never joined a group. The test expects false from OptionToggle(-1) and no
    // change to the frame's slots.
    EXPECT_FALSE(stranger->OptionToggle(-1));
    EXPECT_EQ(groupOf(&frame).members, bs);
}

TEST(GxOptionGroup, LoadingTwoSelectedKeepsTheLastLoaded)
{
    QFrame frame;
    GxPropertyBag selected, plain;
    selected.WriteProperty(QStringLiteral("Mode"), 2);
    selected.WriteProperty(QStringLiteral("Value"), true);
    plain.WriteProperty(QStringLiteral("Mode"), 2);
    QList<gxButtons_H *> bs;
    // Each button reads its mode and value from a bag as it is created. The selected bag is loaded
    // at positions 0 and 2, and only the later of the two stays selected.
    for (const GxPropertyBag *bag : {&selected, &plain, &selected, &plain}) {
        auto *b = new gxButtons_H(&frame);
        b->ReadProperties(*bag);
        bs << b;
    }
    EXPECT_EQ(values(bs), (QList<bool>{false, false, true, false}));
    EXPECT_EQ(groupOf(&frame).members, bs);
}

TEST(GxOptionGroup, FocusSelectsOnlyInAGroupWithoutSelection)
{
    QFrame frame;
    QList<gxButtons_H *> bs{option(&frame, 0), option(&frame, 20), option(&frame, 40)};
    GxEventLog log1(bs[1]);
    // Focus selects and raises Click only while nothing in the group is selected. lastButton then
    // reads 1.
    focusIn(bs[1]);
    EXPECT_EQ(values(bs), (QList<bool>{false, true, false}));
    EXPECT_EQ(log1.lines, QStringList{"Click"});
    EXPECT_EQ(bs[1]->lastButton(), 1);

    GxEventLog log2(bs[2]);
    focusIn(bs[2]);
    EXPECT_EQ(values(bs), (QList<bool>{false, true, false}));
    EXPECT_TRUE(log2.lines.isEmpty());

    // Check boxes and command buttons never click on focus.
    auto *check = new gxButtons_H(&frame);
    check->setMode(1);
    GxEventLog log3(check);
    focusIn(check);
    EXPECT_TRUE(log3.lines.isEmpty());
    EXPECT_FALSE(check->Value());
}

// A destroyed member leaves its group, so no selection, query or leave in
// that container ever reaches it.
TEST(GxOptionGroup, DestroyedMemberLeavesTheGroup)
{
    QFrame frame;
    QList<gxButtons_H *> bs{option(&frame, 0), option(&frame, 20), option(&frame, 40)};
    bs[1]->setValue(true);
    // Deleting the selected member compacts the slots and leaves the group with no selection.
    delete bs[1];
    EXPECT_EQ(groupOf(&frame).members, (QList<gxButtons_H *>{bs[0], bs[2]}));
    EXPECT_EQ(groupOf(&frame).slotNames, (QStringList{"gx_Obj1", "gx_Obj2"}));

    // The remaining group has no selection: focus selects, selection clears.
    focusIn(bs[2]);
    EXPECT_TRUE(bs[2]->Value());
    leftClick(bs[0]);
    EXPECT_EQ(values({bs[0], bs[2]}), (QList<bool>{true, false}));
    bs[0]->setMode(0);
    bs[2]->setMode(0);
    EXPECT_FALSE(frame.property("gx_OptCount").isValid());
}

TEST(GxOptionGroup, DestroyingTheContainerWithItsMembers)
{
    auto *frame = new QFrame;
    QList<gxButtons_H *> bs{option(frame, 0), option(frame, 20), option(frame, 40)};
    bs[1]->setValue(true);
    // The count each member leaves behind as the frame deletes it (read
    // through QObject: the frame is part way through its destructor).
    QList<QVariant> left;
    const QObject *frameObject = frame;
    // The frame deletes its children in order, and each destroyed signal records the count left
    // behind: 2, then 1, then none.
    for (gxButtons_H *b : bs)
        QObject::connect(b, &QObject::destroyed,
                         [&left, frameObject] { left << frameObject->property("gx_OptCount"); });
    delete frame;
    ASSERT_EQ(left.size(), 3);
    EXPECT_EQ(left[0].toInt(), 2);
    EXPECT_EQ(left[1].toInt(), 1);
    EXPECT_FALSE(left[2].isValid()) << "the last one removes the count";
}

// Loading a button again (a designer reverting it, a window reloading its
// layout) keeps it in its group exactly once while it loads as an option
// button, and takes it out when it loads as anything else.
TEST(GxOptionGroup, ReloadingKeepsOneSlotPerOptionButton)
{
    QFrame frame;
    GxPropertyBag optionBag, checkBag, commandBag;
    optionBag.WriteProperty(QStringLiteral("Mode"), 2);
    checkBag.WriteProperty(QStringLiteral("Mode"), 1);
    commandBag.WriteProperty(QStringLiteral("Mode"), 0);
    auto *a = option(&frame, 0);
    auto *b = new gxButtons_H(&frame);
    // Reloading as an option button twice keeps one slot. Loading as a check box removes it, and
    // loading as an option button again appends it after the first member. Loading as a command
    // button removes it, and loading that way a second time changes nothing.
    const struct
    {
        const GxPropertyBag *bag;
        QList<gxButtons_H *> members;
        QStringList slotNames;
    } steps[] = {
        {&optionBag, {a, b}, {"gx_Obj1", "gx_Obj2"}},
        {&optionBag, {a, b}, {"gx_Obj1", "gx_Obj2"}},
        {&checkBag, {a}, {"gx_Obj1"}},
        {&optionBag, {a, b}, {"gx_Obj1", "gx_Obj2"}},
        {&commandBag, {a}, {"gx_Obj1"}},
        {&commandBag, {a}, {"gx_Obj1"}},
    };
    int i = 0;
    for (const auto &step : steps) {
        b->ReadProperties(*step.bag);
        EXPECT_EQ(groupOf(&frame).members, step.members) << "step " << i;
        EXPECT_EQ(groupOf(&frame).slotNames, step.slotNames) << "step " << i;
        ++i;
    }
    // What is left is a sound group: selecting and leaving work as usual.
    a->setValue(true);
    a->setMode(0);
    EXPECT_FALSE(frame.property("gx_OptCount").isValid());
    EXPECT_TRUE(groupOf(&frame).slotNames.isEmpty());
}

TEST(GxOptionGroup, ASlotNamingNoLiveButtonStopsTheWalk)
{
    QFrame frame;
    QList<gxButtons_H *> bs{option(&frame, 0), option(&frame, 20)};
    // Something else wrote a bare number into a slot.
    frame.setProperty("gx_Obj1", QVariant::fromValue(quintptr(0x1234)));
    EXPECT_FALSE(bs[1]->OptionToggle(2));
    bs[1]->setValue(true); // the select stops at the bad slot, without harm
    EXPECT_TRUE(bs[1]->Value());
}
