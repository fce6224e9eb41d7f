#pragma once

#include <QtGlobal>

// A line of the mixer, found by its component type.
struct MixerLine {
    quint32 lineId = 0;
    quint32 componentType = 0;
};

// One control of a line with its bounds. Bounds are relative to the
// device's own minimum, so minimum is always 0 here.
struct MixerControl {
    quint32 controlId = 0;
    quint32 controlType = 0;
    quint32 minimum = 0;
    quint32 maximum = 0;
};

// The mixer queries the volume module makes: a line by component type,
// a control of that line by type, and one (uniform) channel's value.
// Kept abstract so the volume arithmetic can run against a fake.
class MixerDevice
{
public:
    static constexpr quint32 ComponentSpeakers = 4;        // MIXERLINE_COMPONENTTYPE_DST_SPEAKERS
    static constexpr quint32 ControlVolume = 0x50030001u;  // MIXERCONTROL_CONTROLTYPE_VOLUME

    virtual ~MixerDevice() = default;

    virtual bool lineByComponentType(quint32 componentType, MixerLine &line) = 0;
    virtual bool controlByType(const MixerLine &line, quint32 controlType, MixerControl &control) = 0;
    virtual bool readValue(const MixerControl &control, quint32 &value) = 0;
    virtual bool writeValue(const MixerControl &control, quint32 value) = 0;
};
