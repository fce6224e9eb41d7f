// Property setters: what each one stores, which effects it reruns, what it
// notifies, and what it explains in design mode; the ambient values.
#include "controls/gxbuttons/gxpropertybag.h"
#include "gxtestaccess.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using gxtest::px;
using Access = gxButtonsTestAccess;

namespace {

// Three distinct colour values. Cases compare against them to see which colour a setter copied
// where, so two copies that must be told apart always use two different constants.
constexpr OleColor kRed = 0x0000FF;
constexpr OleColor kBlue = 0xFF0000;
constexpr OleColor kGreen = 0x00FF00;

// The expected message texts are compared exactly with what MessageCatcher records, including the
// \r\n breaks and the spaces before them. A one-character difference on either side fails the
// matching case.
const QString kAlignMsg = QStringLiteral("When button images are aligned top/bottom center, \r\n"
                                         "button captions can only be center aligned");
const QString kCustomClickMsg =
    QStringLiteral("This property has no effect unless the Button Shape is a custom shape.");
const QString kShapeMsg = QStringLiteral("The Picture Property must be assigned first and must be a bitmap or JPEG.");
const QString kIconMsg = QStringLiteral("Icons cannot be used for custom buttons. Only use bitmaps or JPEGs.\r\n"
                                        "Button was changed to Rectangular shaped.");
const QString kFocusMsg = QStringLiteral("The focus rectangle may appear on default buttons ONLY while in design mode, \r\n"
                                         "but will not appear when the form is running.");
const QString kValueMsg = QStringLiteral("This property is not applicable for command button modes.");
const QString kSizeMsg = QStringLiteral("The picture size cannot be changed for Shaped buttons");

// Builds a 16 x 16 picture typed as Bitmap: one fill colour with an 8 x 8 square of a second
// colour at 4..11, so the picture is not one solid colour. The Bitmap type is what lets shapes 7
// and 8 accept it.
GxPicture bitmap()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            img.setPixel(x, y, qRgb(0, 0, 200));
    return GxPicture(img, GxPicture::Type::Bitmap);
}

// Builds a picture typed as Icon, transparent except for one pixel at (8,8). Its Type alone tells
// the setters it apart from bitmap(), which decides both the icon refusal on custom shapes and the
// acceptance by MouseIcon.
GxPicture icon()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(8, 8, qRgb(0, 0, 0));
    return GxPicture(img, GxPicture::Type::Icon);
}

// Every stored value at once, to see that a setter changed nothing.
GxPropertyBag snapshot(const gxButtons_H &b)
{
    GxPropertyBag bag;
    b.WriteProperties(bag);
    return bag;
}

// Run keeps a case to the run-mode pass only, Design to the design-mode pass only, and Both runs
// it twice, once in each mode.
enum class Host { Run, Design, Both };

// A 300 x 200 container owning one button with fixed geometry, font and caption, so every case
// starts from the same state. The container's UserMode property is the mode switch these tests
// use: false means design mode.
struct Hosted
{
    QWidget container;
    // Owned by container through the Qt parent, so it is deleted together with the Hosted object
    // and needs no explicit delete.
    gxButtons_H *button;
    explicit Hosted(bool design)
    {
        // Set on the container before the button is constructed; UserMode is the inverse of the
        // design flag.
        container.setProperty("UserMode", !design);
        container.resize(300, 200);
        button = new gxButtons_H(&container);
        button->setGeometry(10, 10, 80, 30);
        button->setFont(QFont(QStringLiteral("Arial"), 9));
        // This fixed caption gives the Caption row of UnchangedValuesNotifyWithoutRedrawing an
        // existing value to repeat.
        button->setCaption(QStringLiteral("Caption"));
    }
};

// One table row. arrange prepares state before the spy and message log start, act is the call
// under test, and check inspects the result. keys lists the propertyChanged names act must emit,
// in order, and designMessage is the single information box expected in design mode. A null
// arrange or check is skipped; act is always called.
struct SetterCase
{
    const char *name;
    std::function<void(gxButtons_H &)> arrange;
    std::function<void(gxButtons_H &)> act;
    std::function<void(const gxButtons_H &)> check;
    QStringList keys;        // notified by act, in order
    QString designMessage;   // explained in design mode only
    Host host = Host::Both;
    // When left empty, the expected title is QCoreApplication::applicationName().
    QString messageTitle = {}; // empty: the application's title
};

} // namespace

TEST(GxSetters, EffectsNotificationsAndRefusals)
{
    // Stores the serialised snapshot as a dynamic Qt property on the button itself. The later
    // check lambda only receives the button, so this lets it compare without any captured state.
    auto unchanged = [](gxButtons_H &b) { b.setProperty("before", QVariant::fromValue(snapshot(b).toJson())); };
    // Re-serialises after act and compares the bytes, so any stored property that act altered
    // makes the JSON differ.
    auto sameAsBefore = [](const gxButtons_H &b) {
        EXPECT_EQ(snapshot(b).toJson(), b.property("before").toByteArray());
    };

    // Each row runs on a fresh Hosted button in each mode it allows, so no state carries from one
    // row to the next and their order does not matter.
    const SetterCase cases[] = {
        // Out-of-range values are ignored silently.
        {"out of range values", unchanged,
         [](gxButtons_H &b) {
             // Each value lies outside what its setter accepts, while nearby values pass in other
             // rows (PictureSize 4, ButtonStyle 7, Mode 2, CaptionAlign 0, ButtonShape 8,
             // PictureAlign 5). None of these calls may store, notify or show a message, in either
             // mode.
             b.setPictureSize(5);
             b.setButtonStyle(8);
             b.setMode(3);
             b.setCaptionAlign(-1);
             b.setCaptionStyle(3);
             b.setCustomClick(9);
             b.setButtonShape(9);
             b.setPictureAlign(6);
             b.setGradientMode(5);
         },
         sameAsBefore, {}, {}},
        {"HoverColorLocks has no range check", nullptr, [](gxButtons_H &b) { b.setHoverColorLocks(7); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverColorLocks(), 7); }, {"LockHover"}, {}},
        {"Value True on a command button", unchanged, [](gxButtons_H &b) { b.setValue(true); }, sameAsBefore, {},
         kValueMsg},
        {"Value False on a command button", nullptr, [](gxButtons_H &b) { b.setValue(false); },
         [](const gxButtons_H &b) { EXPECT_FALSE(b.Value()); }, {"Value"}, {}},
        {"Mode 0 clears a check box's Value first", [](gxButtons_H &b) {
             // Mode 1 makes a check box, so Value true is accepted here, whereas it is refused on
             // a command button. Going back to Mode 0 clears Value first, which is why Value
             // precedes Mode in the expected keys.
             b.setMode(1);
             b.setValue(true);
         },
         [](gxButtons_H &b) { b.setMode(0); },
         [](const gxButtons_H &b) {
             EXPECT_EQ(b.Mode(), 0);
             EXPECT_FALSE(b.Value());
         },
         {"Value", "Mode"}, {}},
        {"ButtonShape 7 without a picture", unchanged, [](gxButtons_H &b) { b.setButtonShape(7); }, sameAsBefore, {},
         kShapeMsg},
        {"ButtonShape 8 with an icon", [](gxButtons_H &b) { b.setPicture(icon()); },
         [](gxButtons_H &b) { b.setButtonShape(8); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.ButtonShape(), 0); }, {}, kShapeMsg},
        {"ButtonShape 7 with a bitmap: picture size 4, centred caption",
         [](gxButtons_H &b) {
             // CaptionAlign 0 is set beforehand so the test can see shape 7 force it to 2. Only
             // ImgSize and Shape are notified, so that forced caption change is not announced.
             b.setPicture(bitmap());
             b.setCaptionAlign(0);
         },
         [](gxButtons_H &b) { b.setButtonShape(7); },
         [](const gxButtons_H &b) {
             EXPECT_EQ(b.ButtonShape(), 7);
             EXPECT_EQ(b.PictureSize(), 4);
             EXPECT_EQ(b.CaptionAlign(), 2);
             // Whatever the shape setter does internally, it must return with drawing no longer
             // delayed.
             EXPECT_FALSE(b.drawingDelayed());
         },
         {"ImgSize", "Shape"}, {}},
        {"PictureSize on a custom shape",
         [](gxButtons_H &b) {
             // With a bitmap on shape 8 the picture size is held at 4. A request for 1 is refused
             // with kSizeMsg in design mode and silently at run time, and notifies nothing in
             // either.
             b.setPicture(bitmap());
             b.setButtonShape(8);
         },
         [](gxButtons_H &b) { b.setPictureSize(1); }, [](const gxButtons_H &b) { EXPECT_EQ(b.PictureSize(), 4); },
         {}, kSizeMsg},
        {"no picture on shape 8: rectangular",
         [](gxButtons_H &b) {
             // Clearing the picture on shape 8 drops the button back to shape 0. Shape is notified
             // before Image, and no message is shown.
             b.setPicture(bitmap());
             b.setButtonShape(8);
         },
         [](gxButtons_H &b) { b.setPicture(GxPicture()); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.ButtonShape(), 0); }, {"Shape", "Image"}, {}},
        {"an icon on shape 8: rectangular",
         [](gxButtons_H &b) {
             // Swapping the bitmap for an icon also drops to shape 0 but keeps the icon stored.
             // Unlike the empty-picture row, this one explains itself with kIconMsg in design
             // mode.
             b.setPicture(bitmap());
             b.setButtonShape(8);
         },
         [](gxButtons_H &b) { b.setPicture(icon()); },
         [](const gxButtons_H &b) {
             EXPECT_EQ(b.ButtonShape(), 0);
             EXPECT_TRUE(b.Picture().isIcon());
         },
         {"Shape", "Image"}, kIconMsg},
        {"CaptionAlign 0 with PictureAlign 4 and a picture",
         [](gxButtons_H &b) {
             // With a picture present, PictureAlign 4 makes CaptionAlign 0 refused: the value
             // stays at 2, nothing is notified, and kAlignMsg is shown in design mode. The next
             // row shows the refusal needs a picture.
             b.setPicture(bitmap());
             b.setPictureAlign(4);
         },
         [](gxButtons_H &b) { b.setCaptionAlign(0); }, [](const gxButtons_H &b) { EXPECT_EQ(b.CaptionAlign(), 2); },
         {}, kAlignMsg},
        {"CaptionAlign 0 with PictureAlign 4 and no picture", [](gxButtons_H &b) { b.setPictureAlign(4); },
         [](gxButtons_H &b) { b.setCaptionAlign(0); }, [](const gxButtons_H &b) { EXPECT_EQ(b.CaptionAlign(), 0); },
         {"CapAlign"}, {}},
        {"PictureAlign 5 centres the caption through its setter", [](gxButtons_H &b) { b.setCaptionAlign(1); },
         [](gxButtons_H &b) { b.setPictureAlign(5); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.CaptionAlign(), 2); }, {"CapAlign", "ImgAlign"}, {}},
        {"CustomClick on a rectangle is stored but explained", nullptr, [](gxButtons_H &b) { b.setCustomClick(3); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.CustomClick(), 3); }, {"CustomClick"}, kCustomClickMsg},
        {"CaptionStyle notifies before it redraws", nullptr, [](gxButtons_H &b) { b.setCaptionStyle(1); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.CaptionStyle(), 1); }, {"CapStyle"}, {}},
        // Hover colour locks.
        {"HoverBackColor unlocks 0 to 1", nullptr, [](gxButtons_H &b) { b.setHoverBackColor(kRed); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverColorLocks(), 1); }, {"cBHover"}, {}},
        {"HoverBackColor unlocks 2 to 3", [](gxButtons_H &b) { b.setHoverColorLocks(2); },
         [](gxButtons_H &b) { b.setHoverBackColor(kRed); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverColorLocks(), 3); }, {"cBHover"}, {}},
        {"HoverBackColor equal to BackColor keeps the locks", [](gxButtons_H &b) { b.setHoverBackColor(kRed); },
         [](gxButtons_H &b) { b.setHoverBackColor(gx::ButtonFace); },
         [](const gxButtons_H &b) {
             // The lock bit set in arrange stays at 1 even though the new hover face equals
             // BackColor; only the colour changes. As the earlier rows show, HoverBackColor adds 1
             // to the locks and HoverForeColor adds 2.
             EXPECT_EQ(b.HoverColorLocks(), 1);
             EXPECT_EQ(b.HoverBackColor(), gx::ButtonFace);
         },
         {"cBHover"}, {}},
        {"HoverBackColor unchanged notifies nothing", nullptr,
         [](gxButtons_H &b) { b.setHoverBackColor(gx::ButtonFace); }, nullptr, {}, {}},
        {"HoverForeColor unlocks 0 to 2", nullptr, [](gxButtons_H &b) { b.setHoverForeColor(kRed); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverColorLocks(), 2); }, {"cFHover"}, {}},
        {"HoverForeColor unlocks 1 to 3", [](gxButtons_H &b) { b.setHoverColorLocks(1); },
         [](gxButtons_H &b) { b.setHoverForeColor(kRed); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverColorLocks(), 3); }, {"cFHover"}, {}},
        {"HoverColorLocks 0 locks both again",
         [](gxButtons_H &b) {
             // Setting both hover colours makes the locks 3. Setting them to 0 then returns the
             // hover colours to ButtonFace and ButtonText, which are also the untouched BackColor
             // and ForeColor here, and notifies both colour keys before LockHover.
             b.setHoverBackColor(kRed);
             b.setHoverForeColor(kBlue);
         },
         [](gxButtons_H &b) { b.setHoverColorLocks(0); },
         [](const gxButtons_H &b) {
             EXPECT_EQ(b.HoverBackColor(), gx::ButtonFace);
             EXPECT_EQ(b.HoverForeColor(), gx::ButtonText);
         },
         {"cBHover", "cFHover", "LockHover"}, {}},
        {"ForeColor drags a locked hover caption colour", nullptr, [](gxButtons_H &b) { b.setForeColor(kRed); },
         [](const gxButtons_H &b) {
             // With locks 0 the hover caption colour follows ForeColor, notified as cFHover before
             // cFore, and the locks stay 0. The next row shows that locks value 2 stops this
             // follow.
             EXPECT_EQ(b.HoverForeColor(), kRed);
             EXPECT_EQ(b.HoverColorLocks(), 0);
         },
         {"cFHover", "cFore"}, {}},
        {"ForeColor leaves an unlocked hover caption colour", [](gxButtons_H &b) { b.setHoverColorLocks(2); },
         [](gxButtons_H &b) { b.setForeColor(kRed); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverForeColor(), gx::ButtonText); }, {"cFore"}, {}},
        {"ForeColor unchanged does nothing", nullptr, [](gxButtons_H &b) { b.setForeColor(gx::ButtonText); },
         nullptr, {}, {}},
        {"BackColor with GradientMode 0: hover face follows", nullptr, [](gxButtons_H &b) { b.setBackColor(kGreen); },
         [](const gxButtons_H &b) {
             // In GradientMode 0 the hover face follows BackColor, notifying cBHover and then
             // cBack, and the locks stay 0.
             EXPECT_EQ(b.HoverBackColor(), kGreen);
             EXPECT_EQ(b.HoverColorLocks(), 0);
         },
         {"cBHover", "cBack"}, {}},
        {"BackColor with GradientMode 2: hover face is the gradient colour",
         [](gxButtons_H &b) {
             // In gradient mode 2 the hover face tracks GradientColor instead, so a new BackColor
             // changes only BackColor and notifies only cBack.
             b.setGradientColor(kBlue);
             b.setGradientMode(2);
         },
         [](gxButtons_H &b) { b.setBackColor(kGreen); },
         [](const gxButtons_H &b) {
             EXPECT_EQ(b.BackColor(), kGreen);
             EXPECT_EQ(b.HoverBackColor(), kBlue);
         },
         {"cBack"}, {}},
        {"GradientColor in a gradient mode moves the hover face directly",
         [](gxButtons_H &b) { b.setGradientMode(1); }, [](gxButtons_H &b) { b.setGradientColor(kRed); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverBackColor(), kRed); }, {"cGradient"}, {}},
        {"GradientMode 0 puts the hover face back on BackColor",
         [](gxButtons_H &b) {
             // Leaving gradient mode 3 for 0 moves the hover face from the gradient colour back to
             // BackColor, still ButtonFace here. Only Gradient is notified, not cBHover.
             b.setGradientMode(3);
             b.setGradientColor(kRed);
         },
         [](gxButtons_H &b) { b.setGradientMode(0); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.HoverBackColor(), gx::ButtonFace); }, {"Gradient"}, {}},
        // Designer-only and mode-dependent behaviour.
        {"ResetDefaultColors at run time", unchanged, [](gxButtons_H &b) { b.setResetDefaultColors(true); },
         sameAsBefore, {}, {}, Host::Run},
        {"ResetDefaultColors in a designer",
         [](gxButtons_H &b) {
             // Non-default colours and a gradient give the reset something to undo. The expected
             // keys must arrive in exactly that order, with cFHover and cGradient each appearing
             // twice. GradientColor ends at ButtonFace, not at the 0 a new instance has, and at
             // run time the same call changes nothing.
             b.setBackColor(kRed);
             b.setForeColor(kBlue);
             b.setGradientMode(2);
         },
         [](gxButtons_H &b) { b.setResetDefaultColors(true); },
         [](const gxButtons_H &b) {
             EXPECT_EQ(b.BackColor(), gx::ButtonFace);
             EXPECT_EQ(b.ForeColor(), gx::ButtonText);
             EXPECT_EQ(b.GradientColor(), gx::ButtonFace);
             EXPECT_EQ(b.GradientMode(), 0);
             EXPECT_EQ(b.HoverColorLocks(), 0);
             EXPECT_EQ(b.HoverBackColor(), gx::ButtonFace);
             EXPECT_FALSE(b.ResetDefaultColors());
         },
         {"cFHover", "cFore", "cGradient", "Gradient", "cBHover", "cFHover", "LockHover", "cGradient", "cBack"}, {},
         Host::Design},
        {"ShowFocusRect at run time hides the default frame",
         [](gxButtons_H &b) { Access::setFlags(b, gx::ShowDefault); }, [](gxButtons_H &b) { b.setShowFocusRect(true); },
         [](const gxButtons_H &b) { EXPECT_FALSE(b.stateFlags() & gx::ShowDefault); }, {"Focus"}, {}, Host::Run},
        {"ShowFocusRect in a designer keeps the default frame",
         [](gxButtons_H &b) { Access::setFlags(b, gx::ShowDefault); }, [](gxButtons_H &b) { b.setShowFocusRect(false); },
         [](const gxButtons_H &b) {
             // In a designer, ShowFocusRect false leaves ShowDefault set and explains itself with
             // kFocusMsg. In the previous row, at run time, ShowFocusRect true cleared the flag.
             EXPECT_TRUE(b.stateFlags() & gx::ShowDefault);
             EXPECT_FALSE(b.ShowFocusRect());
         },
         {"Focus"}, kFocusMsg, Host::Design},
        {"MouseIcon refuses a bitmap", unchanged, [](gxButtons_H &b) { b.setMouseIcon(bitmap()); }, sameAsBefore, {},
         QStringLiteral("Invalid property value"), Host::Both, QStringLiteral("Select .ico Or .cur Files Only")},
        {"MouseIcon takes an icon and sets MousePointer 99", nullptr, [](gxButtons_H &b) { b.setMouseIcon(icon()); },
         [](const gxButtons_H &b) {
             // An icon is accepted: MousePointer becomes 99, notified before mIcon, and the
             // widget's cursor becomes a bitmap cursor. A bitmap is refused with its own title
             // instead of the application's.
             EXPECT_EQ(b.MousePointer(), 99);
             EXPECT_EQ(b.cursor().shape(), Qt::BitmapCursor);
         },
         {"mPointer", "mIcon"}, {}},
        {"MousePointer has no range check", nullptr, [](gxButtons_H &b) { b.setMousePointer(11); },
         [](const gxButtons_H &b) {
             // 11 is stored unchecked, and the widget cursor shape shows that it maps to
             // Qt::WaitCursor.
             EXPECT_EQ(b.MousePointer(), 11);
             EXPECT_EQ(b.cursor().shape(), Qt::WaitCursor);
         },
         {"mPointer"}, {}},
        {"FontStyle sets bold, italic and underline", nullptr, [](gxButtons_H &b) { b.setFontStyle(2 | 8 | 16); },
         [](const gxButtons_H &b) {
             // The 16 bit of the request is not kept, so FontStyle reads back 2 | 8 = 10 and the
             // font turns bold. A single Font key covers the whole change.
             EXPECT_EQ(b.FontStyle(), 2 | 8);
             EXPECT_EQ(b.font().weight(), QFont::Bold);
         },
         {"Font"}, {}},
        {"Font through the widget", nullptr, [](gxButtons_H &b) { b.setFont(QFont(QStringLiteral("Arial"), 20)); },
         [](const gxButtons_H &b) { EXPECT_EQ(b.font().pointSize(), 20); }, {"Font"}, {}},
        {"Enabled through the widget", nullptr, [](gxButtons_H &b) { b.setEnabled(false); },
         [](const gxButtons_H &b) { EXPECT_FALSE(b.Enabled()); }, {"Enabled"}, {}},
        {"Enabled unchanged does nothing", nullptr, [](gxButtons_H &b) { b.setEnabled(true); }, nullptr, {}, {}},
    };

    // Read once; a row with an empty messageTitle expects this name.
    const QString appTitle = QCoreApplication::applicationName();
    for (const SetterCase &c : cases) {
        for (bool design : {false, true}) {
            // Skips the pass that the row's Host value excludes.
            if ((c.host == Host::Run && design) || (c.host == Host::Design && !design))
                continue;
            SCOPED_TRACE(testing::Message() << c.name << (design ? " (design mode)" : " (run mode)"));
            // A fresh container and button for each pass, so a row's arrange never leaks into
            // another pass.
            Hosted host(design);
            gxButtons_H &b = *host.button;
            // Created before arrange so any message raised there is captured too. It is cleared
            // afterwards, so only act's messages are judged.
            testsupport::MessageCatcher messages;
            if (c.arrange)
                c.arrange(b);
            messages.messages.clear();
            // Attached after arrange, so only act's notifications are recorded.
            QSignalSpy spy(&b, &gxButtons_H::propertyChanged);
            c.act(b);
            if (c.check)
                c.check(b);
            QStringList keys;
            // Argument 0 of each propertyChanged emission is the key name.
            for (const auto &args : spy)
                keys << args.at(0).toString();
            EXPECT_EQ(keys, c.keys);
            // A message is expected only in design mode. The same row must produce none at run
            // time, so setting designMessage also asserts silence in the run pass.
            if (design && !c.designMessage.isEmpty()) {
                ASSERT_EQ(messages.messages.size(), 1);
                EXPECT_EQ(messages.messages[0].text, c.designMessage);
                EXPECT_EQ(messages.messages[0].title, c.messageTitle.isEmpty() ? appTitle : c.messageTitle);
                EXPECT_EQ(messages.messages[0].icon, MessageBox::Icon::Information);
            } else {
                // On failure, prints every captured text joined by '|'.
                EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
            }
        }
    }
}

TEST(GxSetters, AccessKeyFromTheCaption)
{
    // before is assigned first so rows can show when an earlier access key survives the new
    // caption.
    struct Case
    {
        const char *before; // caption set first
        const char *caption;
        const char *key;
    } cases[] = {
        {"", "Save && Exit", ""},     // only a doubled pair: none
        {"", "&Save && Exit", "S"},   // single before, doubled after
        {"", "&a&b", "b"},            // the last single one counts
        {"", "& x", " "},             // a space can be the key
        {"&Q", "Plain", "Q"},         // no ampersand: the key stays
        {"&Q", "a&&b", "Q"},          // a doubled pair alone: the key stays
        {"&Q", "Tail&", ""},          // at the very end: no key
        {"", "&&&x", "x"},
    };
    // The key is the character after the last single ampersand, and a doubled && is literal. For
    // example, "&&&x" reads as a literal & followed by &x, giving x. A caption with no single
    // ampersand keeps the old key, and a trailing single & clears it.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.before << "\" then \"" << c.caption << '"');
        // A standalone button without any container.
        gxButtons_H b;
        b.setCaption(QString::fromUtf8(c.before));
        b.setCaption(QString::fromUtf8(c.caption));
        EXPECT_EQ(b.AccessKeys(), QString::fromUtf8(c.key));
        EXPECT_EQ(b.Caption(), QString::fromUtf8(c.caption));
    }
}

TEST(GxSetters, DelayDrawingPaintsNothingUntilItEnds)
{
    // img is a reference, so later reads see whatever has been painted since. Pixel (30,5) lies
    // inside the 60 x 24 face.
    auto b = gxtest::makeButton(0, {60, 24});
    const QImage &img = Access::redraw(*b);
    // The face colour before any change, used to prove that nothing paints during the delay.
    const gx::Rgb face = px(img, 30, 5);

    // While delayed, three setters change the look but the buffer keeps the old face.
    // DelayDrawing(false) then paints once with the final state.
    b->DelayDrawing(true);
    b->setBackColor(kGreen);
    b->setButtonStyle(4);
    b->setCaption(QStringLiteral("x"));
    EXPECT_EQ(px(img, 30, 5), face);
    EXPECT_TRUE(b->drawingDelayed());
    b->DelayDrawing(false);
    EXPECT_EQ(px(img, 30, 5), kGreen);

    // ForeColor ends the bracket and paints at once.
    b->DelayDrawing(true);
    b->setBackColor(kBlue);
    EXPECT_EQ(px(img, 30, 5), kGreen);
    // ForeColor ends the delay as a side effect, so the pending blue face appears in that same
    // paint.
    b->setForeColor(kRed);
    EXPECT_FALSE(b->drawingDelayed());
    EXPECT_EQ(px(img, 30, 5), kBlue);

    // Refresh ends it too.
    b->DelayDrawing(true);
    b->setBackColor(kRed);
    EXPECT_EQ(px(img, 30, 5), kBlue);
    // Refresh also ends the delay and paints the pending red face.
    b->Refresh();
    EXPECT_EQ(px(img, 30, 5), kRed);
}

TEST(GxSetters, DisabledStyle3GetsSquareCorners)
{
    QWidget container;
    gxButtons_H b(&container);
    b.setGeometry(0, 0, 40, 20);
    // With style 3 enabled, the corner pixels (0,19) and (39,0) are cut out of the mask. Disabling
    // gives a mask that covers them, and enabling again cuts them out once more.
    b.setButtonStyle(3);
    EXPECT_FALSE(b.mask().contains(QPoint(0, 19)));
    b.setEnabled(false);
    EXPECT_TRUE(b.mask().contains(QPoint(0, 19)));
    EXPECT_TRUE(b.mask().contains(QPoint(39, 0)));
    b.setEnabled(true);
    EXPECT_FALSE(b.mask().contains(QPoint(39, 0)));
}

TEST(GxLifeCycle, NewInstance)
{
    QWidget container;
    container.setFont(QFont(QStringLiteral("Arial"), 11));
    gxButtons_H b(&container);
    // InitProperties takes this object name as the caption.
    b.setObjectName(QStringLiteral("gxButtons_H3"));
    // Attached before InitProperties, so the keys record exactly what it sets, in order. The font
    // comes from the container's 11 pt, and GradientColor stays 0.
    QSignalSpy spy(&b, &gxButtons_H::propertyChanged);
    b.InitProperties();
    EXPECT_EQ(b.Caption(), QStringLiteral("gxButtons_H3"));
    EXPECT_EQ(b.font().pointSize(), 11);
    EXPECT_EQ(b.BackColor(), gx::ButtonFace);
    EXPECT_EQ(b.GradientColor(), 0u); // black until set
    EXPECT_EQ(b.HoverBackColor(), gx::ButtonFace);
    EXPECT_EQ(b.HoverForeColor(), gx::ButtonText);
    EXPECT_EQ(b.CaptionAlign(), 2);
    EXPECT_TRUE(b.ShowFocusRect());
    QStringList keys;
    for (const auto &args : spy)
        keys << args.at(0).toString();
    EXPECT_EQ(keys, (QStringList{"Caption", "CapAlign", "Focus", "cFHover", "cBHover", "Font"}));
}

TEST(GxLifeCycle, AmbientChanges)
{
    // One catcher spans both passes, so any message raised goes to it; its contents are not
    // checked.
    testsupport::MessageCatcher messages;
    for (bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "run mode");
        QWidget container;
        container.setProperty("UserMode", !design);
        gxButtons_H b(&container);
        b.setGeometry(0, 0, 60, 24);

        // The container's dynamic property is read when AmbientChanged is called. The lowercase
        // name shows that the match ignores case.
        container.setProperty("BackColor", QVariant::fromValue(quint32(0x123456)));
        b.AmbientChanged(QStringLiteral("backcolor")); // names compare without case
        EXPECT_EQ(Access::containerBackColor(b), 0x123456u);

        // DisplayAsDefault is read from the button's own dynamic property, not from the container.
        b.setProperty("DisplayAsDefault", true);
        b.AmbientChanged(QStringLiteral("DisplayAsDefault"));
        EXPECT_TRUE(b.stateFlags() & gx::ShowDefault);

        // Without ShowFocusRect only a designer shows the default frame.
        b.setShowFocusRect(false);
        // Sent again so that ShowDefault is recomputed under the new ShowFocusRect.
        b.AmbientChanged(QStringLiteral("DisplayAsDefault"));
        EXPECT_EQ(bool(b.stateFlags() & gx::ShowDefault), design);

        b.setProperty("DisplayAsDefault", false);
        b.AmbientChanged(QStringLiteral("DisplayAsDefault"));
        EXPECT_FALSE(b.stateFlags() & gx::ShowDefault);

        // An unknown ambient name must be accepted without effect or failure.
        b.AmbientChanged(QStringLiteral("SomethingElse"));
    }
}

TEST(GxLifeCycle, ShownInADesignerAsTheDefaultButton)
{
    for (bool design : {false, true}) {
        SCOPED_TRACE(design ? "design mode" : "run mode");
        QWidget container;
        container.setProperty("UserMode", !design);
        gxButtons_H b(&container);
        b.setGeometry(0, 0, 60, 24);
        // Only the property is set, with no AmbientChanged call. Showing the container sets
        // ShowDefault in design mode but not at run time.
        b.setProperty("DisplayAsDefault", true);
        container.show();
        EXPECT_EQ(bool(b.stateFlags() & gx::ShowDefault), design);
    }
}

// Assigning the value a property already has still notifies its key but
// paints nothing; a new value paints at once. The button is put into the
// hover look without a redraw, so any paint shows in the buffer.
TEST(GxSetters, UnchangedValuesNotifyWithoutRedrawing)
{
    struct Case
    {
        const char *name;
        std::function<void(gxButtons_H &)> act;
        QStringList keys;
    } cases[] = {
        {"ButtonStyle", [](gxButtons_H &b) { b.setButtonStyle(2); }, {"BackStyle"}},
        {"Mode", [](gxButtons_H &b) { b.setMode(0); }, {"Mode"}},
        {"Caption", [](gxButtons_H &b) { b.setCaption(QStringLiteral("Caption")); }, {"Caption"}},
        {"CaptionAlign", [](gxButtons_H &b) { b.setCaptionAlign(2); }, {"CapAlign"}},
        {"CaptionStyle", [](gxButtons_H &b) { b.setCaptionStyle(0); }, {"CapStyle"}},
        {"ButtonShape", [](gxButtons_H &b) { b.setButtonShape(0); }, {"Shape"}},
        {"PictureAlign", [](gxButtons_H &b) { b.setPictureAlign(0); }, {"ImgAlign"}},
        {"ShowFocusRect", [](gxButtons_H &b) { b.setShowFocusRect(true); }, {"Focus"}},
        {"Value", [](gxButtons_H &b) { b.setValue(false); }, {"Value"}},
        {"BackColor", [](gxButtons_H &b) { b.setBackColor(gx::ButtonFace); }, {"cBack"}},
        {"GradientColor", [](gxButtons_H &b) { b.setGradientColor(0); }, {"cGradient"}},
        {"GradientMode", [](gxButtons_H &b) { b.setGradientMode(0); }, {"Gradient"}},
        {"FontStyle", [](gxButtons_H &b) { b.setFontStyle(0); }, {"Font"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h(false);
        gxButtons_H &b = *h.button;
        // Style 2 and Refresh give the normal look, and copy() detaches it from the live buffer.
        // Hot is then set without a redraw, so any later paint draws the hover look and differs
        // from normal.
        b.setButtonStyle(2);
        b.Refresh();
        const QImage normal = Access::redraw(b).copy();
        Access::setFlags(b, gx::Hot);
        QSignalSpy spy(&b, &gxButtons_H::propertyChanged);
        c.act(b);
        QStringList keys;
        for (const QList<QVariant> &args : spy)
            keys << args.at(0).toString();
        EXPECT_EQ(keys, c.keys);
        // Equal buffers prove that repeating the value painted nothing, even though its key was
        // notified. ButtonStyle's key is BackStyle.
        EXPECT_EQ(Access::renderer(b).buffer(), normal) << "nothing painted";
    }

    Hosted h(false);
    gxButtons_H &b = *h.button;
    b.setButtonStyle(2);
    b.Refresh();
    const QImage normal = Access::redraw(b).copy();
    Access::setFlags(b, gx::Hot);
    // A different caption repaints at once in the hover look, so the buffer now differs from
    // normal.
    b.setCaption(QStringLiteral("Other"));
    EXPECT_NE(Access::renderer(b).buffer(), normal) << "a new value paints at once";
}

// The properties through Qt's meta-object system: enumerated ones carry
// their stored numbers, writes go through the setters.
TEST(GxSetters, QtPropertiesKeepNumbersAndNotifications)
{
    // The enum keys carry the same numbers the int setters take; Glossy written as an enum reads
    // back as ButtonStyle 7.
    EXPECT_EQ(QMetaEnum::fromType<gxButtons_H::Style>().keyToValue("SoftRounded"), 2);
    EXPECT_EQ(QMetaEnum::fromType<gxButtons_H::Shape>().keyToValue("PictureOutlineRim"), 8);
    EXPECT_EQ(QMetaEnum::fromType<gxButtons_H::ButtonMode>().keyToValue("OptionButton"), 2);

    Hosted h(false);
    gxButtons_H &b = *h.button;
    QSignalSpy spy(&b, &gxButtons_H::propertyChanged);
    EXPECT_TRUE(b.setProperty("ButtonStyle", QVariant::fromValue(gxButtons_H::Glossy)));
    EXPECT_EQ(b.ButtonStyle(), 7);
    EXPECT_TRUE(b.setProperty("CaptionAlign", 0));
    EXPECT_EQ(b.CaptionAlign(), 0);
    EXPECT_TRUE(b.setProperty("Caption", QStringLiteral("&Go")));
    EXPECT_EQ(b.AccessKeys(), QStringLiteral("G"));
    EXPECT_TRUE(b.setProperty("Mode", 1));
    EXPECT_TRUE(b.setProperty("Value", true));
    EXPECT_TRUE(b.Value());
    // setProperty reports success because the write reaches the setter, which then ignores 8 and
    // adds no BackStyle key.
    EXPECT_TRUE(b.setProperty("ButtonStyle", 8)) << "written, and ignored by the setter";
    EXPECT_EQ(b.ButtonStyle(), 7);
    QStringList keys;
    for (const QList<QVariant> &args : spy)
        keys << args.at(0).toString();
    // Only the five accepted writes notify, with ButtonStyle listed under its key BackStyle.
    EXPECT_EQ(keys, (QStringList{"BackStyle", "CapAlign", "Caption", "Mode", "Value"}));

    EXPECT_EQ(b.property("ButtonStyle").value<gxButtons_H::Style>(), gxButtons_H::Glossy);
    EXPECT_EQ(b.property("PictureSize").toInt(), 0);
    EXPECT_EQ(b.property("BackColor").toUInt(), gx::ButtonFace);
    // Value is the user property of the meta-object.
    EXPECT_EQ(QString::fromLatin1(b.metaObject()->userProperty().name()), QStringLiteral("Value"));
}
