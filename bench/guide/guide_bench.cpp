// A gzip XMLTV guide of 1,000 channels x 500 programmes (descriptions of about
// 150 characters, some titles in other scripts), read through the real
// GuideLibrary path: file -> inflate -> XMLTV reader -> SQLite on a worker.
// Prints the ingest time, the peak resident memory, the longest stall of the
// main thread meanwhile, now/next for a page of seven channels, the same after
// opening the database afresh, and as reference the time to inflate and
// parse the guide without storing it.
//   build/bench/guide/guide_bench [channels] [programmes per channel]

#include "benchsupport.h"
#include "guide/guideimport.h"
#include "guide/guidelibrary.h"
#include "guide/guidestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <zlib.h>

namespace {

using benchsupport::median;
using benchsupport::rssMb;

// Peak resident memory in kB, or -1 when the status file cannot be read or has no such line; for
// example "VmHWM:   123456 kB" gives 123456, since mid(6) skips the six-character field name and
// value(0) takes the first word.
long vmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Streams gzip into a file: write() any number of times, then finish() once, after which the
// object must not be written again.
class GzipWriter
{
public:
    explicit GzipWriter(const QString &path)
        : m_file(path)
    {
        m_file.open(QIODevice::WriteOnly);
        // Window bits of 16 + MAX_WBITS make zlib write a gzip header and trailer instead of its
        // own wrapper; 6 is the compression level and 8 the memory level.
        deflateInit2(&m_z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    }
    void write(const QByteArray &bytes, int flush = Z_NO_FLUSH)
    {
        // deflate reads the caller's bytes in place, so they must stay alive for the whole call.
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
        m_z.avail_in = uInt(bytes.size());
        char buffer[1 << 16];
        // A completely filled output buffer means deflate may still hold output, so the loop goes
        // round again; it stops once a pass leaves room, with all input consumed.
        do {
            m_z.next_out = reinterpret_cast<Bytef *>(buffer);
            m_z.avail_out = sizeof buffer;
            deflate(&m_z, flush);
            m_file.write(buffer, qint64(sizeof buffer - m_z.avail_out));
        } while (m_z.avail_out == 0);
    }
    void finish()
    {
        // Empty input with Z_FINISH drains the pending output and the gzip trailer before zlib's
        // state is freed.
        write({}, Z_FINISH);
        deflateEnd(&m_z);
        m_file.close();
    }

private:
    QFile m_file;
    // Zero-filled, so the allocator fields are null and zlib uses its default allocator.
    z_stream m_z{};
};

// Epoch seconds as an XMLTV UTC time; for example 0 gives "19700101000000 +0000".
QByteArray xmltvTime(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() + " +0000";
}

// Realistic shape: channels first, then each channel's programmes in order.
qint64 writeGuide(const QString &path, int channels, int perChannel, qint64 now, qint64 *xmlBytes)
{
    static const char *const latin[] = {"Evening News", "The Great Outdoors", "Match of the Week", "Cooking Together",
                                        "Late Film: The Long Road", "Morning Show", "Science Now", "Kids Club"};
    static const char *const other[] = {"Новости дня", "Ночное кино", "天気予報", "ニュース７", "Η ώρα των ειδήσεων",
                                        "أخبار المساء"};
    static const char *const categories[] = {"News", "Film", "Sport", "Documentary", "Children", "Entertainment"};
    // Seven programme lengths picked by (c + p) % 7; their mean is about 47 minutes, so 500
    // programmes cover about 16 days from two days back.
    static const int minutes[] = {15, 30, 45, 60, 90, 30, 60};
    const QByteArray desc = "A look at the day's events with reports from around the country, interviews with the "
                            "people involved, the weather and what to expect tomorrow.";
    GzipWriter out(path);
    QByteArray buf;
    buf.reserve(1 << 20);
    qint64 total = 0;
    // The buffer goes to the compressor once it passes 512 KiB, or when forced, so the
    // uncompressed text never sits whole in memory; total counts the uncompressed bytes handed on.
    auto flush = [&](bool force) {
        if (force || buf.size() > (1 << 19)) {
            total += buf.size();
            out.write(buf);
            buf.clear();
        }
    };
    buf += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"guide_bench\">\n";
    for (int c = 0; c < channels; ++c) {
        const QByteArray id = "ch" + QByteArray::number(c) + ".example";
        buf += "  <channel id=\"" + id + "\">\n    <display-name lang=\"en\">Channel " + QByteArray::number(c) +
               " HD</display-name>\n    <icon src=\"http://logos.example/" + QByteArray::number(c) +
               ".png\"/>\n  </channel>\n";
        flush(false);
    }
    for (int c = 0; c < channels; ++c) {
        const QByteArray id = "ch" + QByteArray::number(c) + ".example";
        // Channels start two days before now, shifted by 0, 5, 10 or 15 minutes by c % 4, and each
        // programme starts where the last stopped.
        qint64 t = now - 2 * 86400 + (c % 4) * 300;
        for (int p = 0; p < perChannel; ++p) {
            const qint64 stop = t + minutes[(c + p) % 7] * 60;
            // Every fifth k takes a title in another script: c = 0, p = 5 gives k = 5 and
            // other[5]; c = 1, p = 0 gives k = 31 and latin[7].
            const int k = c * 31 + p;
            const char *title = k % 5 == 0 ? other[k % 6] : latin[k % 8];
            buf += "  <programme start=\"" + xmltvTime(t) + "\" stop=\"" + xmltvTime(stop) + "\" channel=\"" + id +
                   "\">\n    <title lang=\"en\">" + title + "</title>\n    <sub-title>Episode " +
                   QByteArray::number(p) + "</sub-title>\n    <desc lang=\"en\">" + desc + "</desc>\n    <category>" +
                   categories[k % 6] + "</category>\n  </programme>\n";
            t = stop;
            flush(false);
        }
    }
    buf += "</tv>\n";
    // The forced flush passes the last bytes on before finish(); the returned size is read from
    // disk after the file is closed.
    flush(true);
    out.finish();
    *xmlBytes = total;
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int channels = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int perChannel = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    QTemporaryDir dir;
    const QString guide = dir.filePath(QStringLiteral("guide.xml.gz"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qint64 xmlBytes = 0;
    const qint64 gzBytes = writeGuide(guide, channels, perChannel, now, &xmlBytes);
    std::printf("guide_programmes=%d\nguide_xml_mb=%.1f\nguide_gzip_mb=%.1f\n", channels * perChannel,
                xmlBytes / 1048576.0, gzBytes / 1048576.0);
    // The peak is never reset, so this baseline already includes writing the guide.
    const long hwmBefore = vmHwmKb();

    const QString db = dir.filePath(QStringLiteral("cache/guide.sqlite"));
    double stall = 0;
    double ingestS = -1;
    bool failed = false;
    {
        // The library lives only in this block, so it is gone before the peak is read and before
        // the database is opened afresh.
        GuideLibrary library(db, dir.filePath(QStringLiteral("cache")));
        // Any message counts as a failure: ingest is then reported as -1 and the exit code is 1.
        QObject::connect(&library, &GuideLibrary::message, [&](const QString &line) {
            std::fprintf(stderr, "message: %s\n", qPrintable(line));
            failed = true;
        });
        library.setPlaylistGuides({guide});
        QElapsedTimer total, gap;
        QTimer ticker;
        // As in runUntil, the longest gap between ticks of a 1 ms timer is the longest the main
        // thread did not respond.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        ticker.start(1);
        total.start();
        gap.start();
        library.refreshAll();
        // Polls until the library is no longer busy, giving up after 300 s; the gap still open at
        // the end is folded in after the loop.
        while (library.busy() && total.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        stall = std::max(stall, gap.nsecsElapsed() / 1e6);
        ingestS = total.nsecsElapsed() / 1e9;

        // A page of seven channels, as the tool tips and banner ask.
        GuideStore &store = library.store();
        std::vector<double> samples;
        int answered = 0;
        for (int round = 0; round < 300; ++round) {
            QElapsedTimer t;
            t.start();
            for (int c = 0; c < 7; ++c) {
                // Channel ids walk through (round * 7 + c) % channels, so with 1000 channels the
                // 2100 lookups wrap after 1000; only lookups with both now and next count as
                // answered.
                const auto nn = store.nowNext(QStringLiteral("ch%1.example").arg((round * 7 + c) % channels), now);
                answered += nn.now && nn.next;
            }
            samples.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("guide_nownext_ms=%.3f\nguide_nownext_answered=%d/%d\n", median(samples), answered, 300 * 7);
    }
    const long hwm = vmHwmKb();
    std::printf("guide_ingest_s_500k=%.2f\n", failed ? -1.0 : ingestS);
    std::printf("guide_peak_rss_mb=%.1f\nguide_rss_before_ingest_mb=%.1f\n", hwm / 1024.0, hwmBefore / 1024.0);
    std::printf("max_ui_stall_ms=%.1f\n", stall);
    std::printf("guide_db_mb=%.1f\n", QFileInfo(db).size() / 1048576.0);

    // A restart: a fresh connection on the existing file, one page.
    std::vector<double> restarts;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        // The timing includes opening a new connection each round; a short page is reported on
        // stderr without failing the run.
        GuideStore store(db);
        int answered = 0;
        for (int c = 0; c < 7; ++c)
            answered += bool(store.nowNext(QStringLiteral("ch%1.example").arg((i * 7 + c) % channels), now).now);
        restarts.push_back(t.nsecsElapsed() / 1e6);
        if (answered != 7)
            std::fprintf(stderr, "restart: only %d of 7 answered\n", answered);
    }
    std::printf("guide_restart_ms=%.2f\n", median(restarts));

    // Reference: inflating and parsing alone.
    QElapsedTimer read;
    read.start();
    // Inflating and parsing without storing, the base of the ratio below, whose denominator is
    // floored at one microsecond.
    const auto r = guideimport::readFile(guide);
    const double readS = read.nsecsElapsed() / 1e9;
    std::printf("guide_read_only_s_500k=%.2f\n", r.ok ? readS : -1.0);
    std::printf("guide_ingest_ratio=%.2f\n", ingestS / std::max(readS, 1e-6));
    return failed || !r.ok ? 1 : 0;
}
