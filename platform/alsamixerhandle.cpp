/*
 * Drives the ALSA simple mixer for one playback-volume element on device "default". open() takes
 * "Master" at index 0, or else the first active element with a playback volume, and records its
 * name, index and range. refresh() handles events, looks the element up again and reads it;
 * write() sets every channel. Any failure closes the handle, so the next call reopens from
 * scratch, and reportFailure logs only the first failure of a run as a warning.
 */
#include "platform/alsamixerhandle.h"

#include "platform/logging.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <cstdarg>

namespace {

// Discards every message ALSA would otherwise print.
void quietErrorHandler(const char *, int, const char *, int, const char *, ...) {}

} // namespace

AlsaMixerHandle::AlsaMixerHandle() = default;

AlsaMixerHandle::~AlsaMixerHandle()
{
    close();
}

void AlsaMixerHandle::silenceErrors()
{
    snd_lib_error_set_handler(quietErrorHandler);
}

void AlsaMixerHandle::close()
{
    // Safe to call repeatedly; both pointers are cleared so later calls see a closed handle.
    if (m_mixer)
        snd_mixer_close(m_mixer);
    m_mixer = nullptr;
    m_elem = nullptr;
}

// The mixer is polled every second: a failure is a warning when it begins
// (and again after the mixer worked in between), a debug message otherwise.
void AlsaMixerHandle::reportFailure(const char *what, int rc)
{
    // An rc of 0 is passed by callers that found nothing, rather than by a failed call.
    const char *reason = rc < 0 ? snd_strerror(rc) : "not found";
    if (!m_failing) {
        m_failing = true;
        qCWarning(lcMixer, "master volume unavailable: %s: %s", what, reason);
    } else {
        qCDebug(lcMixer, "master volume still unavailable: %s: %s", what, reason);
    }
}

bool AlsaMixerHandle::open()
{
    close();
    // The configuration is cached per process; without dropping it a
    // program started before the sound server never finds it.
    snd_config_update_free_global();

    snd_mixer_t *mixer = nullptr;
    int rc = snd_mixer_open(&mixer, 0);
    if (rc < 0) {
        reportFailure("open", rc);
        return false;
    }
    // step records which stage failed, so that stage alone is named in the report.
    const char *step = "attach \"default\"";
    rc = snd_mixer_attach(mixer, "default");
    if (rc >= 0) {
        step = "register";
        rc = snd_mixer_selem_register(mixer, nullptr, nullptr);
    }
    if (rc >= 0) {
        step = "load";
        rc = snd_mixer_load(mixer);
    }
    if (rc < 0) {
        snd_mixer_close(mixer);
        reportFailure(step, rc);
        return false;
    }
    m_mixer = mixer;

    m_name.clear();
    m_index = 0;
    snd_mixer_selem_id_t *sid = nullptr;
    snd_mixer_selem_id_alloca(&sid);
    snd_mixer_selem_id_set_name(sid, "Master");
    snd_mixer_selem_id_set_index(sid, 0);
    snd_mixer_elem_t *elem = snd_mixer_find_selem(mixer, sid);
    // This is the fallback when "Master" is absent or has no playback volume: the first active
    // element with a playback volume in enumeration order is used.
    if (!elem || !snd_mixer_selem_has_playback_volume(elem)) {
        elem = nullptr;
        for (snd_mixer_elem_t *e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
            if (snd_mixer_selem_is_active(e) && snd_mixer_selem_has_playback_volume(e)) {
                elem = e;
                break;
            }
        }
    }
    if (!elem) {
        close();
        reportFailure("element with a playback volume", 0);
        return false;
    }
    m_name = QString::fromUtf8(snd_mixer_selem_get_name(elem));
    m_index = snd_mixer_selem_get_index(elem);
    m_elem = elem;
    rc = snd_mixer_selem_get_playback_volume_range(elem, &m_min, &m_max);
    // A range of zero (max == min) is accepted; only an inverted range is refused.
    if (rc < 0 || m_max < m_min) {
        close();
        reportFailure("volume range", rc);
        return false;
    }
    // m_failing is cleared only by a full success, so the next failure is warned about again.
    if (m_failing)
        qCInfo(lcMixer, "master volume available again");
    m_failing = false;
    qCDebug(lcMixer, "mixer element \"%s\" %u, range %ld..%ld", qPrintable(m_name), m_index, m_min, m_max);
    return true;
}

// Looked up again after each handle_events: an element removed there
// would leave a dangling pointer.
bool AlsaMixerHandle::findElement()
{
    // Uses the name and index recorded by open(), not the element pointer, which may be stale
    // after events.
    const QByteArray name = m_name.toUtf8();
    snd_mixer_selem_id_t *sid = nullptr;
    snd_mixer_selem_id_alloca(&sid);
    snd_mixer_selem_id_set_name(sid, name.constData());
    snd_mixer_selem_id_set_index(sid, m_index);
    m_elem = snd_mixer_find_selem(m_mixer, sid);
    return m_elem && snd_mixer_selem_has_playback_volume(m_elem);
}

AlsaMixerHandle::State AlsaMixerHandle::refresh()
{
    // A kept handle returns stale values unless events are handled first;
    // a failure means the server went away, so start over.
    if (m_mixer) {
        const int rc = snd_mixer_handle_events(m_mixer);
        // If the element has vanished, the handle is closed and open() below runs again in the
        // same call.
        if (rc < 0 || !findElement()) {
            qCDebug(lcMixer, "mixer handle lost (%s), reopening", rc < 0 ? snd_strerror(rc) : "element gone");
            close();
        }
    }
    // Returns a default State, with found false, when no element can be opened.
    if (!m_mixer && !open())
        return {};

    long raw = 0;
    // Only the front-left channel is read, while write() sets all channels.
    const int rc = snd_mixer_selem_get_playback_volume(m_elem, SND_MIXER_SCHN_FRONT_LEFT, &raw);
    if (rc < 0) {
        close();
        reportFailure("read", rc);
        return {};
    }
    State s;
    s.found = true;
    s.range = m_max - m_min;
    // The value is relative to the minimum. For example, with min -6000, max 0 and raw -3000,
    // range is 6000 and value is 3000. A raw value outside the range is clamped to it.
    s.value = std::clamp(raw - m_min, 0L, s.range);
    return s;
}

bool AlsaMixerHandle::write(long value)
{
    if (!m_mixer && !open())
        return false;
    // value is relative to the minimum. With min 10 and max 100, values 0..90 are accepted, and 30
    // is written as 40.
    if (value < 0 || value > m_max - m_min) {
        qCDebug(lcMixer, "volume %ld outside 0..%ld not written", value, m_max - m_min);
        return false;
    }
    const int rc = snd_mixer_selem_set_playback_volume_all(m_elem, m_min + value);
    if (rc < 0) {
        // The handle is closed so the next refresh or write reopens it.
        close();
        qCWarning(lcMixer, "master volume not set: %s", snd_strerror(rc));
        return false;
    }
    return true;
}
