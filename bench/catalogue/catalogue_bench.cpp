// Time from "Apply country" (read the file, admit every record, rebuild the
// page view) to the first page shown, for a large catalogue, in the real
// main window.

#include "benchsupport.h"
#include "app/mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using benchsupport::median;
using benchsupport::rssMb;

QByteArray catalogue(int records)
{
    static const char *const countries[] = {"France", "Spain", "Italy", "Germany", "Poland", "Greece"};
    QByteArray text;
    text.reserve(qsizetype(records) * 80);
    for (int i = 0; i < records; ++i) {
        if (i > 0)
            text += '}';
        text += "Channel " + QByteArray::number(i) + ';' + countries[i % 6] + "`http://127.0.0.1:8080/live/"
                + QByteArray::number(i) + "/index.m3u8``" + (i % 10 ? "" : "1");
    }
    return text + "\r\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The record count comes from the first argument and is at least 1, so a non-numeric argument
    // (atoi gives 0) runs with 1 record; the default is 200000.
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;

    QTemporaryDir dir;
    // The relative name written below lands in the temporary folder.
    QDir::setCurrent(dir.path());
    {
        QFile f(QStringLiteral("uninit.dll"));
        // Exits with 1 if the catalogue cannot be written or flushed; the block closes the file
        // before the window exists.
        if (!f.open(QIODevice::WriteOnly) || f.write(catalogue(records)) < 0 || !f.flush())
            return 1;
    }

    MainWindow window;
    window.countrySelector()->addItem(QStringLiteral(" All"));
    window.countrySelector()->setCurrentIndex(0);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> ms;
    // Seven timed runs; the median is printed, so one slow run does not move the figure.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        window.applyCountry();
        window.repaint(); // the first page drawn, not only its captions set
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // Every run must end with all records in view, else the program exits with 2 and prints
        // nothing.
        if (window.channels().viewCount != records)
            return 2;
    }
    std::printf("records=%d\n", records);
    // The figure keeps its "200k" label whatever record count was asked for.
    std::printf("catalogue_load_show_ms_200k=%.1f\n", median(ms));
    return 0;
}
