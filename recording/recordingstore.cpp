/*
 * Keeps recordings and series rules in one SQLite file through a Qt connection that only this
 * object uses. The constructor opens the file and brings its schema up to date, and every other
 * method returns empty, zero or false while that has failed. Rows pass between the table and
 * Recording through RecordingColumns and readRecording, which read by position, and through
 * bindRecording, which binds in the column order of the INSERT and UPDATE statements. A failing
 * query leaves its text in m_error, which is mutable so that const readers can record it too.
 */
#include "recording/recordingstore.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>
#include <iterator>

namespace {

constexpr int SchemaVersion = 1;
// SQLite waits this long for a lock held by another connection before a query fails.
constexpr int BusyTimeoutMs = 2000;

// Indexed by the State enum's value, so the order must match the enum; states are stored as these
// words.
const char *const StateNames[] = {"scheduled", "recording", "done", "failed", "interrupted", "cancelled"};

RecordingStore::State stateOf(const QString &name)
{
    for (int i = 0; i < int(std::size(StateNames)); ++i) {
        if (name == QLatin1String(StateNames[i]))
            return RecordingStore::State(i);
    }
    // A word that names no state, such as one from a damaged row, reads as Failed.
    return RecordingStore::State::Failed;
}

// Positions here are the indices readRecording reads: id is 0 and began is 14.
const QString RecordingColumns = QStringLiteral(
    "id, channel, address, programme, start, stop, pad_before, pad_after, series, state, reason, file, parts, late, began");

RecordingStore::Recording readRecording(const QSqlQuery &q)
{
    RecordingStore::Recording r;
    r.id = q.value(0).toLongLong();
    r.channel = q.value(1).toString();
    r.address = q.value(2).toByteArray();
    r.programme = q.value(3).toString();
    r.start = q.value(4).toLongLong();
    r.stop = q.value(5).toLongLong();
    r.padBefore = q.value(6).toInt();
    r.padAfter = q.value(7).toInt();
    r.series = q.value(8).toLongLong();
    r.state = stateOf(q.value(9).toString());
    r.reason = q.value(10).toString();
    r.file = q.value(11).toString();
    r.parts = q.value(12).toInt();
    r.late = q.value(13).toBool();
    r.began = q.value(14).toLongLong();
    return r;
}

// A null string binds as NULL: the columns want text, empty or not.
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The same for the address blob, which is also NOT NULL.
QByteArray bytes(const QByteArray &b)
{
    return b.isNull() ? QByteArray("") : b;
}

// Binds 14 values, without id, in the order of the INSERT and UPDATE column lists; update then
// adds the id for its WHERE clause.
void bindRecording(QSqlQuery &q, const RecordingStore::Recording &r)
{
    q.addBindValue(text(r.channel));
    q.addBindValue(bytes(r.address));
    q.addBindValue(text(r.programme));
    q.addBindValue(r.start);
    q.addBindValue(r.stop);
    q.addBindValue(r.padBefore);
    q.addBindValue(r.padAfter);
    q.addBindValue(r.series);
    q.addBindValue(RecordingStore::stateName(r.state));
    q.addBindValue(text(r.reason));
    q.addBindValue(text(r.file));
    q.addBindValue(r.parts);
    q.addBindValue(r.late ? 1 : 0);
    q.addBindValue(r.began);
}

} // namespace

QString RecordingStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/vistrel/recordings.sqlite");
}

QString RecordingStore::stateName(State state)
{
    return QLatin1String(StateNames[int(state)]);
}

RecordingStore::RecordingStore(const QString &path)
    : m_path(path)
    , m_connection(QStringLiteral("recordings-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // SQLite does not make folders, so the parent folder is made before opening.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Its addresses may hold an account's password.
    keepPrivate(path);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // m_open stays false, so callers must check isOpen and lastError.
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        return;
    }
    m_open = ensureSchema();
}

RecordingStore::~RecordingStore()
{
    m_db.close();
    // m_db is emptied before removeDatabase so that no handle still refers to the connection as it
    // is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool RecordingStore::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

bool RecordingStore::ensureSchema()
{
    QSqlQuery q(m_db);
    // A new, empty file reports version 0.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        m_error = q.lastError().text();
        return false;
    }
    const int version = q.value(0).toInt();
    if (version == SchemaVersion)
        return true;
    if (version > SchemaVersion) {
        m_error = QStringLiteral("the recordings file is of a newer version");
        return false;
    }
    if (!m_db.transaction())
        return false;
    // All statements and the version run in one transaction, so a failure leaves user_version
    // unchanged and the next open tries again; IF NOT EXISTS lets tables that are already there
    // stay.
    const bool ok =
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS recordings ("
                            "id INTEGER PRIMARY KEY, channel TEXT NOT NULL, address BLOB NOT NULL, "
                            "programme TEXT NOT NULL DEFAULT '', start INTEGER NOT NULL, stop INTEGER NOT NULL DEFAULT 0, "
                            "pad_before INTEGER NOT NULL DEFAULT 0, pad_after INTEGER NOT NULL DEFAULT 0, "
                            "series INTEGER NOT NULL DEFAULT 0, state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', "
                            "file TEXT NOT NULL DEFAULT '', parts INTEGER NOT NULL DEFAULT 0, "
                            "late INTEGER NOT NULL DEFAULT 0, began INTEGER NOT NULL DEFAULT 0)"))
        && exec(QStringLiteral("CREATE INDEX IF NOT EXISTS recordings_state ON recordings(state, start)"))
        && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS series ("
                               "id INTEGER PRIMARY KEY, channel TEXT NOT NULL, address BLOB NOT NULL, "
                               "title TEXT NOT NULL, pad_before INTEGER NOT NULL DEFAULT 0, "
                               "pad_after INTEGER NOT NULL DEFAULT 0, UNIQUE(address, title))"))
        && exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
    if (!ok) {
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}

QList<RecordingStore::Recording> RecordingStore::recordings() const
{
    QList<Recording> out;
    if (!m_open)
        return out;
    QSqlQuery q(m_db);
    // Newest start first; id breaks ties between rows with the same start.
    if (!q.exec(QStringLiteral("SELECT %1 FROM recordings ORDER BY start DESC, id DESC").arg(RecordingColumns))) {
        m_error = q.lastError().text();
        return out;
    }
    while (q.next())
        out.append(readRecording(q));
    return out;
}

QList<RecordingStore::Recording> RecordingStore::pending() const
{
    QList<Recording> out;
    if (!m_open)
        return out;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM recordings WHERE state IN ('scheduled', 'recording') ORDER BY start, id")
                    .arg(RecordingColumns))) {
        m_error = q.lastError().text();
        return out;
    }
    while (q.next())
        out.append(readRecording(q));
    return out;
}

// Gives nullopt both for an unknown id and for a failed query.
std::optional<RecordingStore::Recording> RecordingStore::recording(qint64 id) const
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM recordings WHERE id = ?").arg(RecordingColumns));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return readRecording(q);
}

// The id column is left out so that SQLite assigns one, which is then written back into the
// caller's struct; its id on input is ignored.
bool RecordingStore::add(Recording &recording)
{
    if (!m_open)
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO recordings (channel, address, programme, start, stop, pad_before, pad_after, "
                             "series, state, reason, file, parts, late, began) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    bindRecording(q, recording);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    recording.id = q.lastInsertId().toLongLong();
    return true;
}

bool RecordingStore::update(const Recording &recording)
{
    if (!m_open)
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE recordings SET channel=?, address=?, programme=?, start=?, stop=?, pad_before=?, "
                             "pad_after=?, series=?, state=?, reason=?, file=?, parts=?, late=?, began=? WHERE id=?"));
    bindRecording(q, recording);
    q.addBindValue(recording.id);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    // False also when no row has this id, though the query ran and m_error is not changed.
    return q.numRowsAffected() == 1;
}

bool RecordingStore::remove(qint64 id)
{
    if (!m_open)
        return false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM recordings WHERE id = ?"));
    q.addBindValue(id);
    // True even when no row matched, since only the query's success is returned.
    return q.exec();
}

// Only rows still in 'recording' change; returns 0 when the store is closed or the query fails.
int RecordingStore::markInterrupted(const QString &reason)
{
    if (!m_open)
        return 0;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE recordings SET state = 'interrupted', reason = ? WHERE state = 'recording'"));
    q.addBindValue(reason);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return 0;
    }
    return q.numRowsAffected();
}

QList<RecordingStore::Series> RecordingStore::series() const
{
    QList<Series> out;
    if (!m_open)
        return out;
    QSqlQuery q(m_db);
    // In id order, that is, in the order the rules were added.
    if (!q.exec(QStringLiteral("SELECT id, channel, address, title, pad_before, pad_after FROM series ORDER BY id")))
        return out;
    while (q.next()) {
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toByteArray(), q.value(3).toString(),
                    q.value(4).toInt(), q.value(5).toInt()});
    }
    return out;
}

bool RecordingStore::addSeries(Series &series)
{
    if (!m_open)
        return false;
    QSqlQuery q(m_db);
    // With UNIQUE(address, title), a rule added again is ignored and keeps its existing channel
    // and padding.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO series (channel, address, title, pad_before, pad_after) VALUES (?,?,?,?,?)"));
    q.addBindValue(text(series.channel));
    q.addBindValue(bytes(series.address));
    q.addBindValue(text(series.title));
    q.addBindValue(series.padBefore);
    q.addBindValue(series.padAfter);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    QSqlQuery id(m_db);
    // Looked up rather than read from lastInsertId so that an ignored duplicate still gives back
    // the id of the rule already there.
    id.prepare(QStringLiteral("SELECT id FROM series WHERE address = ? AND title = ?"));
    id.addBindValue(bytes(series.address));
    id.addBindValue(text(series.title));
    if (!id.exec() || !id.next())
        return false;
    series.id = id.value(0).toLongLong();
    return true;
}

bool RecordingStore::removeSeries(qint64 id)
{
    if (!m_open)
        return false;
    if (!m_db.transaction())
        return false;
    QSqlQuery rule(m_db);
    rule.prepare(QStringLiteral("DELETE FROM series WHERE id = ?"));
    rule.addBindValue(id);
    QSqlQuery planned(m_db);
    // Only recordings that have not begun go; recording, done, failed and interrupted ones keep
    // their series id. Cancelled rows exist to stop the rule scheduling them again, so they go
    // with it.
    planned.prepare(QStringLiteral("DELETE FROM recordings WHERE series = ? AND state IN ('scheduled', 'cancelled')"));
    planned.addBindValue(id);
    if (!rule.exec() || !planned.exec()) {
        // Either text may be empty; the two are joined as they are.
        m_error = rule.lastError().text() + planned.lastError().text();
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}
