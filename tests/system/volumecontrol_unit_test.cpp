/*
 * Unit tests for how volumeControl turns raw mixer values into percentages and back, run against a
 * fake mixer instead of a sound server. Each test puts the fake in place through setMixer and
 * resets the cached volumeCtrl, so a control or maximum found by one test cannot leak into the
 * next. getVolume looks up the speakers line, then its volume control, then reads the value, and
 * caches the control it finds. setVolume and the button clicks write through that cached control.
 */
#include "system/volumecontrol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A mixer whose line, control and value the test sets directly.
class FakeMixer : public MixerDevice
{
public:
    bool hasLine = true;
    bool hasControl = true;
    bool readOk = true;
    bool writeOk = true;
    quint32 maximum = 65535;
    quint32 value = 0;
    // Every write to control 3 is recorded, even one refused by writeOk, so a test can tell "not
    // attempted" from "attempted and failed".
    std::vector<quint32> writes;

    bool lineByComponentType(quint32 componentType, MixerLine &line) override
    {
        // Only the speakers line is found, and it gets id 7, which controlByType then requires.
        if (!hasLine || componentType != ComponentSpeakers)
            return false;
        line.lineId = 7;
        line.componentType = componentType;
        return true;
    }
    bool controlByType(const MixerLine &line, quint32 controlType, MixerControl &control) override
    {
        if (!hasControl || line.lineId != 7 || controlType != ControlVolume)
            return false;
        // Id 3 is the only id readValue and writeValue accept; any other cached control id makes
        // both fail without recording anything.
        control.controlId = 3;
        control.controlType = controlType;
        control.maximum = maximum;
        return true;
    }
    bool readValue(const MixerControl &control, quint32 &v) override
    {
        if (!readOk || control.controlId != 3)
            return false;
        v = value;
        return true;
    }
    bool writeValue(const MixerControl &control, quint32 v) override
    {
        if (control.controlId != 3)
            return false;
        writes.push_back(v);
        if (writeOk)
            value = v;
        return writeOk;
    }
};

class VolumeArithmetic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resetting the cache matters because the tests below check which maximum getVolume left
        // in volumeCtrl.
        volumeControl::volumeCtrl = {};
        volumeControl::setMixer(&mixer);
    }
    void TearDown() override { volumeControl::setMixer(nullptr); }
    FakeMixer mixer;
};

TEST_F(VolumeArithmetic, ReadRoundsHalfToEven)
{
    struct Case { quint32 max; quint32 value; int percent; };
    const Case cases[] = {
        {65535, 32768, 50},
        {65535, 65535, 100},
        {65535, 0, 0},
        {65536, 24248, 37},  // what the sound server reports for 37 %
        {65536, 8192, 12},   // 12.5: ties go to even
        {65536, 40960, 62},  // 62.5
        {200, 1, 0},         // 0.5
        {200, 3, 2},         // 1.5
        {200, 5, 2},         // 2.5
        {200, 7, 4},         // 3.5
        {0, 0, 0},
        {0, 1234, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " value " << c.value);
        mixer.maximum = c.max;
        mixer.value = c.value;
        EXPECT_EQ(volumeControl::getVolume(), c.percent);
        // A successful read stores the control it looked up, so the cached maximum follows the
        // fake's.
        EXPECT_EQ(volumeControl::volumeCtrl.maximum, c.max);
    }
}

TEST_F(VolumeArithmetic, WriteRoundsHalfToEvenAndClampsToTheRange)
{
    struct Case { quint32 max; int percent; quint32 raw; };
    const Case cases[] = {
        {65536, 45, 29491},   // 29491.2
        {65536, 8, 5243},     // 5242.88
        {65535, 50, 32768},   // 32767.5: ties go to even
        {3, 50, 2},           // 1.5
        {5, 50, 2},           // 2.5
        {65536, 100, 65536},
        {65536, 105, 65536},  // "+" at 100
        {65536, -5, 0},
        {0, 50, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.max << " percent " << c.percent);
        mixer.writes.clear();
        // setVolume writes through the cached control without a lookup, so each case fills in id 3
        // and the maximum itself; for example, 45 % of 65536 is 29491.2 and is written as 29491.
        volumeControl::volumeCtrl = {};
        volumeControl::volumeCtrl.controlId = 3;
        volumeControl::volumeCtrl.maximum = c.max;
        volumeControl::setVolume(c.percent);
        ASSERT_EQ(mixer.writes.size(), 1u);
        EXPECT_EQ(mixer.writes[0], c.raw);
    }
}

TEST_F(VolumeArithmetic, ButtonsStepByFiveAndStopLowering)
{
    struct Case { int start; int index; int expected; bool writes; };
    const Case cases[] = {
        {50, 0, 45, true},
        {50, 1, 55, true},
        {3, 0, 3, false},  // "-" does nothing at 4 or below
        {4, 0, 4, false},
        {5, 0, 0, true},
        {3, 1, 8, true},
        {0, 1, 5, true},
        {100, 1, 100, true},  // 105 % clamps to the maximum
        {97, 1, 100, true},
    };
    mixer.maximum = 65536;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " index " << c.index);
        // The start percentage becomes the raw value it reads back as: 50 % of 65536 gives 32768.
        mixer.value = quint32(std::nearbyint(c.start / 100.0 * mixer.maximum));
        mixer.writes.clear();
        volumeControl::volumeButtonClick(c.index);
        EXPECT_EQ(!mixer.writes.empty(), c.writes);
        EXPECT_EQ(volumeControl::getVolume(), c.expected);
    }
}

TEST_F(VolumeArithmetic, MissingMixerPartsReadAsZeroAndKeepTheLastControl)
{
    mixer.maximum = 1000;
    mixer.value = 500;
    ASSERT_EQ(volumeControl::getVolume(), 50);

    // Each missing part reads 0; the control found last time stays.
    for (bool *part : {&mixer.hasLine, &mixer.hasControl}) {
        *part = false;
        EXPECT_EQ(volumeControl::getVolume(), 0);
        // A failed lookup reads 0 but does not overwrite the control found earlier.
        EXPECT_EQ(volumeControl::volumeCtrl.maximum, 1000u);
        *part = true;
    }
    mixer.readOk = false;
    EXPECT_EQ(volumeControl::getVolume(), 0);

    // "-" then does nothing; "+" asks for 5 % of the last known maximum.
    mixer.hasLine = false;
    mixer.writes.clear();
    volumeControl::volumeButtonClick(0);
    EXPECT_TRUE(mixer.writes.empty());
    volumeControl::volumeButtonClick(1);
    ASSERT_EQ(mixer.writes.size(), 1u);
    // "+" from a reading of 0 asks for 5 %, and 5 % of the kept maximum of 1000 is 50.
    EXPECT_EQ(mixer.writes[0], 50u);
}

TEST_F(VolumeArithmetic, NoLookupEverMeansZeroAndNothingToRaise)
{
    mixer.hasLine = false;
    EXPECT_EQ(volumeControl::getVolume(), 0);
    // No lookup has succeeded yet, so the cached control is still the reset one.
    volumeControl::volumeButtonClick(1);
    // 5 % of a maximum of 0 is 0; the write is refused by the control id.
    EXPECT_TRUE(mixer.writes.empty());
}

} // namespace
