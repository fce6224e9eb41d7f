#include "guide/guidestore.h"

#include "platform/atomicfile.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QVariant>

namespace {

// 1: the first guide store; 2: programmes.catchup_id; 3: programmes.episode.
constexpr int SchemaVersion = 3;
const QChar NameSeparator(0x1f);

// Errors that say the file is not (or no longer) a database.
bool isBrokenFile(const QSqlError &e)
{
    const QString code = e.nativeErrorCode();
    return code == u"26" || code == u"11"; // SQLITE_NOTADB, SQLITE_CORRUPT
}

// A channel id belongs to the first source that declares it: two guides
// that happen to use one id never merge their programmes. Programmes of an
// id no source declares are all read, as before. The channel id is bound
// once more for it, right after the "channel = ?" it follows.
QString ownSource()
{
    return QStringLiteral(" AND source = COALESCE((SELECT source FROM channels WHERE id = ? ORDER BY source"
                          " LIMIT 1), source)");
}

// Errors of a file or folder that cannot be written.
bool isUnwritable(const QSqlError &e)
{
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 8 || code == 14; // SQLITE_READONLY, SQLITE_CANTOPEN
}

QString storedColumns()
{
    return QStringLiteral("channel, start, stop, title, sub_title, description, category, catchup_id, episode");
}

GuideStore::Programme readProgramme(const QSqlQuery &q)
{
    GuideStore::Programme p;
    p.channel = q.value(0).toString();
    p.start = q.value(1).toLongLong();
    p.stop = q.value(2).toLongLong();
    p.title = q.value(3).toString();
    p.subTitle = q.value(4).toString();
    p.description = q.value(5).toString();
    p.category = q.value(6).toString();
    p.catchupId = q.value(7).toString();
    p.episode = q.value(8).toString();
    return p;
}

} // namespace

QString GuideStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistrel/guide.sqlite");
}

GuideStore::GuideStore(const QString &path)
    : m_path(path)
{
    static QAtomicInteger<quint64> serial;
    // One connection per object and thread: Qt's connections may be used
    // only by the thread that opened them.
    m_connection = QStringLiteral("vistrel.guide.%1.%2")
                       .arg(quintptr(QThread::currentThread()), 0, 16)
                       .arg(serial.fetchAndAddRelaxed(1));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Its sources' addresses hold an account's password (xmltv.php?...);
    // SQLite makes its journal files with the database's permissions.
    keepPrivate(m_path);
    m_open = open();
    if (!m_open && m_brokenFile)
        rebuild(); // only a cache: start again with an empty guide
}

bool GuideStore::isDamaged()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")) || !q.next())
        return isBrokenFile(q.lastError()) || !m_open;
    return q.value(0).toString() != u"ok";
}

bool GuideStore::reopen()
{
    return reopenAfter([] {});
}

bool GuideStore::rebuild()
{
    return reopenAfter([this] {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(m_path + QLatin1String(suffix));
        keepPrivate(m_path);
    });
}

// Statements belong to the connection: they go before it closes.
void GuideStore::closeConnection()
{
    if (m_inTransaction)
        rollbackSource();
    for (auto *q : {&m_qNow, &m_qNext, &m_qRunning, &m_qRange, &m_qLastStop, &m_insertProgramme, &m_insertChannel})
        q->reset();
    m_db.close();
}

bool GuideStore::reopenAfter(const std::function<void()> &whileClosed)
{
    closeConnection();
    whileClosed();
    m_open = open();
    return m_open;
}

GuideStore::~GuideStore()
{
    closeConnection();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool GuideStore::open()
{
    m_readOnly = false;
    if (openAs(m_path, {}))
        return true;
    if (m_brokenFile || !m_cannotWrite || !QFileInfo(m_path).isFile())
        return false;
    // A cache folder that cannot be written: the log needs a shared-memory
    // file beside the database, so the guide is read as it was last folded
    // into the file, without one.
    m_db.close();
    const QString uri = QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
    if (!openAs(uri, QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")))
        return false;
    m_readOnly = true;
    return true;
}

bool GuideStore::openAs(const QString &name, const QString &options)
{
    m_db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                 : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(name);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ReaderBusyTimeoutMs) + options);
    m_brokenFile = false;
    m_cannotWrite = false;
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        m_cannotWrite = isUnwritable(m_db.lastError());
        return false;
    }
    return ensureSchema();
}

bool GuideStore::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        return fail(q);
    return true;
}

bool GuideStore::fail(const QSqlQuery &q)
{
    m_error = q.lastError().text();
    m_failed = true;
    return false;
}

bool GuideStore::ensureSchema()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        m_error = q.lastError().text();
        m_brokenFile = isBrokenFile(q.lastError());
        m_cannotWrite = isUnwritable(q.lastError());
        return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next() && q.value(0).toString() != u"wal") {
        q.finish();
        // Persistent in the file: set once, by whoever opens it first.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    q.finish();
    // WAL commits stay atomic with NORMAL; only the last commits may be lost
    // on a power cut, and this is a cache.
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    m_failed = false;
    m_catchupColumn = true;
    m_episodeColumn = true;
    if (version == 1 || version == 2)
        upgradeFromEarlierVersion();
    if (version == 1 || version == 2 || version == SchemaVersion) {
        m_catchupColumn = hasColumn(QStringLiteral("programmes"), QStringLiteral("catchup_id"));
        m_episodeColumn = hasColumn(QStringLiteral("programmes"), QStringLiteral("episode"));
        // Stores made before channel ids were read per source; a read-only
        // store goes on without it (lookups scan the channels).
        QSqlQuery(m_db).exec(QStringLiteral("CREATE INDEX IF NOT EXISTS channels_id ON channels(id, source)"));
        return true;
    }

    const QStringList schema = {
        QStringLiteral("DROP TABLE IF EXISTS programmes"),
        QStringLiteral("DROP TABLE IF EXISTS channels"),
        QStringLiteral("DROP TABLE IF EXISTS sources"),
        QStringLiteral("CREATE TABLE sources(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,"
                       " fetched_at INTEGER NOT NULL DEFAULT 0, shift_hours REAL NOT NULL DEFAULT 0,"
                       " channels INTEGER NOT NULL DEFAULT 0, programmes INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE channels(source INTEGER NOT NULL, id TEXT NOT NULL, names TEXT, icon TEXT,"
                       " PRIMARY KEY(source, id))"),
        QStringLiteral("CREATE TABLE programmes(source INTEGER NOT NULL, channel TEXT NOT NULL,"
                       " start INTEGER NOT NULL, stop INTEGER NOT NULL, title TEXT, sub_title TEXT,"
                       " description TEXT, category TEXT, catchup_id TEXT, episode TEXT)"),
        QStringLiteral("CREATE INDEX programmes_channel_start ON programmes(channel, start)"),
        QStringLiteral("CREATE INDEX channels_id ON channels(id, source)"),
        QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion),
    };
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // Another connection may have made it meanwhile.
    if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next() && q.value(0).toInt() == SchemaVersion) {
        q.finish();
        return exec(QStringLiteral("COMMIT"));
    }
    q.finish();
    for (const QString &sql : schema) {
        if (!exec(sql)) {
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    return exec(QStringLiteral("COMMIT"));
}

// The guide of an earlier version stays: columns are added, nothing copied.
// Another connection may have upgraded it meanwhile; a store that cannot be
// written is read without the archive's names (see programmeColumns).
void GuideStore::upgradeFromEarlierVersion()
{
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next() && q.value(0).toInt() < SchemaVersion) {
        const int version = q.value(0).toInt();
        q.finish();
        if ((version < 2 && !exec(QStringLiteral("ALTER TABLE programmes ADD COLUMN catchup_id TEXT")))
            || !exec(QStringLiteral("ALTER TABLE programmes ADD COLUMN episode TEXT"))
            || !exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion))) {
            exec(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    q.finish();
    exec(QStringLiteral("COMMIT"));
}

bool GuideStore::hasColumn(const QString &table, const QString &column) const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return false;
    while (q.next()) {
        if (q.value(1).toString() == column)
            return true;
    }
    return false;
}

QString GuideStore::programmeColumns() const
{
    if (m_catchupColumn && m_episodeColumn)
        return storedColumns();
    return QStringLiteral("channel, start, stop, title, sub_title, description, category, %1, %2")
        .arg(m_catchupColumn ? QStringLiteral("catchup_id") : QStringLiteral("NULL"),
             m_episodeColumn ? QStringLiteral("episode") : QStringLiteral("NULL"));
}

QSqlQuery &GuideStore::prepared(std::unique_ptr<QSqlQuery> &slot, const QString &sql) const
{
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(m_db);
        slot->setForwardOnly(true);
        if (!slot->prepare(sql))
            m_error = slot->lastError().text();
    }
    return *slot;
}

// Every query finishes its statement before returning: an open read would
// hold its snapshot of the file and keep later reads on the old guide.

QString GuideStore::sourceOf(const QString &channelId) const
{
    if (!m_open)
        return {};
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT key FROM sources WHERE id = COALESCE((SELECT source FROM channels WHERE id = ?"
                             " ORDER BY source LIMIT 1), (SELECT source FROM programmes WHERE channel = ? LIMIT 1))"));
    q.addBindValue(channelId);
    q.addBindValue(channelId);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

GuideStore::NowNext GuideStore::nowNext(const QString &channelId, qint64 nowUtc) const
{
    NowNext out;
    if (!m_open)
        return out;
    QSqlQuery &now = prepared(m_qNow, QStringLiteral("SELECT %1 FROM programmes WHERE channel = ?%2 AND start <= ?"
                                                     " AND stop > ? ORDER BY start DESC LIMIT 1")
                                          .arg(programmeColumns(), ownSource()));
    now.addBindValue(channelId);
    now.addBindValue(channelId);
    now.addBindValue(nowUtc);
    now.addBindValue(nowUtc);
    if (now.exec() && now.next())
        out.now = readProgramme(now);
    now.finish();

    QSqlQuery &next = prepared(m_qNext, QStringLiteral("SELECT %1 FROM programmes WHERE channel = ?%2 AND start >= ?"
                                                       " ORDER BY start LIMIT 1")
                                            .arg(programmeColumns(), ownSource()));
    next.addBindValue(channelId);
    next.addBindValue(channelId);
    next.addBindValue(out.now ? out.now->stop : nowUtc + 1);
    if (next.exec() && next.next())
        out.next = readProgramme(next);
    next.finish();
    return out;
}

QList<GuideStore::Programme> GuideStore::programmes(const QString &channelId, qint64 fromUtc, qint64 toUtc,
                                                    int limit) const
{
    QList<Programme> out;
    if (!m_open || limit == 0)
        return out;
    // Two seeks on the (channel, start) index, whatever the channel holds
    // before or after: the programme running at fromUtc, then those that
    // start in the range, at most `limit` in all.
    QSqlQuery &running = prepared(m_qRunning, QStringLiteral("SELECT %1 FROM programmes WHERE channel = ?%2 AND start < ?"
                                                             " ORDER BY start DESC LIMIT 1")
                                                  .arg(programmeColumns(), ownSource()));
    running.addBindValue(channelId);
    running.addBindValue(channelId);
    running.addBindValue(fromUtc);
    if (running.exec() && running.next()) {
        Programme p = readProgramme(running);
        if (p.stop > fromUtc)
            out.append(std::move(p));
    }
    running.finish();

    QSqlQuery &q = prepared(m_qRange, QStringLiteral("SELECT %1 FROM programmes WHERE channel = ?%2 AND start >= ?"
                                                     " AND start < ? ORDER BY start LIMIT ?")
                                          .arg(programmeColumns(), ownSource()));
    q.addBindValue(channelId);
    q.addBindValue(channelId);
    q.addBindValue(fromUtc);
    q.addBindValue(toUtc);
    q.addBindValue(limit < 0 ? qint64(-1) : qint64(limit - out.size())); // -1: no limit
    if (q.exec()) {
        while (q.next())
            out.append(readProgramme(q));
    }
    q.finish();
    return out;
}

QList<GuideStore::Channel> GuideStore::channels() const
{
    QList<Channel> out;
    if (!m_open)
        return out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QSet<QString> seen;
    if (q.exec(QStringLiteral("SELECT id, names, icon FROM channels ORDER BY source"))) {
        while (q.next()) {
            Channel c;
            c.id = q.value(0).toString();
            if (seen.contains(c.id))
                continue;
            seen.insert(c.id);
            const QString names = q.value(1).toString();
            if (!names.isEmpty())
                c.displayNames = names.split(NameSeparator);
            c.icon = q.value(2).toString();
            out.append(std::move(c));
        }
    }
    q.finish();
    return out;
}

GuideStore::Coverage GuideStore::coverage(const QString &channelId) const
{
    Coverage out;
    if (!m_open)
        return out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // Ends of the index only: MAX(stop) would read every programme of the
    // channel (millions in a hostile guide). The last to start is taken as
    // the last to end.
    q.prepare(QStringLiteral("SELECT (SELECT start FROM programmes WHERE channel = ?%1 ORDER BY start LIMIT 1),"
                             " (SELECT stop FROM programmes WHERE channel = ?%1 ORDER BY start DESC LIMIT 1)")
                  .arg(ownSource()));
    for (int i = 0; i < 4; ++i)
        q.addBindValue(channelId);
    if (q.exec() && q.next()) {
        out.firstStart = q.value(0).toLongLong();
        out.lastStop = q.value(1).toLongLong();
    }
    q.finish();
    return out;
}

bool GuideStore::expiresSoon(const QStringList &channelIds, qint64 withinSeconds, qint64 nowUtc) const
{
    if (!m_open)
        return false;
    // The last programme by start ends last, near enough, and is one seek.
    QSqlQuery &q = prepared(m_qLastStop, QStringLiteral("SELECT stop FROM programmes WHERE channel = ?%1"
                                                        " ORDER BY start DESC LIMIT 1")
                                             .arg(ownSource()));
    bool soon = false;
    for (const QString &id : channelIds) {
        q.addBindValue(id);
        q.addBindValue(id);
        if (q.exec() && q.next() && q.value(0).toLongLong() < nowUtc + withinSeconds)
            soon = true;
        q.finish();
        if (soon)
            break;
    }
    return soon;
}

std::optional<GuideStore::SourceInfo> GuideStore::source(const QString &key) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT fetched_at, channels, programmes FROM sources WHERE key = ?"));
    q.addBindValue(key);
    std::optional<SourceInfo> out;
    if (q.exec() && q.next())
        out = SourceInfo{key, q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt()};
    q.finish();
    return out;
}

bool GuideStore::removeSource(const QString &key)
{
    if (!m_open || m_inTransaction)
        return false;
    exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(WriterBusyTimeoutMs));
    m_failed = false;
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    for (const QString &sql : {QStringLiteral("DELETE FROM programmes WHERE source IN (SELECT id FROM sources WHERE key = ?)"),
                               QStringLiteral("DELETE FROM channels WHERE source IN (SELECT id FROM sources WHERE key = ?)"),
                               QStringLiteral("DELETE FROM sources WHERE key = ?")}) {
        QSqlQuery q(m_db);
        q.prepare(sql);
        q.addBindValue(key);
        if (!q.exec()) {
            fail(q);
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    return exec(QStringLiteral("COMMIT"));
}

void GuideStore::beginSource(const QString &key, const Shift &shift, qint64 nowUtc)
{
    if (m_inTransaction)
        rollbackSource();
    m_key = key;
    m_shift = shift;
    m_now = nowUtc;
    m_sourceId = -1;
    m_failed = !m_open || m_readOnly;
    m_channelCount = 0;
    m_programmeCount = 0;
    m_withoutStop = 0;
    m_error.clear();
    if (m_readOnly)
        m_error = QStringLiteral("the guide store cannot be written");
}

bool GuideStore::startTransaction()
{
    if (m_inTransaction)
        return true;
    if (m_failed)
        return false;
    // A writer waits for another writer a while; readers never wait for it.
    exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(WriterBusyTimeoutMs));
    exec(QStringLiteral("PRAGMA cache_size=-32768")); // 32 MB of pages for the bulk insert
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    m_inTransaction = true;

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO sources(key) VALUES(?)"));
    q.addBindValue(m_key);
    if (!q.exec())
        return fail(q);
    q.prepare(QStringLiteral("SELECT id FROM sources WHERE key = ?"));
    q.addBindValue(m_key);
    if (!q.exec() || !q.next())
        return fail(q);
    m_sourceId = q.value(0).toLongLong();
    q.finish();
    for (const QString &sql : {QStringLiteral("DELETE FROM programmes WHERE source = ?"),
                               QStringLiteral("DELETE FROM channels WHERE source = ?")}) {
        q.prepare(sql);
        q.addBindValue(m_sourceId);
        if (!q.exec())
            return fail(q);
    }
    m_insertChannel = std::make_unique<QSqlQuery>(m_db);
    m_insertProgramme = std::make_unique<QSqlQuery>(m_db);
    if (!m_insertChannel->prepare(QStringLiteral("INSERT OR IGNORE INTO channels(source, id, names, icon)"
                                                 " VALUES(?, ?, ?, ?)")))
        return fail(*m_insertChannel);
    if (!m_insertProgramme->prepare(QStringLiteral("INSERT INTO programmes(source, %1) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                        .arg(storedColumns())))
        return fail(*m_insertProgramme);
    return true;
}

bool GuideStore::addChannel(const Channel &channel)
{
    if (!startTransaction())
        return false;
    QSqlQuery &q = *m_insertChannel;
    q.bindValue(0, m_sourceId);
    q.bindValue(1, channel.id);
    q.bindValue(2, channel.displayNames.join(NameSeparator));
    q.bindValue(3, channel.icon);
    if (!q.exec())
        return fail(q);
    ++m_channelCount;
    return true;
}

bool GuideStore::addProgramme(const Programme &p)
{
    if (!startTransaction())
        return false;
    const auto channelShift = m_shift.channelHours.constFind(p.channel);
    const qint64 shift = qint64((channelShift != m_shift.channelHours.cend() ? *channelShift : m_shift.hours) * 3600);
    const qint64 start = p.start + shift;
    const qint64 stop = p.stop != 0 ? p.stop + shift : 0;
    if (stop != 0 && stop < m_now - KeepEndedSeconds)
        return true; // long over
    QSqlQuery &q = *m_insertProgramme;
    q.bindValue(0, m_sourceId);
    q.bindValue(1, p.channel);
    q.bindValue(2, start);
    q.bindValue(3, stop);
    q.bindValue(4, p.title);
    q.bindValue(5, p.subTitle);
    q.bindValue(6, p.description);
    q.bindValue(7, p.category);
    q.bindValue(8, p.catchupId.isEmpty() ? QVariant() : QVariant(p.catchupId));
    q.bindValue(9, p.episode.isEmpty() ? QVariant() : QVariant(p.episode));
    if (!q.exec())
        return fail(q);
    ++m_programmeCount;
    if (stop == 0)
        ++m_withoutStop;
    return true;
}

bool GuideStore::commitSource()
{
    if (!m_inTransaction || m_failed) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the guide holds no programmes");
        rollbackSource();
        return false;
    }
    if (m_programmeCount == 0) {
        // A guide without a single programme replaces nothing.
        rollbackSource();
        m_error = QStringLiteral("the guide holds no programmes");
        return false;
    }
    QSqlQuery q(m_db);
    if (m_withoutStop > 0) {
        // Programmes without stop end where their channel's next one starts
        // (one pass over the index, whatever order the guide was in).
        q.prepare(QStringLiteral(
            "UPDATE programmes SET stop = COALESCE((SELECT n.start FROM programmes n"
            " WHERE n.channel = programmes.channel AND n.start > programmes.start AND n.source = programmes.source"
            " ORDER BY n.start LIMIT 1), start) WHERE source = ? AND stop = 0"));
        q.addBindValue(m_sourceId);
        if (!q.exec()) {
            fail(q);
            rollbackSource();
            return false;
        }
    }
    q.prepare(QStringLiteral("DELETE FROM programmes WHERE stop < ?"));
    q.addBindValue(m_now - KeepEndedSeconds);
    bool ok = q.exec();
    if (ok) {
        q.prepare(QStringLiteral("UPDATE sources SET fetched_at = ?, shift_hours = ?, channels = ?,"
                                 " programmes = (SELECT COUNT(*) FROM programmes WHERE source = ?) WHERE id = ?"));
        q.addBindValue(m_now);
        q.addBindValue(m_shift.hours);
        q.addBindValue(m_channelCount);
        q.addBindValue(m_sourceId);
        q.addBindValue(m_sourceId);
        ok = q.exec();
    }
    if (!ok) {
        fail(q);
        rollbackSource();
        return false;
    }
    m_insertChannel.reset();
    m_insertProgramme.reset();
    if (!exec(QStringLiteral("COMMIT"))) {
        rollbackSource();
        return false;
    }
    m_inTransaction = false;
    // The log holds the whole guide now; fold it into the file and shrink it.
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    m_failed = false;
    return true;
}

void GuideStore::rollbackSource()
{
    m_insertChannel.reset();
    m_insertProgramme.reset();
    if (m_inTransaction) {
        const QString error = m_error;
        exec(QStringLiteral("ROLLBACK"));
        // A large transaction spills into the log before its commit; rolled
        // back (a full disk, a broken guide) the log would keep that size.
        exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        m_error = error;
    }
    m_inTransaction = false;
}
