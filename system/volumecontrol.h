#pragma once

#include "platform/mixerdevice.h"

#include <QtGlobal>

// Master volume of the speakers line through the system mixer.
namespace volumeControl {

// The master volume control found by the last successful lookup; it keeps
// its content when a later lookup fails.
extern MixerControl volumeCtrl;

// Finds the control of type controlType on the line of type componentType
// and copies it into control. control is left alone on failure.
bool getVolumeControl(quint32 componentType, MixerControl &control, quint32 controlType);
// The control's single channel; 0 when it cannot be read.
quint32 getControlValue(const MixerControl &control);
bool setControlValue(quint32 value, const MixerControl &control);

// Percent of volumeCtrl's maximum as the last getVolume left it, clamped
// to the control's range.
void setVolume(int percent);
// Master volume in percent, rounded half to even; 0 without a control.
qint16 getVolume();

// The "-" (index 0) and "+" (index 1) buttons: five points down or up;
// "-" does nothing at 4 or below.
void volumeButtonClick(int index);

// Replaces the system mixer (tests); nullptr restores it.
void setMixer(MixerDevice *mixer);

} // namespace volumeControl
