/*
 * Presents the system volume as one speakers line with one volume control, backed by an
 * AlsaMixerHandle that only a worker thread touches. Callers and the worker share Shared under one
 * mutex. A caller raises requested and waits on done for up to WaitLimit, while the worker
 * refreshes, writing first when writePending is set, then publishes state and advances completed.
 * Queries then read the last published state, so a blocked worker leaves them with old values
 * instead of blocking them. shutdown sets stopping and waits up to StopLimit before joining or
 * detaching.
 */
#include "platform/alsamixer.h"

#include "platform/alsamixerhandle.h"
#include "platform/logging.h"

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace {

// These are the only line and control ids the queries below accept.
constexpr quint32 SpeakersLineId = 0;
constexpr quint32 MasterControlId = 1;

AlsaMixer *s_instance = nullptr;

// Registered through qAddPostRoutine, so the instance is deleted while QCoreApplication is torn
// down.
void destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

} // namespace

struct AlsaMixer::Shared {
    using Clock = std::chrono::steady_clock;

    std::mutex lock;
    std::condition_variable wake;  // the worker waits here for work
    std::condition_variable done;  // callers wait here for the worker
    AlsaMixerHandle::State state;
    Clock::time_point stateTime;
    // Sequence numbers: requested is advanced by callers and completed by the worker once a
    // request is served. While they differ the worker is busy, and sync() does not queue behind
    // it.
    quint64 requested = 0;
    quint64 completed = 0;
    bool writePending = false;
    long writeValue = 0;
    bool writeOk = false;
    bool stopping = false;
    bool exited = false;
    bool stuckReported = false;
    AlsaMixerHandle handle;  // used only by the worker
};

AlsaMixer::AlsaMixer()
    : m_shared(std::make_shared<Shared>())
{
    AlsaMixerHandle::silenceErrors();
    // The worker receives its own copy of the shared pointer, so Shared outlives this object if
    // the thread is detached.
    m_thread = std::thread(&AlsaMixer::work, m_shared);
    pthread_setname_np(m_thread.native_handle(), "mixer");
}

AlsaMixer::~AlsaMixer()
{
    shutdown();
}

AlsaMixer *AlsaMixer::instance()
{
    if (!s_instance) {
        s_instance = new AlsaMixer;
        qAddPostRoutine(destroyInstance);
    }
    return s_instance;
}

void AlsaMixer::shutdown()
{
    if (!m_thread.joinable())
        return;
    std::unique_lock<std::mutex> lk(m_shared->lock);
    m_shared->stopping = true;
    m_shared->wake.notify_all();
    // Waits at most StopLimit; false means the worker is still inside a mixer call.
    const bool exited = m_shared->done.wait_for(lk, StopLimit, [this] { return m_shared->exited; });
    lk.unlock();
    if (exited) {
        m_thread.join();
    } else {
        // It holds its own reference to everything it uses.
        qCWarning(lcMixer, "the sound server has not answered the mixer for %lld ms; leaving the mixer worker behind",
                  static_cast<long long>(StopLimit.count()));
        m_thread.detach();
    }
}

// The worker thread. A write that arrives while a refresh is under way is
// picked up by the loop before the request completes.
void AlsaMixer::work(std::shared_ptr<Shared> s)
{
    std::unique_lock<std::mutex> lk(s->lock);
    for (;;) {
        s->wake.wait(lk, [&] { return s->stopping || s->requested != s->completed; });
        if (s->stopping)
            break;
        // The request is copied out and the lock dropped, so callers can read the last state while
        // the worker blocks in ALSA.
        const quint64 serving = s->requested;
        const bool doWrite = s->writePending;
        const long value = s->writeValue;
        s->writePending = false;
        lk.unlock();

        bool writeOk = false;
        if (doWrite) {
            // The refresh first handles pending events and reopens a lost handle, so the write
            // goes to a live element.
            s->handle.refresh();
            writeOk = s->handle.write(value);
        }
        const AlsaMixerHandle::State state = s->handle.refresh();

        lk.lock();
        s->state = state;
        s->stateTime = Shared::Clock::now();
        if (doWrite)
            s->writeOk = writeOk;
        // Skipping ahead leaves completed behind requested, so the wait at the top passes at once
        // and the newer request is served.
        if (s->writePending || s->requested != serving)
            continue;  // more came in meanwhile: serve it before reporting
        s->completed = serving;
        if (s->stuckReported) {
            s->stuckReported = false;
            qCDebug(lcMixer, "the mixer answers again");
        }
        s->done.notify_all();
    }
    // The handle is closed without the lock, because closing may block in the server as well.
    lk.unlock();
    s->handle.close();
    lk.lock();
    s->exited = true;
    s->done.notify_all();
}

void AlsaMixer::sync(bool force)
{
    Shared &s = *m_shared;
    std::unique_lock<std::mutex> lk(s.lock);
    if (s.stopping)
        return;
    // The worker is still on an earlier request (a frozen server): answer
    // with what is known instead of queueing behind it.
    if (s.completed != s.requested) {
        if (!s.stuckReported) {
            s.stuckReported = true;
            qCWarning(lcMixer, "the sound server does not answer the mixer; showing the last known volume");
        }
        return;
    }
    // A reading younger than FreshFor is reused. For example, three queries within 50 ms share one
    // refresh. completed > 0 ensures at least one reading exists.
    if (!force && s.completed > 0 && Shared::Clock::now() - s.stateTime < FreshFor)
        return;
    const quint64 seq = ++s.requested;
    s.wake.notify_one();
    // The wait ends at WaitLimit whether or not the worker has finished; callers then use whatever
    // state is stored.
    s.done.wait_for(lk, WaitLimit, [&] { return s.completed >= seq; });
}

bool AlsaMixer::lineByComponentType(quint32 componentType, MixerLine &line)
{
    if (componentType != ComponentSpeakers)
        return false;
    sync(false);
    std::lock_guard<std::mutex> lk(m_shared->lock);
    if (!m_shared->state.found || m_shared->stopping)
        return false;
    line.lineId = SpeakersLineId;
    line.componentType = componentType;
    return true;
}

bool AlsaMixer::controlByType(const MixerLine &line, quint32 controlType, MixerControl &control)
{
    if (line.lineId != SpeakersLineId || controlType != ControlVolume)
        return false;
    sync(false);
    std::lock_guard<std::mutex> lk(m_shared->lock);
    if (!m_shared->state.found || m_shared->stopping)
        return false;
    control.controlId = MasterControlId;
    control.controlType = controlType;
    control.minimum = 0;
    // The range is reported with a minimum of 0, because the handle gives values relative to the
    // element's minimum.
    control.maximum = quint32(m_shared->state.range);
    return true;
}

bool AlsaMixer::readValue(const MixerControl &control, quint32 &value)
{
    if (control.controlId != MasterControlId)
        return false;
    sync(false);
    std::lock_guard<std::mutex> lk(m_shared->lock);
    if (!m_shared->state.found || m_shared->stopping)
        return false;
    value = quint32(m_shared->state.value);
    return true;
}

bool AlsaMixer::writeValue(const MixerControl &control, quint32 value)
{
    if (control.controlId != MasterControlId)
        return false;
    quint64 seq = 0;
    {
        std::lock_guard<std::mutex> lk(m_shared->lock);
        if (m_shared->stopping)
            return false;
        m_shared->writePending = true;
        m_shared->writeValue = long(value);
        m_shared->writeOk = false;
        // This is the number sync(true) is about to assign. If sync returns early because the
        // worker is stuck, completed stays below it and the write is reported as not done, while
        // writePending keeps it queued for the worker.
        seq = m_shared->requested + 1;
    }
    sync(true);
    std::lock_guard<std::mutex> lk(m_shared->lock);
    // Not done within the wait: the write is still queued, not refused.
    return m_shared->completed >= seq && m_shared->writeOk;
}
