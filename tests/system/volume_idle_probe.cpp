// Idle cost of the volume display: reads the master volume once a second,
// as the main window's timer does, and reports the process's CPU use over
// the measured period (all threads, the mixer worker included).
//   volume_idle_probe [seconds]   (default 30, after a 2 s warm-up)
#include "system/volumecontrol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    int reads = 0;
    int last = -1;
    QTimer poll;
    poll.setInterval(1000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        last = volumeControl::getVolume();
        ++reads;
    });
    poll.start();

    double cpu0 = 0;
    QElapsedTimer wall;
    QTimer::singleShot(2000, [&] {
        cpu0 = cpuSeconds();
        reads = 0;
        wall.start();
        QTimer::singleShot(seconds * 1000, [&] {
            const double cpu = cpuSeconds() - cpu0;
            const double elapsed = double(wall.elapsed()) / 1000.0;
            std::printf("reads %d, last volume %d, cpu %.3f s over %.1f s = %.3f %% of one core\n", reads, last, cpu,
                        elapsed, 100.0 * cpu / elapsed);
            app.quit();
        });
    });
    return app.exec();
}
