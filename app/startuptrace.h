#pragma once

// Start-up marks for bench/startup. With VISTREL_TRACE_STARTUP set in the
// environment, each mark goes to stderr as "<what> <ms>", ms on the
// monotonic clock, which the benchmark reads on its side too; without it
// nothing happens.

#include <QEvent>
#include <QObject>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace startuptrace {

inline bool enabled()
{
    static const bool on = std::getenv("VISTREL_TRACE_STARTUP") != nullptr;
    return on;
}

inline void mark(const char *what)
{
    if (!enabled())
        return;
    using namespace std::chrono;
    std::fprintf(stderr, "%s %.1f\n", what,
                 duration<double, std::milli>(steady_clock::now().time_since_epoch()).count());
    std::fflush(stderr);
}

// "mapped" at the window's first expose: the first moment it is on screen.
inline void markFirstExpose(QWindow *window)
{
    if (!enabled() || !window)
        return;
    struct Filter : QObject
    {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
                mark("mapped");
                watched->removeEventFilter(this);
                deleteLater();
            }
            return false;
        }
    };
    auto *filter = new Filter;
    filter->setParent(window);
    window->installEventFilter(filter);
}

} // namespace startuptrace
