// A picture-shaped button under a real X server: the pointer hits the
// button only where its picture is not background.
#include "controls/gxbuttons/gxbuttons.h"
#include "testsupport.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// White background, a black ring 4..27 with a white hole 12..19 (32 x 32).
QImage ringPicture()
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            if (x < 12 || x >= 20 || y < 12 || y >= 20)
                img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

// Moves the real pointer by running xdotool, then waits, with a limit of 2000, until
// QCursor::pos() reports the target. Returns false if it never does, for example without xdotool
// or an X server.
bool movePointer(QPoint global)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    return testsupport::waitUntil([&] { return QCursor::pos() == global; }, 2000);
}

} // namespace

TEST(GxShapeGui, PointerFallsThroughTheHolesOfAPictureShape)
{
    QWidget container;
    container.setObjectName(QStringLiteral("container"));
    container.setGeometry(100, 100, 200, 200);
    auto *b = new gxButtons_H(&container);
    b->setGeometry(40, 40, 64, 64);
    b->setPicture(GxPicture(ringPicture(), GxPicture::Type::Bitmap));
    // Shape 8 with a bitmap makes the hit area follow the picture. The size check shows the button
    // kept its 64 x 64 geometry.
    b->setButtonShape(8);
    ASSERT_EQ(b->size(), QSize(64, 64));
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));

    struct Spot
    {
        const char *name;
        QPoint inButton; // button pixels (2 per picture pixel)
        bool hitsButton;
    } spots[] = {
        {"on the ring", {12, 12}, true},
        {"on the ring's right side", {50, 30}, true},
        {"in the hole", {32, 32}, false},
        {"in the white margin", {2, 2}, false},
    };
    // For each spot the real pointer moves there, and widgetAt reports who receives it. Button
    // (12,12) is picture pixel (6,6) on the ring, so it hits the button. Button (32,32) is picture
    // pixel (16,16) in the hole, so it falls through to the container.
    for (const Spot &s : spots) {
        SCOPED_TRACE(s.name);
        const QPoint global = b->mapToGlobal(s.inButton);
        ASSERT_TRUE(movePointer(global));
        QWidget *hit = QApplication::widgetAt(QCursor::pos());
        if (s.hitsButton)
            EXPECT_EQ(hit, b);
        else
            EXPECT_EQ(hit, &container);
    }
}
