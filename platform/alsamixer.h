#pragma once

#include "alsamixerhandle.h"
#include "mixerdevice.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

class QObject;
class QThread;

// The system mixer as the volume module sees it. The ALSA handle lives on
// a worker thread: libpulse can block for 30 s inside a frozen sound
// server, and the window must not freeze with it. Queries wait a short,
// bounded time for a fresh reading and otherwise answer with the last
// known one; writes are handed to the worker.
class AlsaMixer : public MixerDevice
{
public:
    AlsaMixer();
    ~AlsaMixer() override;
    AlsaMixer(const AlsaMixer &) = delete;
    AlsaMixer &operator=(const AlsaMixer &) = delete;

    // The process-wide mixer, shut down with the application.
    static AlsaMixer *instance();

    bool lineByComponentType(quint32 componentType, MixerLine &line) override;
    bool controlByType(const MixerLine &line, quint32 controlType, MixerControl &control) override;
    bool readValue(const MixerControl &control, quint32 &value) override;
    bool writeValue(const MixerControl &control, quint32 value) override;

    // How long a query waits for the worker before using the last reading.
    static constexpr std::chrono::milliseconds WaitLimit{200};
    // A reading this young serves the next query without asking again, so
    // the three queries of one volume read share one round trip.
    static constexpr std::chrono::milliseconds FreshFor{50};

private:
    using Clock = std::chrono::steady_clock;

    void sync(bool force);
    void work();
    void shutdown();

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;      // lives on m_thread
    AlsaMixerHandle *m_handle = nullptr;  // used only on m_thread

    std::mutex m_lock;
    std::condition_variable m_done;
    AlsaMixerHandle::State m_state;
    Clock::time_point m_stateTime;
    quint64 m_requested = 0;
    quint64 m_completed = 0;
    bool m_writePending = false;
    long m_writeValue = 0;
    bool m_writeOk = false;
};
