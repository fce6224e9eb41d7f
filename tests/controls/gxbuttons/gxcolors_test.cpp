#include "controls/gxbuttons/gxcolors.h"

#include <gtest/gtest.h>

using namespace gx;

TEST(GxColors, TranslateColor)
{
    EXPECT_EQ(TranslateColor(0x8000000Fu), 0xC8D0D4u); // button face of the fixed table
    EXPECT_EQ(TranslateColor(0x80000012u), 0x000000u); // button text
    EXPECT_EQ(TranslateColor(0x80000005u), 0xFFFFFFu); // window
    EXPECT_EQ(TranslateColor(0x00123456u), 0x123456u); // plain RGB returns itself
    EXPECT_EQ(TranslateColor(0x800000FFu), 0u);        // unknown index
}

TEST(GxColors, ShiftColorTable)
{
    struct Case
    {
        const char *name;
        Rgb colour;
        int amount;
        bool bp, avoid, invert;
        Rgb expected;
    } cases[] = {
        {"grey +48", 0x808080, 48, false, false, false, 0xB0B0B0},
        {"grey +48 inverted", 0x808080, 48, false, false, true, 0x4F4F4F},
        {"white -32", 0xFFFFFF, -32, false, false, false, 0xDFDFDF},
        {"clamps low", 0x102030, -50, false, false, false, 0x000000},
        {"clamps high", 0xF0E0D0, 50, false, false, false, 0xFFFFFF},
        {"avoid: white retried with -10", 0xFFFFFF, 10, false, true, false, 0xF5F5F5},
        {"avoid: black with 0 retried with 64", 0x000000, 0, false, true, false, 0x404040},
        {"avoid: ordinary colour untouched", 0x808080, 10, false, true, false, 0x8A8A8A},
        // blue proportional: B += amount * B / 192, truncating toward zero
        {"bp -24, blue 192", rgb(100, 100, 192), -24, true, false, false, rgb(76, 76, 168)},
        {"bp -24, blue 96", rgb(100, 100, 96), -24, true, false, false, rgb(76, 76, 84)},
        {"bp -25, blue 100 truncates", rgb(50, 50, 100), -25, true, false, false, rgb(25, 25, 87)},
        {"bp +48 on the classic face", 0xC8D0D4, 48, true, false, false, rgb(255, 255, 250)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShiftColor(c.colour, c.amount, c.bp, c.avoid, c.invert), c.expected);
    }
}

TEST(GxColors, GradientTable)
{
    std::vector<Rgb> t;
    BuildGradientTable(t, 5, rgb(0, 100, 200), rgb(40, 0, 200));
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], rgb(0, 100, 200)); // first band is exactly colour A
    EXPECT_EQ(t[1], rgb(10, 75, 200));
    EXPECT_EQ(t[2], rgb(20, 50, 200));
    EXPECT_EQ(t[4], rgb(40, 0, 200));

    // Running channels are floored, not rounded: 255 -> 0 over 4 bands.
    BuildGradientTable(t, 4, 0xFFFFFF, 0x000000);
    EXPECT_EQ(t[1], rgb(170, 170, 170));
    EXPECT_EQ(t[2], rgb(85, 85, 85));

    // Too small for two bands: the single band has colour A; none is empty.
    BuildGradientTable(t, 1, 0x123456, 0xFFFFFF);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], 0x123456u);
    BuildGradientTable(t, 0, 0x123456, 0xFFFFFF);
    EXPECT_TRUE(t.empty());
}
