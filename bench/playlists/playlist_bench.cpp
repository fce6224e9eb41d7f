// Playlists of 10,000, 100,000 and 200,000 entries through the real
// application object (offscreen): the time from starting to read the
// playlist to its first page shown, resident memory afterwards, the longest
// stall of the event loop meanwhile, and "Apply country" at the largest size.
// Reference in the same run: reading the file's bytes alone.
//   build/bench/playlists/playlist_bench

#include "app/application.h"
#include "benchsupport.h"
#include "app/mainwindow.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <unistd.h>

namespace {

using benchsupport::runUntil;

// About 120 bytes an entry, attributes as real lists carry them.
QByteArray playlist(int entries)
{
    static const char *const groups[] = {"News", "Sport", "Kids", "Movies", "Music", "Documentary", "Regional"};
    QByteArray m3u = "#EXTM3U x-tvg-url=\"http://epg.example/guide.xml.gz\"\n";
    m3u.reserve(qsizetype(entries) * 130);
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        m3u += "#EXTINF:-1 tvg-id=\"ch" + n + ".tv\" tvg-logo=\"http://l.example/" + n + ".png\" group-title=\"" +
               groups[i % 7] + "\",Channel " + n + "\nhttp://s.example/live/" + n + ".m3u8\n";
    }
    return m3u;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}


} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!benchsupport::useTemporaryHome(home))
        return 1;
    QApplication app(argc, argv);

    // Nobody answers boxes here (the progress picture is not in this folder).
    MessageBox::setHandler([](const MessageBox::Message &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });
    Application application(AppSettings{}, nullptr);
    application.start();
    MainWindow *form = application.mainWindow();
    // The first load of the run (no server: the saved, empty catalogue).
    if (!runUntil([&] { return form->applyCountryButton()->isEnabled(); },
                  15000, nullptr)) {
        std::puts("error=first load did not happen");
        return 1;
    }

    // Reference: the program with an empty list.
    std::printf("empty_rss_mb=%.1f\n", residentKb() / 1024.0);
    double stall = 0;
    for (int size : {10000, 100000, 200000}) {
        const QString path = home.filePath(QStringLiteral("list%1.m3u").arg(size));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(playlist(size)) < 0)
                return 1;
        }
        QElapsedTimer read;
        read.start();
        {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            if (bytes.isEmpty())
                return 1;
        }
        const double readMs = read.nsecsElapsed() / 1e6;

        QElapsedTimer t;
        t.start();
        emit form->addPlaylistRequested(path);
        const bool shown = runUntil([&] { return form->channels().viewCount == size && form->channelButtons()[0]->isEnabled(); }, 60000,
                                    &stall);
        const double ms = t.nsecsElapsed() / 1e6;
        const QByteArray label = size == 10000 ? "10k" : size == 100000 ? "100k" : "200k";
        std::printf("playlist_load_ms_%s=%.1f\n", label.constData(), shown ? ms : -1.0);
        std::printf("playlist_read_bytes_ms_%s=%.1f\n", label.constData(), readMs);
        std::printf("playlist_load_ratio_%s=%.1f\n", label.constData(), ms / std::max(readMs, 0.001));
        if (size == 200000) {
            std::printf("playlist_rss_mb_200k=%.1f\n", residentKb() / 1024.0);
            // One group of seven, through the selector and the button, as a viewer does.
            form->countrySelector()->setCurrentIndex(form->countrySelector()->findText(QStringLiteral("Kids")));
            QElapsedTimer a;
            a.start();
            form->applyCountry();
            std::printf("apply_country_ms_200k=%.1f\n", a.nsecsElapsed() / 1e6);
            std::printf("apply_country_rows_200k=%d\n", form->channels().viewCount);
            // Search over every channel: the index is built when the field
            // opens, then each keystroke updates the page.
            form->countrySelector()->setCurrentIndex(0);
            form->applyCountry();
            QElapsedTimer o;
            o.start();
            form->openSearch();
            std::printf("search_open_ms_200k=%.1f\n", o.nsecsElapsed() / 1e6);
            auto *field = form->findChild<QLineEdit *>(QStringLiteral("searchField"));
            std::vector<double> keys;
            for (const QString &typed : {QStringLiteral("channel 1999"), QStringLiteral("7")}) {
                field->clear();
                for (QChar c : typed) {
                    QElapsedTimer k;
                    k.start();
                    field->insert(QString(c));
                    keys.push_back(k.nsecsElapsed() / 1e6);
                }
            }
            std::sort(keys.begin(), keys.end());
            std::printf("search_keystroke_ms=%.2f\n", keys[keys.size() / 2]);
            std::printf("search_keystroke_max_ms=%.2f\n", keys.back());
            std::printf("search_results_last=%d\n", form->channels().viewCount);
            form->closeSearch();
        }
        // The next size replaces this one.
        emit form->removePlaylistRequested(path);
        form->countrySelector()->setCurrentIndex(0);
        runUntil([&] { return form->channels().viewCount == 0; }, 10000, nullptr);
    }
    std::printf("max_ui_stall_ms=%.1f\n", stall);
    return 0;
}
