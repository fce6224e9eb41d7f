#pragma once

#include "platform/mixerdevice.h"

#include <chrono>
#include <memory>
#include <thread>

// The system mixer as the volume module sees it. The ALSA handle lives on
// a worker thread: libpulse can block for 30 s inside a frozen sound
// server, and the window must not freeze with it. Queries wait a short,
// bounded time for a fresh reading and otherwise answer with the last
// known one; writes are handed to the worker.
//
// Everything the worker touches is owned jointly by the worker and this
// object, so a worker still blocked in the server when the mixer is
// destroyed is left behind without touching freed memory; it finishes
// (and closes its handle) whenever the server lets it go.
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

    // Stops the worker. Waits at most StopLimit for it; a worker stuck in
    // the server is then left to finish on its own. Later queries fail.
    void shutdown();

    // How long a query waits for the worker before using the last reading.
    static constexpr std::chrono::milliseconds WaitLimit{200};
    // A reading this young serves the next query without asking again, so
    // the three queries of one volume read share one round trip.
    static constexpr std::chrono::milliseconds FreshFor{50};
    // The longest the exit waits for the worker.
    static constexpr std::chrono::milliseconds StopLimit{1000};

private:
    struct Shared;

    static void work(std::shared_ptr<Shared> shared);
    void sync(bool force);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
