/*
 * Termination signals reach the event loop through a process-wide socket pair: the handler writes
 * each signal number as one byte into the first end, and a socket notifier on the second end reads
 * it and emits received. Only the object that creates the pair installs the handlers and later
 * undoes them.
 */
#include "app/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] written by the handler, [1] read by the notifier. One pair per process.
int g_pair[2] = { -1, -1 };

constexpr int Handled[] = { SIGTERM, SIGINT, SIGHUP };

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // A pair that already exists or a failed socketpair leaves this object without a notifier:
    // inactive, and its destructor then does nothing.
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    // The handler must never block, whatever piles up unread.
    ::fcntl(g_pair[0], F_SETFL, ::fcntl(g_pair[0], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::notifier_activated);

    struct sigaction sa {};
    sa.sa_handler = &TerminationSignals::handle;
    sigemptyset(&sa.sa_mask);
    // Restart system calls the signal interrupts elsewhere instead of failing them.
    sa.sa_flags = SA_RESTART;
    for (int s : Handled)
        ::sigaction(s, &sa, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // Handlers go back to default before the pair is closed, so a late signal never writes to a
    // closed descriptor.
    for (int s : Handled)
        ::sigaction(s, &sa, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void TerminationSignals::handle(int signalNumber)
{
    // write may change errno, and the interrupted code must still see its own.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pair[0], &byte, 1);
    errno = savedErrno;
}

void TerminationSignals::notifier_activated()
{
    char byte = 0;
    // One byte per call; bytes still unread keep the notifier firing.
    if (::read(g_pair[1], &byte, 1) == 1)
        emit received(int(byte));
}
