/*
 * Runs the grid's guide-store reads on a dedicated thread. ask increments a generation counter
 * shared with the Worker through a shared_ptr, then queues Worker::run on that thread. run checks
 * its request's generation against the counter before starting and between channels, so only the
 * newest request runs to the end. Its result is posted back to the owner's thread and emitted
 * there as ready. The store is created inside run, so it belongs to the worker thread.
 */
#include "guide/gridquery.h"

#include <QMetaObject>

// Lives on the query thread; its store is made there, on first use.
class GridQuery::Worker : public QObject
{
public:
    Worker(const QString &path, std::shared_ptr<std::atomic<int>> latest, GridQuery *owner)
        : m_path(path)
        , m_latest(std::move(latest))
        , m_owner(owner)
    {
    }

    void run(const GridQuery::Request &r)
    {
        if (r.generation != m_latest->load())
            return; // a newer one is queued behind this
        if (!m_store)
            m_store = std::make_unique<GuideStore>(m_path);
        GridQuery::Programmes out;
        for (const QString &id : r.guideIds) {
            if (r.generation != m_latest->load())
                return;
            // One store read per guide id, grouped by id so the view can match the results to its
            // rows.
            out.insert(id, m_store->programmes(id, r.from, r.to));
        }
        // Queued to the owner's thread; the owner outlives this thread.
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, r, out = std::move(out)] {
            // The request's own from and to travel with the answer, so the receiver can tell which
            // hours were read.
            emit owner->ready(r.generation, r.from, r.to, out);
        }, Qt::QueuedConnection);
    }

private:
    QString m_path;
    std::shared_ptr<std::atomic<int>> m_latest;
    GridQuery *m_owner;
    std::unique_ptr<GuideStore> m_store;
};

GridQuery::GridQuery(const QString &storePath, QObject *parent)
    : QObject(parent)
    , m_latestShared(std::make_shared<std::atomic<int>>(0))
    , m_latest(*m_latestShared)
{
    // Registers the hash type with Qt's meta-type system, so it can be carried by queued
    // connections.
    qRegisterMetaType<GridQuery::Programmes>();
    m_worker = new Worker(storePath, m_latestShared, this);
    // The worker has no parent, so it can be moved to the thread; deleteLater on finished removes
    // it once the thread's loop stops.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("grid guide"));
    m_thread.start();
}

GridQuery::~GridQuery()
{
    ++m_latest; // whatever runs stops at the next channel
    // quit lets the current run return first; wait blocks until the thread has stopped, before the
    // members go away.
    m_thread.quit();
    m_thread.wait();
}

int GridQuery::ask(const QStringList &guideIds, qint64 from, qint64 to)
{
    // The increment makes every earlier request stale at once, including ones still queued; the
    // first ask returns 1.
    const int generation = ++m_latest;
    Request r{generation, guideIds, from, to};
    Worker *w = m_worker;
    // The request is copied into the lambda and run later, on the worker's thread, through its
    // event queue.
    QMetaObject::invokeMethod(w, [w, r] { w->run(r); }, Qt::QueuedConnection);
    return generation;
}
