#pragma once

#include <QString>

struct _snd_mixer;
struct _snd_mixer_elem;

// The speakers volume of the ALSA simple mixer on device "default"
// ("Master", else the first element with a playback volume). Every call
// may block inside the sound server's client library: use it from one
// thread that is not the user-interface thread.
class AlsaMixerHandle
{
public:
    struct State {
        bool found = false;  // an element with a playback volume is open
        long range = 0;      // max - min of the element
        long value = 0;      // current value - min, clamped to 0..range
    };

    AlsaMixerHandle();
    ~AlsaMixerHandle();
    AlsaMixerHandle(const AlsaMixerHandle &) = delete;
    AlsaMixerHandle &operator=(const AlsaMixerHandle &) = delete;

    // Brings pending changes in, reopening when the server went away or
    // came back, and reads the current value.
    State refresh();
    // Writes value (relative to the minimum) to every channel.
    bool write(long value);
    void close();

    // ALSA prints every failed open to stderr; the mixer is polled, so
    // a missing server would flood it.
    static void silenceErrors();

private:
    bool open();
    bool findElement();
    void reportFailure(const char *what, int rc);

    _snd_mixer *m_mixer = nullptr;
    _snd_mixer_elem *m_elem = nullptr;
    QString m_name;
    unsigned m_index = 0;
    long m_min = 0;
    long m_max = 0;
    bool m_failing = false;  // the last open failed, and it was reported
};
