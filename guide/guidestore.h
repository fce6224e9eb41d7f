#pragma once

#include "guide/xmltvreader.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The programme guide on disk: one SQLite file shared by every thread,
//   ~/.cache/vistrel/guide.sqlite
//     sources(id, key, fetched_at, shift_hours, channels, programmes)
//     channels(source, id, names, icon)            names joined by U+001F
//     programmes(source, channel, start, stop, title, sub_title, description, category, catchup_id)
//       index (channel, start): "what runs on X around T" is one seek
// Times are UTC seconds. A store of an older version is upgraded in place
// (columns added), never emptied.
//
// One object is one connection and belongs to the thread that made it: the
// user interface keeps one for its queries, an ingest makes its own on the
// worker thread. The file is in WAL mode, so the user interface reads the
// last committed guide while a writer's transaction is open and never waits
// for it.
//
// An ingest replaces one source's rows in a single transaction, begun with
// its first row and committed by commitSource(); anything else (an error, a
// guide that breaks off, the object destroyed) rolls it back and leaves the
// previous guide of that source whole.
class GuideStore
{
public:
    using Programme = xmltv::Programme;
    using Channel = xmltv::Channel;

    struct NowNext
    {
        std::optional<Programme> now;
        std::optional<Programme> next;
    };
    // The span of a channel's stored programmes.
    struct Coverage
    {
        qint64 firstStart = 0;
        qint64 lastStop = 0;
        double days() const { return lastStop > firstStart ? (lastStop - firstStart) / 86400.0 : 0; }
    };
    // tvg-shift of a playlist: hours added to every time of the guide; a
    // channel's own shift (by guide channel id) replaces the source's.
    struct Shift
    {
        double hours = 0;
        QHash<QString, double> channelHours;
    };
    struct SourceInfo
    {
        QString key;
        qint64 fetchedAt = 0;
        int channels = 0;
        int programmes = 0;
    };

    static constexpr qint64 KeepEndedSeconds = 7 * 86400; // older programmes are dropped
    static constexpr int ReaderBusyTimeoutMs = 50;         // the user interface never waits long
    static constexpr int WriterBusyTimeoutMs = 5000;

    // ~/.cache/vistrel/guide.sqlite
    static QString defaultPath();

    // Opens (and makes, when missing) the database at path. A file that is
    // not a database of this program is replaced by an empty one.
    explicit GuideStore(const QString &path = defaultPath());
    ~GuideStore();
    GuideStore(const GuideStore &) = delete;
    GuideStore &operator=(const GuideStore &) = delete;

    bool isOpen() const { return m_open; }
    // Open, but only for reading: a cache folder that cannot be written.
    // Every ingest then fails; queries answer from the stored guide.
    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; }
    QString lastError() const { return m_error; }
    // Whether SQLite's own quick check finds the file damaged (garbage past
    // its header, which opening does not notice).
    bool isDamaged();
    // Only a cache: the damaged file is removed and an empty store made.
    bool rebuild();
    // Opens the file again (another connection made it anew).
    bool reopen();

    // Queries: from any thread that owns this object; empty on any failure.
    NowNext nowNext(const QString &channelId, qint64 nowUtc) const;
    // Programmes of a channel that overlap [fromUtc, toUtc), by start: the
    // one running at fromUtc and those starting in the range, at most limit
    // of them (negative: all).
    QList<Programme> programmes(const QString &channelId, qint64 fromUtc, qint64 toUtc, int limit = -1) const;
    // Every channel of every source, each id once (the first source's).
    QList<Channel> channels() const;
    Coverage coverage(const QString &channelId) const;
    // True when one of these channels has programmes stored and its last one
    // ends before nowUtc + withinSeconds. Channels without any are ignored.
    bool expiresSoon(const QStringList &channelIds, qint64 withinSeconds, qint64 nowUtc) const;
    std::optional<SourceInfo> source(const QString &key) const;
    // The key (address) of the guide a channel's programmes are read from;
    // empty when none has it.
    QString sourceOf(const QString &channelId) const;
    // Drops one source's rows at once (a guide the viewer removed).
    bool removeSource(const QString &key);

    // Ingest: beginSource(), then rows, then commitSource() (or nothing, to
    // roll back). Programmes that ended KeepEndedSeconds before nowUtc are
    // dropped, from every source. A programme without stop ends where the
    // channel's next one starts; the last one without stop lasts no time.
    void beginSource(const QString &key, const Shift &shift, qint64 nowUtc);
    bool addChannel(const Channel &channel);
    bool addProgramme(const Programme &programme);
    bool commitSource();
    void rollbackSource();
    int channelsAdded() const { return m_channelCount; }
    int programmesAdded() const { return m_programmeCount; }

private:
    void closeConnection();
    bool reopenAfter(const std::function<void()> &whileClosed);
    bool open();
    bool openAs(const QString &name, const QString &options);
    bool ensureSchema();
    void upgradeFromEarlierVersion();
    bool hasColumn(const QString &table, const QString &column) const;
    QString programmeColumns() const;
    bool startTransaction();
    bool exec(const QString &sql);
    bool fail(const QSqlQuery &q);
    QSqlQuery &prepared(std::unique_ptr<QSqlQuery> &slot, const QString &sql) const;

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_brokenFile = false;
    bool m_cannotWrite = false;
    bool m_readOnly = false;
    bool m_catchupColumn = true;
    bool m_episodeColumn = true;
    mutable QString m_error;

    // Prepared once per connection.
    mutable std::unique_ptr<QSqlQuery> m_qNow, m_qNext, m_qRunning, m_qRange, m_qLastStop;
    std::unique_ptr<QSqlQuery> m_insertProgramme, m_insertChannel;

    // The ingest in progress.
    QString m_key;
    Shift m_shift;
    qint64 m_now = 0;
    qint64 m_sourceId = -1;
    bool m_inTransaction = false;
    bool m_failed = false;
    bool m_indexDropped = false;
    int m_channelCount = 0;
    int m_programmeCount = 0;
    int m_withoutStop = 0;
};
