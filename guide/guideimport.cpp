/*
 * Streams one guide file through GzipStream into an xmltv::Reader and, when a store is given, into
 * that store, collecting counts and one error line in a Result. run reads the file in
 * ReadChunkBytes pieces. The gzip sink feeds the reader and returns false once the store has
 * failed or a stop was asked for, which ends the read loop. importFile opens the source in the
 * store before run, and run closes it by committing on success or rolling back on any failure.
 * readFile passes no store, so the file is only inflated, parsed and counted.
 */
#include "guide/guideimport.h"

#include "guide/gzipstream.h"
#include "guide/xmltvreader.h"

#include <QFile>

namespace guideimport {
namespace {

Result run(GuideStore *store, const QString &path, const Progress &progress, const std::atomic<bool> *cancel)
{
    Result r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("cannot read the guide: %1").arg(file.errorString());
        return r;
    }
    const qint64 size = file.size();
    // After the first failed insert no more rows go to the store; the failure reaches the read
    // loop through the gzip sink's return value.
    bool storeFailed = false;
    xmltv::Reader reader(
        [&](xmltv::Channel &&c) {
            ++r.channels;
            if (store && !storeFailed && !store->addChannel(c))
                storeFailed = true;
        },
        [&](xmltv::Programme &&p) {
            ++r.programmes;
            if (store && !storeFailed && !store->addProgramme(p))
                storeFailed = true;
        });
    // A null cancel means the read cannot be stopped.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    // A false return ends inflation, so gzip.addData fails and the loop breaks at the next chunk.
    GzipStream gzip([&](const QByteArray &xml) { return reader.addData(xml) && !storeFailed && !cancelled(); });

    // One buffer serves every read; it is left uninitialised because only the first n bytes read
    // are passed on.
    QByteArray chunk(ReadChunkBytes, Qt::Uninitialized);
    int lastPercent = -1;
    bool ok = true;
    qint64 done = 0;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0) {
            r.error = QStringLiteral("cannot read the guide: %1").arg(file.errorString());
            ok = false;
            break;
        }
        // Zero bytes read marks the end of the file.
        if (n == 0)
            break;
        done += n;
        if (!gzip.addData(QByteArrayView(chunk.constData(), n))) {
            ok = false;
            break;
        }
        // Example: 262144 of 1000000 bytes gives 26. Progress is reported only when the percentage
        // changes, so at most once per percent; a file of unknown or zero size reports -1 once.
        const int percent = size > 0 ? int(done * 100 / size) : -1;
        if (progress && percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    }
    // The finish calls run only after a clean loop; they flush what the inflater and parser still
    // hold.
    ok = ok && gzip.finish() && reader.finish();
    r.skipped = reader.skipped();
    r.documentBytes = gzip.documentBytes();
    if (!ok && r.error.isEmpty()) {
        // The first cause wins: a stop asked for, the bytes, the XML, the store.
        r.error = cancelled()                 ? QStringLiteral("stopped")
                  : !gzip.error().isEmpty()   ? gzip.error()
                  : !reader.error().isEmpty() ? reader.error()
                  : store                     ? QStringLiteral("cannot store the guide: %1").arg(store->lastError())
                                              : QStringLiteral("the guide could not be read");
    }
    if (store) {
        // A failed commit turns a successful read into a failure with the store's error; any
        // earlier failure rolls back, so the source's previous rows stay.
        if (ok && !store->commitSource()) {
            ok = false;
            r.error = store->lastError();
        } else if (!ok) {
            store->rollbackSource();
        }
    }
    r.ok = ok;
    return r;
}

} // namespace

Result importFile(GuideStore &store, const QString &path, const QString &key, const GuideStore::Shift &shift,
                  qint64 nowUtc, const Progress &progress, const std::atomic<bool> *cancel)
{
    // Must come before run, whose commit or rollback closes this source.
    store.beginSource(key, shift, nowUtc);
    return run(&store, path, progress, cancel);
}

Result readFile(const QString &path)
{
    return run(nullptr, path, {}, nullptr);
}

} // namespace guideimport
