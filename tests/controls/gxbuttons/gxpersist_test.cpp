// The property bag, saving and loading a button through it, and the main
// window's design table.
#include "controls/gxbuttons/gxdesigntable.h"
#include "controls/gxbuttons/gxpropertybag.h"
#include "gxtestaccess.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using Access = gxButtonsTestAccess;

namespace {

// Wrapper so expectations read as key lists. The tests rely on names() returning keys in the order
// they were first written, minus any that were left out or removed.
QStringList keysOf(const GxPropertyBag &bag)
{
    return bag.names();
}

// A 12x8 white image with an 8x4 block of the given colour at x 2-9, y 2-5, tagged as a bitmap.
// Different colours give pictures that compare unequal, so a round trip that loses pixels is
// caught.
GxPicture bitmap(QRgb colour)
{
    QImage img(12, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 10; ++x)
            img.setPixel(x, y, colour);
    return GxPicture(img, GxPicture::Type::Bitmap);
}

// A 16x16 fully transparent image with an opaque red diagonal, tagged as an icon. It carries an
// alpha channel, so saving must keep more than plain RGB.
GxPicture icon()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int i = 0; i < 16; ++i)
        img.setPixel(i, i, qRgba(200, 0, 0, 255));
    return GxPicture(img, GxPicture::Type::Icon);
}

// Writes the button's current state into a fresh bag. Comparing two bags from this helper checks
// that every key and value written by one button is reproduced by another.
GxPropertyBag saved(const gxButtons_H &b)
{
    GxPropertyBag bag;
    b.WriteProperties(bag);
    return bag;
}

} // namespace

TEST(GxPropertyBag, NamesWithoutCaseDefaultsLeftOutAndOrderKept)
{
    GxPropertyBag bag;
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Go"), QString());
    bag.WriteProperty(QStringLiteral("CapAlign"), 2, 2);            // equal to its default: left out
    bag.WriteProperty(QStringLiteral("cBack"), QVariant::fromValue(quint32(0x8000000F)));
    bag.WriteProperty(QStringLiteral("LockHover"), qint64(0), 0);   // numbers compare by value
    bag.WriteProperty(QStringLiteral("Mode"), 0);                   // no default: always written
    // The expected list is the order of the writes with CapAlign and LockHover dropped, because
    // each was written with a value equal to its default.
    EXPECT_EQ(keysOf(bag), (QStringList{"Caption", "cBack", "Mode"}));
    // Lookup ignores case: "CAPTION" finds the value stored under "Caption".
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("CAPTION")).toString(), QStringLiteral("Go"));
    // CapAlign was never stored, so the read falls back to the default passed here, 7.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("capalign"), 7).toInt(), 7);

    // Writing the default again removes an earlier value.
    bag.WriteProperty(QStringLiteral("caption"), QString(), QString());
    // The write used lower-case "caption", yet it removed the "Caption" entry, so removal matches
    // names without case too.
    EXPECT_FALSE(bag.contains(QStringLiteral("Caption")));

    // The text keeps the written order, and reads back the same values.
    GxPropertyBag text;
    // Zeta is written before Alpha, so the order check below fails if the JSON text is sorted by
    // key instead of kept in write order.
    text.WriteProperty(QStringLiteral("Zeta"), true);
    // Quotes and a backslash exercise JSON escaping on the way out and unescaping on the way back.
    text.WriteProperty(QStringLiteral("Alpha"), QStringLiteral("\"quoted\" \\ text"));
    text.WriteProperty(QStringLiteral("Colour"), QVariant::fromValue(quint32(0x80000012)));
    const QByteArray json = text.toJson();
    EXPECT_LT(json.indexOf("Zeta"), json.indexOf("Alpha"));
    // Equality of the reparsed bag covers the bool, the escaped string and the unsigned colour
    // value together.
    EXPECT_EQ(GxPropertyBag::fromJson(json), text);
}

// Fonts are stored as objects with family, size and weight fields, and pictures as objects with a
// type and encoded image data.
TEST(GxPropertyBag, PicturesAndFontsInText)
{
    GxPropertyBag bag;
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setWeight(QFont::Bold);
    f.setItalic(true);
    f.setStrikeOut(true);
    bag.WriteProperty(QStringLiteral("Font"), f);
    bag.WriteProperty(QStringLiteral("Image"), QVariant::fromValue(bitmap(qRgb(0, 0, 255))));
    bag.WriteProperty(QStringLiteral("mIcon"), QVariant::fromValue(icon()));
    const QJsonObject o = QJsonDocument::fromJson(bag.toJson()).object();
    EXPECT_EQ(o.value("Font").toObject().value("family").toString(), QStringLiteral("Arial"));
    EXPECT_EQ(o.value("Font").toObject().value("size").toDouble(), 9.75);
    // The stored weight is 700 for the Bold weight set above, and the size keeps its fraction
    // (9.75) instead of rounding to whole points.
    EXPECT_EQ(o.value("Font").toObject().value("weight").toInt(), 700);
    EXPECT_EQ(o.value("Image").toObject().value("type").toString(), QStringLiteral("bitmap"));
    EXPECT_EQ(o.value("mIcon").toObject().value("type").toString(), QStringLiteral("icon"));
    // Only the leading characters of the encoded image text are checked, not its full content.
    EXPECT_TRUE(o.value("Image").toObject().value("png").toString().startsWith(QStringLiteral("iVBOR")));
    // A round trip through text must restore the font and both picture types exactly.
    EXPECT_EQ(GxPropertyBag::fromJson(bag.toJson()), bag);
}

TEST(GxPropertyBag, PictureReferencesOnlyToCompiledInResources)
{
    // Each entry fails in a different way: a file outside the resources, a relative file, data
    // that does not decode as an image, an unknown type, and a resource path that does not exist.
    // Every one must be dropped rather than kept as an empty picture.
    const GxPropertyBag bag = GxPropertyBag::fromJson(R"({
        "Outside": {"type": "bitmap", "file": "/etc/hostname"},
        "Relative": {"type": "bitmap", "file": "picture.bmp"},
        "Broken": {"type": "bitmap", "png": "bm90IGEgcGljdHVyZQ=="},
        "Unknown": {"type": "sound", "png": ""},
        "Missing": {"type": "bitmap", "file": ":/no/such/picture.bmp"}
    })");
    // The names of any entries that survived are streamed into the failure message, so it shows
    // which case was let through.
    EXPECT_EQ(bag.size(), 0) << bag.names().join(QLatin1Char(',')).toStdString();

    QString error;
    // Malformed JSON reports its problem through the error pointer. The returned bag is ignored
    // here.
    GxPropertyBag::fromJson("{ not json", &error);
    EXPECT_FALSE(error.isEmpty());
}

TEST(GxPersistence, NewInstanceSavedAtOnce)
{
    QWidget container;
    gxButtons_H b(&container);
    b.setObjectName(QStringLiteral("gxButtons_H1"));
    // InitProperties gives a newly placed instance its starting values. Saving straight after
    // writes only those that differ from their load defaults, plus Font.
    b.InitProperties();
    const GxPropertyBag bag = saved(b);
    // Caption is the display name; Font has no default and is always saved.
    EXPECT_EQ(keysOf(bag), (QStringList{"Caption", "Font", "cGradient", "Mode", "Value", "cBack"}));
    // cGradient is written even as 0, because the load default of GradientColor is ButtonFace, not
    // 0.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("cGradient")).toLongLong(), 0);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Mode")).toInt(), 0);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Value")).toBool(), false);
    // cBack is written because a load with no cBack takes the container's background, not
    // ButtonFace.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("cBack")).toLongLong(), qint64(gx::ButtonFace));
    // Caption alignment and the focus rectangle start at their defaults (centred, shown), so
    // neither key appears.
    EXPECT_FALSE(bag.contains(QStringLiteral("CapAlign")));
    EXPECT_FALSE(bag.contains(QStringLiteral("Focus")));
}

TEST(GxPersistence, MissingKeysLoadTheirDefaults)
{
    QWidget container;
    // A container background of 10,20,30 lets the BackColor default be told apart from ButtonFace.
    QPalette pal = container.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    container.setPalette(pal);
    gxButtons_H b(&container);
    b.setGeometry(0, 0, 60, 24);
    // Everything away from its load default first.
    b.setCaption(QStringLiteral("&Old"));
    b.setButtonStyle(4);
    b.setMode(1);
    b.setValue(true);
    b.setCaptionAlign(1);
    b.setHoverColorLocks(3);
    b.setMousePointer(2);

    // An empty bag makes every read fall back to its default, so each property below shows its
    // load default.
    b.ReadProperties(GxPropertyBag());
    EXPECT_EQ(b.Caption(), QString());
    EXPECT_EQ(b.CaptionAlign(), 2);
    EXPECT_EQ(b.ButtonStyle(), 0);
    EXPECT_EQ(b.ButtonShape(), 0);
    EXPECT_EQ(b.GradientMode(), 0);
    EXPECT_EQ(b.GradientColor(), gx::ButtonFace);
    EXPECT_EQ(b.ForeColor(), gx::ButtonText);
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_EQ(b.Mode(), 0);
    EXPECT_FALSE(b.Value());
    EXPECT_EQ(b.CustomClick(), 0);
    EXPECT_TRUE(b.Picture().isEmpty());
    EXPECT_EQ(b.PictureSize(), 0);
    EXPECT_EQ(b.PictureAlign(), 0);
    EXPECT_EQ(b.HoverForeColor(), gx::ButtonText);
    EXPECT_TRUE(b.Enabled());
    EXPECT_EQ(b.BackColor(), gx::rgb(10, 20, 30)); // the container's background
    // With no cBHover key the hover background follows BackColor.
    EXPECT_EQ(b.HoverBackColor(), b.BackColor());
    EXPECT_EQ(b.HoverColorLocks(), 0);
    EXPECT_EQ(b.CaptionStyle(), 0);
    EXPECT_EQ(b.MousePointer(), 0);
    EXPECT_EQ(b.AccessKeys(), QStringLiteral("O")); // an empty caption keeps it
    // Loading leaves drawing undelayed and resizes the renderer's buffer to the widget geometry,
    // 60x24.
    EXPECT_FALSE(b.drawingDelayed());
    EXPECT_EQ(Access::renderer(b).buffer().size(), QSize(60, 24));
}

TEST(GxPersistence, CaptionAlignmentSavedOnlyWhenNotCentred)
{
    QWidget container;
    gxButtons_H b(&container);
    // A fresh button is centred (CaptionAlign 2), so nothing is written.
    EXPECT_FALSE(saved(b).contains(QStringLiteral("CapAlign")));
    b.setCaptionAlign(0);
    const GxPropertyBag bag = saved(b);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("CapAlign")).toInt(), 0);
    gxButtons_H loaded(&container);
    // The bag goes through JSON text, so the value 0 is checked after serialisation and not only
    // in memory.
    loaded.ReadProperties(GxPropertyBag::fromJson(bag.toJson()));
    EXPECT_EQ(loaded.CaptionAlign(), 0);
}

TEST(GxPersistence, SaveThenLoadRoundTripsEveryProperty)
{
    // dir.file builds the path of the file written and read back below.
    testsupport::WorkDir dir;
    QWidget container;
    gxButtons_H b(&container);
    b.setGeometry(0, 0, 90, 40);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(11.25);
    f.setWeight(QFont::Bold);
    f.setItalic(true);
    f.setUnderline(true);
    f.setStrikeOut(true);
    b.setFont(f);
    // The "&v" makes v the access key, and "||" is the caption's line break.
    b.setCaption(QStringLiteral("Sa&ve || now"));
    b.setButtonStyle(7);
    b.setMode(1);
    b.setValue(true);
    b.setCaptionStyle(1);
    b.setCustomClick(5);
    b.setPicture(bitmap(qRgb(0, 128, 0)));
    b.setPictureSize(2);
    b.setPictureAlign(3);
    b.setCaptionAlign(1);
    b.setShowFocusRect(false);
    b.setForeColor(0x112233);
    b.setBackColor(0x445566);
    b.setGradientColor(0x778899);
    b.setGradientMode(3);
    b.setHoverForeColor(0x0A0B0C);
    b.setHoverBackColor(0x0D0E0F);
    b.setHoverColorLocks(3);
    b.setMouseIcon(icon());
    b.setMousePointer(99);
    b.setEnabled(false);
    const GxPropertyBag first = saved(b);
    // Every property was moved away from its default above, so each of these 22 keys must be
    // present.
    for (const char *key : {"Caption", "CapAlign", "BackStyle", "Font", "cFore", "cFHover", "cBHover", "Focus",
                            "LockHover", "cGradient", "Gradient", "CapStyle", "Mode", "Value", "CustomClick",
                            "ImgAlign", "Image", "ImgSize", "Enabled", "cBack", "mPointer", "mIcon"})
        EXPECT_TRUE(first.contains(QLatin1String(key))) << key;
    ASSERT_TRUE(first.save(dir.file(QStringLiteral("button.json"))));

    bool ok = false;
    // No error text is requested. The ok flag alone reports whether the file was read.
    const GxPropertyBag read = GxPropertyBag::load(dir.file(QStringLiteral("button.json")), nullptr, &ok);
    ASSERT_TRUE(ok);
    gxButtons_H c(&container);
    c.setGeometry(0, 0, 90, 40);
    c.ReadProperties(read);
    // Saving the loaded button gives the same bag, so every key survived the file and the load.
    EXPECT_EQ(saved(c), first);
    EXPECT_EQ(c.Caption(), b.Caption());
    // The access key keeps the letter's case as written after the ampersand.
    EXPECT_EQ(c.AccessKeys(), QStringLiteral("v"));
    EXPECT_EQ(c.font(), b.font());
    EXPECT_EQ(c.Picture(), b.Picture());
    EXPECT_EQ(c.MouseIcon(), b.MouseIcon());
    EXPECT_EQ(c.MousePointer(), 99);
    EXPECT_FALSE(c.Enabled());
    EXPECT_EQ(c.PictureSize(), 2);
    EXPECT_EQ(c.HoverColorLocks(), 3);
    EXPECT_EQ(c.HoverBackColor(), 0x0D0E0Fu);
    EXPECT_TRUE(c.Value());
}

TEST(GxPersistence, LoadStoresWithoutRangeChecksAndNamesWithoutCase)
{
    QWidget container;
    gxButtons_H b(&container);
    b.setGeometry(0, 0, 60, 24);
    // What the buffer holds before the load: a style-0 face.
    const QImage before = Access::redraw(b).copy();
    // Keys use mixed case, and the values are out of range (style 9, value -1). The load must
    // store them as given.
    const GxPropertyBag bag = GxPropertyBag::fromJson(R"({
        "backstyle": 9, "SHAPE": 0, "mode": 0, "value": -1, "caption": "&Go", "CapStyle": 2
    })");
    b.ReadProperties(bag);
    EXPECT_EQ(b.ButtonStyle(), 9);
    EXPECT_TRUE(b.Value()); // -1 is True, even on a command button when loaded
    EXPECT_EQ(b.Caption(), QStringLiteral("&Go"));
    EXPECT_EQ(b.AccessKeys(), QStringLiteral("G"));
    EXPECT_EQ(b.CaptionStyle(), 2);
    // A style outside 0-7 draws nothing: neither the load's paint nor a
    // redraw touches the buffer.
    EXPECT_EQ(Access::redraw(b), before);
}

TEST(GxDesignTable, MainWindowButtonsFromTheirDesignValues)
{
    // The same resource path the main window loads it from.
    QString error;
    // The error string stays empty on success, and the assertion prints it on failure.
    const GxDesignTable table = GxDesignTable::load(QStringLiteral(":/design/mainwindow.buttons.json"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // The values each named button in the table is expected to load with. Properties the same for
    // all buttons are checked directly in the loop.
    struct Instance
    {
        QString name;
        QString caption;
        int captionStyle;
        int customClick;
        QString family;
        double points;
        OleColor gradientColor;
        GxPicture::Type picture;
    };
    QList<Instance> instances;
    // Seven H1 buttons share an empty caption, caption style 2, custom click 1, Arial 9.75,
    // gradient colour 0 and no picture.
    for (int i = 0; i < 7; ++i)
        instances.append({QStringLiteral("gxButtons_H1_%1").arg(i), {}, 2, 1, "Arial", 9.75, 0, GxPicture::Type::None});
    instances.append({"gxButtons_H2_0", "-", 2, 1, "Arial", 36, 0, GxPicture::Type::None});
    instances.append({"gxButtons_H2_1", "+", 2, 1, "Arial", 36, 0, GxPicture::Type::None});
    // The three H7 buttons carry bitmap pictures with a ButtonFace gradient colour, and they
    // expect picture size 3.
    for (int i = 0; i < 3; ++i)
        instances.append({QStringLiteral("gxButtons_H7_%1").arg(i), {}, 0, 0, "MS Sans Serif", 8.25, gx::ButtonFace,
                          GxPicture::Type::Bitmap});
    instances.append({"gxButtons_H8", "<", 0, 0, "MS Sans Serif", 8.25, 0, GxPicture::Type::None});
    // The table holds exactly these 13 entries: 7 + 2 + 3 + 1.
    EXPECT_EQ(table.names().size(), instances.size());

    QWidget form;
    for (const Instance &in : instances) {
        SCOPED_TRACE(in.name.toStdString());
        ASSERT_TRUE(table.contains(in.name));
        // The button is created under form, named and placed from these arguments, with its
        // properties read from the table entry of that name.
        gxButtons_H *b = gxCreateButton(&form, table, in.name, QRect(10, 10, 60, 30));
        EXPECT_EQ(b->objectName(), in.name);
        EXPECT_EQ(b->geometry(), QRect(10, 10, 60, 30));
        EXPECT_EQ(b->Caption(), in.caption);
        EXPECT_EQ(b->ButtonStyle(), 2);
        EXPECT_EQ(b->CaptionStyle(), in.captionStyle);
        EXPECT_EQ(b->CustomClick(), in.customClick);
        EXPECT_EQ(b->font().family(), in.family);
        EXPECT_DOUBLE_EQ(b->font().pointSizeF(), in.points);
        EXPECT_EQ(b->font().weight(), QFont::Normal);
        EXPECT_EQ(b->GradientColor(), in.gradientColor);
        EXPECT_EQ(b->Picture().type(), in.picture);
        // Picture size 3 is expected only where a bitmap picture is present. Otherwise it is 0.
        EXPECT_EQ(b->PictureSize(), in.picture == GxPicture::Type::None ? 0 : 3);
        EXPECT_EQ(b->Mode(), 0);
        EXPECT_FALSE(b->Value());
        EXPECT_EQ(b->ButtonShape(), 0);
        EXPECT_EQ(b->CaptionAlign(), 2);
        EXPECT_EQ(b->GradientMode(), 0);
        EXPECT_EQ(b->BackColor(), gx::ButtonFace);
        EXPECT_EQ(b->ForeColor(), gx::ButtonText);
        EXPECT_EQ(b->HoverForeColor(), gx::ButtonText);
        EXPECT_EQ(b->HoverBackColor(), b->BackColor());
        EXPECT_EQ(b->HoverColorLocks(), 0);
        EXPECT_TRUE(b->ShowFocusRect());
        EXPECT_TRUE(b->Enabled());
        EXPECT_EQ(b->MousePointer(), 0);
        EXPECT_EQ(b->PictureAlign(), 0);
        // The table is what the button saves again.
        EXPECT_EQ(saved(*b), table.bag(in.name));
    }
}
