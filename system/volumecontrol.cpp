#include "system/volumecontrol.h"

#include "platform/alsamixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace volumeControl {

MixerControl volumeCtrl;

namespace {

MixerDevice *s_mixer = nullptr;

MixerDevice *mixer()
{
    return s_mixer ? s_mixer : AlsaMixer::instance();
}

// Round to nearest with halves to even (the default rounding mode).
double roundHalfEven(double v)
{
    return std::nearbyint(v);
}

} // namespace

void setMixer(MixerDevice *m)
{
    s_mixer = m;
}

bool getVolumeControl(quint32 componentType, MixerControl &control, quint32 controlType)
{
    MixerDevice *dev = mixer();
    MixerLine line;
    if (!dev->lineByComponentType(componentType, line))
        return false;
    MixerControl found;
    if (!dev->controlByType(line, controlType, found))
        return false;
    control = found;
    return true;
}

quint32 getControlValue(const MixerControl &control)
{
    quint32 value = 0;
    if (!mixer()->readValue(control, value))
        return 0;
    return value;
}

bool setControlValue(quint32 value, const MixerControl &control)
{
    return mixer()->writeValue(control, value);
}

qint16 getVolume()
{
    const bool found = getVolumeControl(MixerDevice::ComponentSpeakers, volumeCtrl, MixerDevice::ControlVolume);
    const quint32 current = found ? getControlValue(volumeCtrl) : 0;
    if (volumeCtrl.maximum == 0)
        return 0;
    const double percent = roundHalfEven(double(current) / double(volumeCtrl.maximum) * 100.0);
    return qint16(std::clamp(percent, double(std::numeric_limits<qint16>::min()),
                             double(std::numeric_limits<qint16>::max())));
}

void setVolume(int percent)
{
    const double max = volumeCtrl.maximum;
    // "+" at 100 asks for 105 %; the mixer's range is the limit.
    const double raw = std::clamp(roundHalfEven(double(percent) / 100.0 * max), 0.0, max);
    setControlValue(quint32(raw), volumeCtrl);
}

void volumeButtonClick(int index)
{
    const int vol = getVolume();
    if (vol > 4 || index == 1)
        setVolume(vol + 10 * index - 5);
}

} // namespace volumeControl
