#pragma once

#include "guide/guidestore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

// The grid's reads of the guide store, on a thread of their own with a
// connection of their own: the rows and hours the grid asks for, one index
// seek per channel. A newer request makes older ones stale: they stop
// between channels and report nothing, so scrolling fast never queues work.
class GridQuery : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        int generation = 0;
        QStringList guideIds; // each once
        qint64 from = 0;
        qint64 to = 0;
    };
    using Programmes = QHash<QString, QList<GuideStore::Programme>>;

    explicit GridQuery(const QString &storePath, QObject *parent = nullptr);
    ~GridQuery() override;

    // From the user interface's thread; the answer comes as ready().
    // Returns the request's generation.
    int ask(const QStringList &guideIds, qint64 from, qint64 to);
    int latestGeneration() const { return m_latest.load(); }

signals:
    void ready(int generation, qint64 from, qint64 to, const GridQuery::Programmes &programmes);

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::shared_ptr<std::atomic<int>> m_latestShared;
    std::atomic<int> &m_latest;
};

Q_DECLARE_METATYPE(GridQuery::Programmes)
