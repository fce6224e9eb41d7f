#include "alsamixer.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace {

constexpr quint32 SpeakersLineId = 0;
constexpr quint32 MasterControlId = 1;

AlsaMixer *s_instance = nullptr;

void destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

} // namespace

AlsaMixer::AlsaMixer()
{
    AlsaMixerHandle::silenceErrors();
    m_handle = new AlsaMixerHandle;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("mixer"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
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
    if (!m_thread)
        return;
    AlsaMixerHandle *handle = m_handle;
    QMetaObject::invokeMethod(m_context, [handle] { handle->close(); }, Qt::QueuedConnection);
    m_thread->quit();
    // A worker stuck in a frozen server cannot be joined; leave it to the
    // end of the process rather than hang the exit.
    if (m_thread->wait(1000)) {
        delete m_context;
        delete m_thread;
        delete m_handle;
    }
    m_thread = nullptr;
    m_handle = nullptr;
    m_context = nullptr;
}

// Runs on the worker thread. A write that arrives while a refresh is
// under way is picked up by the loop before the request completes.
void AlsaMixer::work()
{
    for (;;) {
        bool doWrite = false;
        long value = 0;
        quint64 serving = 0;
        {
            std::lock_guard<std::mutex> lk(m_lock);
            serving = m_requested;
            doWrite = m_writePending;
            value = m_writeValue;
            m_writePending = false;
        }
        bool writeOk = false;
        if (doWrite) {
            m_handle->refresh();
            writeOk = m_handle->write(value);
        }
        const AlsaMixerHandle::State state = m_handle->refresh();
        std::lock_guard<std::mutex> lk(m_lock);
        m_state = state;
        m_stateTime = Clock::now();
        if (doWrite)
            m_writeOk = writeOk;
        if (m_writePending || m_requested != serving)
            continue;
        m_completed = serving;
        m_done.notify_all();
        return;
    }
}

void AlsaMixer::sync(bool force)
{
    std::unique_lock<std::mutex> lk(m_lock);
    if (!m_thread)
        return;
    // The worker is still on an earlier request (a frozen server): answer
    // with what is known instead of queueing behind it.
    if (m_completed != m_requested)
        return;
    if (!force && m_completed > 0 && Clock::now() - m_stateTime < FreshFor)
        return;
    const quint64 seq = ++m_requested;
    lk.unlock();
    QMetaObject::invokeMethod(m_context, [this] { work(); }, Qt::QueuedConnection);
    lk.lock();
    m_done.wait_for(lk, WaitLimit, [&] { return m_completed >= seq; });
}

bool AlsaMixer::lineByComponentType(quint32 componentType, MixerLine &line)
{
    if (componentType != ComponentSpeakers)
        return false;
    sync(false);
    std::lock_guard<std::mutex> lk(m_lock);
    if (!m_state.found)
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
    std::lock_guard<std::mutex> lk(m_lock);
    if (!m_state.found)
        return false;
    control.controlId = MasterControlId;
    control.controlType = controlType;
    control.minimum = 0;
    control.maximum = quint32(m_state.range);
    return true;
}

bool AlsaMixer::readValue(const MixerControl &control, quint32 &value)
{
    if (control.controlId != MasterControlId)
        return false;
    sync(false);
    std::lock_guard<std::mutex> lk(m_lock);
    if (!m_state.found)
        return false;
    value = quint32(m_state.value);
    return true;
}

bool AlsaMixer::writeValue(const MixerControl &control, quint32 value)
{
    if (control.controlId != MasterControlId)
        return false;
    quint64 seq = 0;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (!m_thread)
            return false;
        m_writePending = true;
        m_writeValue = long(value);
        m_writeOk = false;
        seq = m_requested + 1;
    }
    sync(true);
    std::lock_guard<std::mutex> lk(m_lock);
    // Not done within the wait: the write is still queued, not refused.
    return m_completed >= seq && m_writeOk;
}
