// The grid guide over 10,000 channels with 7 days of programmes each in a
// real guide store (offscreen): opening with programmes shown, a page of
// scrolling, the longest stall of the window while scrolling fast, and the
// memory the open grid adds. Reference in the same run: reading the first
// screen's rows directly on this thread.
//   build/bench/grid/grid_bench

#include "benchsupport.h"
#include "catalogue/channellistmodel.h"
#include "guide/gridview.h"
#include "guide/gridwindow.h"
#include "guide/guidestore.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using benchsupport::runUntil;

constexpr int Channels = 10000;
constexpr int Days = 7;

// Rows as the channel list model gives them.
class Rows : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex & = {}) const override { return Channels; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole: return QStringLiteral("Channel %1").arg(index.row());
        case ChannelListModel::AddressRole: return QByteArray("http://s.example/live/") + QByteArray::number(index.row());
        case ChannelListModel::NumberRole: return index.row() + 1;
        default: return {};
        }
    }
};

// Programmes of 20 to 100 minutes, from three days back to four ahead.
bool fillStore(const QString &path, qint64 now)
{
    GuideStore store(path);
    store.beginSource(QStringLiteral("bench"), {}, now);
    for (int c = 0; c < Channels; ++c) {
        xmltv::Channel ch;
        ch.id = QStringLiteral("ch%1").arg(c);
        ch.displayNames << QStringLiteral("Channel %1").arg(c);
        if (!store.addChannel(ch))
            return false;
    }
    const qint64 first = now - 3 * 86400;
    for (int c = 0; c < Channels; ++c) {
        xmltv::Programme p;
        p.channel = QStringLiteral("ch%1").arg(c);
        qint64 t = first + (c % 7) * 300;
        for (int i = 0; t < first + Days * 86400; ++i) {
            const qint64 length = 1200 + ((c * 7 + i * 13) % 5) * 1200;
            p.start = t;
            p.stop = t + length;
            p.title = QStringLiteral("Programme %1").arg(i);
            p.description = QStringLiteral("What happens in programme %1 on channel %2.").arg(i).arg(c);
            if (!store.addProgramme(p))
                return false;
            t += length;
        }
    }
    return store.commitSource();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("guide.sqlite"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QElapsedTimer build;
    build.start();
    if (!fillStore(path, now)) {
        std::puts("error=the guide store was not filled");
        return 1;
    }
    std::printf("grid_store_build_ms=%.0f\n", build.nsecsElapsed() / 1e6);

    // Reference: the first screen's rows read here, one seek each.
    double referenceMs = 0;
    {
        GuideStore store(path);
        QElapsedTimer t;
        t.start();
        for (int c = 0; c < 30; ++c)
            (void)store.programmes(QStringLiteral("ch%1").arg(c), now - 5400, now + 9000);
        referenceMs = t.nsecsElapsed() / 1e6;
    }

    Rows rows;
    const double before = benchsupport::rssMb();
    benchsupport::resetPeakRss();
    double stall = 0;
    QElapsedTimer open;
    open.start();
    GridWindow window(path);
    GridView *view = window.view();
    view->setGuideIdLookup([](const QByteArray &address, const QString &) {
        return QStringLiteral("ch") + QString::fromLatin1(address.mid(address.lastIndexOf('/') + 1));
    });
    view->setModel(&rows);
    window.resize(1280, 800);
    window.show();
    view->openAt({});
    const bool opened = runUntil([&] { return view->answeredReads() >= 1 && !view->waitingForRead(); }, 10000, &stall);
    view->repaint();
    const double openMs = open.nsecsElapsed() / 1e6;
    std::printf("grid_open_ms_10k=%.1f\n", opened ? openMs : -1.0);
    std::printf("grid_reference_read_ms=%.1f\n", referenceMs);
    std::printf("grid_open_ratio=%.1f\n", openMs / std::max(referenceMs, 0.001));

    // A page at a time: key, read answered, painted.
    std::vector<double> pages;
    for (int i = 0; i < 20; ++i) {
        const int answered = view->answeredReads();
        QElapsedTimer t;
        t.start();
        QTest::keyClick(view, Qt::Key_PageDown);
        runUntil([&] { return view->answeredReads() > answered && !view->waitingForRead(); }, 5000, nullptr);
        view->repaint();
        pages.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("grid_page_ms=%.1f\n", benchsupport::median(pages));

    // Scrolling fast: a page every 5 ms for 2 seconds, then hours across.
    stall = 0;
    int sent = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        ++sent;
        QTest::keyClick(view, sent % 50 < 40 ? Qt::Key_PageDown : Qt::Key_Right);
        if (sent % 100 == 99)
            QTest::keyClick(view, Qt::Key_PageUp);
    });
    keys.start(5);
    runUntil([&] { return sent >= 400; }, 20000, &stall);
    keys.stop();
    runUntil([&] { return !view->waitingForRead(); }, 5000, &stall);
    std::printf("grid_max_stall_ms=%.1f\n", stall);
    std::printf("grid_rows_held=%d\n", view->heldRows());
    std::printf("grid_rss_growth_mb=%.1f\n", benchsupport::rssMb() - before);
    std::printf("grid_peak_growth_mb=%.1f\n", benchsupport::peakRssMb() - before);
    return opened ? 0 : 1;
}
