/*
 * Runs and schedules recordings whose rows live in a RecordingStore and are read back by id. A
 * one-second timer calls tick, which starts a StreamRecorder on the shared worker thread when a
 * Scheduled row's padded start comes, and asks running recorders to stop at their padded end.
 * Recorders report back through fileStarted and ended, and recorder_ended writes the final state.
 * Every add and start first passes withinLimit, which enforces the account's connection limit.
 * begin must follow the setters; it recovers cut-off rows, schedules series and starts the timer.
 */
#include "recording/recordings.h"

#include "recording/recordingfile.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>

namespace {
constexpr int TickMs = 1000;

// Local hour and minute of epoch seconds, for messages.
QString hm(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("HH:mm"));
}
} // namespace

Recordings::Recordings(RecordingStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_thread.setObjectName(QStringLiteral("recordings"));
    m_timer.setInterval(TickMs);
    // Connected here, before any outside connection, so that Qt calls it first and later listeners
    // of changed() see marks() already updated.
    connect(&m_timer, &QTimer::timeout, this, &Recordings::tick);
    // First of all who hear of a change: the marks are new for the others.
    connect(this, &Recordings::changed, this, &Recordings::refreshMarks);
}

Recordings::~Recordings()
{
    m_timer.stop();
    // Files are whole up to their last piece; the rows say why they end here.
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        StreamRecorder *recorder = it.value();
        // Disconnected first so that ended no longer reaches recorder_ended, which would mark the
        // row Done and deleteLater a recorder deleted below.
        disconnect(recorder, nullptr, this, nullptr);
        // A blocking queued call needs the worker's event loop running. It returns once the
        // recorder has stopped.
        if (m_thread.isRunning())
            QMetaObject::invokeMethod(recorder, &StreamRecorder::stop, Qt::BlockingQueuedConnection);
        if (std::optional<Recording> r = m_store->recording(it.key())) {
            r->state = RecordingStore::State::Interrupted;
            r->reason = tr("The program was closed while recording");
            // A programme keeps its own end; an open-ended recording gets now, so the row is not
            // left without an end.
            r->stop = r->stop > 0 ? r->stop : now();
            m_store->update(*r);
        }
        m_finished.append(recorder);
    }
    m_active.clear();
    m_thread.quit();
    m_thread.wait();
    // Deleted only after wait, once the thread they live in no longer runs.
    qDeleteAll(m_finished);
}

void Recordings::setPadding(int beforeSeconds, int afterSeconds)
{
    // Before is limited to 0 through one hour and after to 0 through three hours. The values are
    // copied into rows and rules when they are made, so existing ones keep theirs.
    m_padBefore = std::clamp(beforeSeconds, 0, 3600);
    m_padAfter = std::clamp(afterSeconds, 0, 3 * 3600);
}

int Recordings::dueWithin(qint64 seconds) const
{
    const qint64 t = now();
    int n = 0;
    for (const Recording &r : m_store->pending()) {
        // from() includes padding.
        if (r.state == RecordingStore::State::Scheduled && r.from() <= t + seconds)
            ++n;
    }
    return n;
}

void Recordings::resumeCutOff()
{
    const qint64 t = now();
    for (Recording r : m_store->recordings()) {
        // A programme's recording (it has an end) cut off by a crash or a
        // close; one recorded from now has nothing to go back to.
        const bool cut = r.state == RecordingStore::State::Recording || r.state == RecordingStore::State::Interrupted;
        // Only rows with a programme end (stop > 0) that is still ahead and that no recorder is
        // handling.
        if (!cut || r.stop <= 0 || r.until() <= t || m_active.contains(r.id))
            continue;
        r.state = RecordingStore::State::Recording;
        r.reason.clear();
        r.late = true;
        QString why;
        // A row that never got a file starts over at part 1; one that wrote 2 parts goes on in
        // part 3.
        const int part = r.file.isEmpty() ? 1 : std::max(1, r.parts) + 1;
        if (withinLimit(r, &why) && startRecording(r, &why, part)) {
            m_store->update(r);
            emit message(tr("Recording \"%1\" goes on in part %2").arg(r.programme.isEmpty() ? r.channel : r.programme).arg(part));
        } else {
            r.state = RecordingStore::State::Interrupted;
            r.reason = why;
            m_store->update(r);
        }
    }
}

void Recordings::begin()
{
    // Runs before resumeCutOff, so the rows left Recording by the last run are seen as cut off.
    const int left = m_store->markInterrupted(tr("The program stopped while recording"));
    resumeCutOff();
    if (left > 0)
        emit changed();
    refreshSeries();
    tick();
    // Called directly because changed() may not have been emitted above.
    refreshMarks();
    m_timer.start();
}

bool Recordings::withinLimit(const Recording &recording, QString *why) const
{
    const std::optional<Target> target = m_targets ? m_targets(recording.address) : std::nullopt;
    // No target, no limit or no key means no limit applies.
    if (!target || target->connectionLimit <= 0 || target->limitKey.isEmpty())
        return true;
    // A recording without an end (record now) holds its connection until
    // the viewer stops it: it takes the time up to now, not all of the
    // future, so a series scheduled for tonight does not refuse it.
    const qint64 t = now();
    // An open-ended row counts as ending one second after max(now, its start). With now 19:40, a
    // record-now begun at 19:00 covers up to 19:40:01, so it overlaps a programme from 19:30 but
    // not one at 20:00.
    const auto until = [t](const Recording &r) { return r.until() > 0 ? r.until() : std::max(t, r.from()) + 1; };
    const qint64 from = recording.from();
    const qint64 end = until(recording);
    int taken = 0;
    QString other;
    for (const Recording &r : m_store->pending()) {
        if (r.id == recording.id)
            continue;
        // The spans [from, until) overlap unless one begins at or after the other ends.
        if (r.from() >= end || until(r) <= from)
            continue;
        // m_targets is set here, since target was found through it.
        const std::optional<Target> t = m_targets(r.address);
        if (t && t->limitKey == target->limitKey) {
            ++taken;
            other = r.programme.isEmpty() ? r.channel : r.programme;
        }
    }
    if (taken < target->connectionLimit)
        return true;
    if (why) {
        *why = target->connectionLimit == 1
                   ? tr("Not recorded: the account allows one connection at once, and \"%1\" records then").arg(other)
                   : tr("Not recorded: the account allows %1 connections at once, and \"%2\" records then")
                         .arg(target->connectionLimit)
                         .arg(other);
    }
    return false;
}

bool Recordings::add(Recording &recording, QString *why)
{
    if (!m_targets || !m_targets(recording.address)) {
        if (why)
            *why = tr("This channel cannot be recorded");
        return false;
    }
    if (!withinLimit(recording, why))
        return false;
    if (!m_store->add(recording)) {
        if (why)
            *why = tr("The recordings list cannot be written: %1").arg(m_store->lastError());
        return false;
    }
    return true;
}

QList<Recordings::Recording> Recordings::list() const
{
    // The comparator is a strict order: running rows rank 0, scheduled rows rank 1 and are sorted
    // by from(), and everything else ranks 2. stable_sort keeps the store's newest-first order
    // within ranks 0 and 2.
    QList<Recording> all = m_store->recordings(); // newest first
    auto rank = [](const Recording &r) {
        return r.state == RecordingStore::State::Recording ? 0 : r.state == RecordingStore::State::Scheduled ? 1 : 2;
    };
    std::stable_sort(all.begin(), all.end(), [&rank](const Recording &a, const Recording &b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        return ra == 1 && a.from() < b.from();
    });
    return all;
}

void Recordings::refreshMarks()
{
    m_markedProgrammes.clear();
    m_recordingFromNow.clear();
    for (const Recording &r : m_store->pending()) {
        // A programme is keyed by its unpadded start, which is what the grid passes. Open-ended
        // running recordings mark whatever cell covers now.
        if (r.stop > 0)
            m_markedProgrammes.insert({r.address, r.start});
        else if (r.state == RecordingStore::State::Recording)
            m_recordingFromNow.insert(r.address);
    }
}

bool Recordings::marks(const QByteArray &address, qint64 start, qint64 stop) const
{
    // Asked for every cell the grid paints: read from what changed() left.
    if (m_markedProgrammes.contains({address, start}))
        return true;
    // Read each call, so the open-ended mark follows the clock without a refresh.
    const qint64 t = now();
    return m_recordingFromNow.contains(address) && start <= t && t < stop;
}

bool Recordings::recordNow(const QByteArray &address, const QString &channel, QString *why, const QString &programme)
{
    Recording r;
    r.channel = channel;
    r.programme = programme;
    r.address = address;
    r.start = now();
    r.state = RecordingStore::State::Recording;
    r.began = r.start;
    if (!add(r, why))
        return false;
    if (!startRecording(r, why)) {
        // A row whose recorder never started is not kept.
        m_store->remove(r.id);
        return false;
    }
    emit changed();
    return true;
}

bool Recordings::schedule(const QByteArray &address, const QString &channel, const Programme &programme, QString *why)
{
    RecordingStore::Series single;
    single.channel = channel;
    single.address = address;
    single.padBefore = m_padBefore;
    single.padAfter = m_padAfter;
    if (!scheduleFor(single, programme, why))
        return false;
    // Starts at once if the padded start has already passed.
    tick(); // one already under way starts now
    emit changed();
    return true;
}

bool Recordings::scheduleFor(const RecordingStore::Series &rule, const Programme &programme, QString *why, bool *duplicate)
{
    if (programme.stop <= now()) {
        if (why)
            *why = tr("This programme has ended");
        return false;
    }
    for (const Recording &r : m_store->recordings()) {
        // Same channel, start and title in any state but Failed. A Cancelled one therefore counts
        // as a duplicate, so a series does not bring it back.
        if (r.address == rule.address && r.start == programme.start && r.programme == programme.title
            && r.state != RecordingStore::State::Failed) { // a failed one may be tried again
            if (why)
                *why = tr("\"%1\" is already in the recordings").arg(programme.title);
            if (duplicate)
                *duplicate = true;
            return false;
        }
    }
    Recording r;
    r.channel = rule.channel;
    r.address = rule.address;
    r.programme = programme.title;
    r.start = programme.start;
    // A stop before the start gives a zero-length programme.
    r.stop = std::max(programme.stop, programme.start);
    r.padBefore = rule.padBefore;
    r.padAfter = rule.padAfter;
    r.series = rule.id;
    r.state = RecordingStore::State::Scheduled;
    return add(r, why);
}

bool Recordings::scheduleSeries(const QByteArray &address, const QString &channel, const QString &title, QString *why)
{
    RecordingStore::Series rule;
    rule.channel = channel;
    rule.address = address;
    rule.title = title;
    rule.padBefore = m_padBefore;
    rule.padAfter = m_padAfter;
    if (!m_store->addSeries(rule)) {
        if (why)
            *why = tr("The recordings list cannot be written: %1").arg(m_store->lastError());
        return false;
    }
    // This emits changed() only if something was scheduled.
    refreshSeries();
    tick();
    return true;
}

void Recordings::refreshSeries()
{
    if (!m_seriesLookup)
        return;
    bool added = false;
    const qint64 t = now();
    for (const RecordingStore::Series &rule : m_store->series()) {
        for (const Programme &p : m_seriesLookup(rule.address, rule.title, t)) {
            QString why;
            bool duplicate = false;
            if (scheduleFor(rule, p, &why, &duplicate))
                added = true;
            else if (!duplicate)
                emit message(why);
        }
    }
    if (added)
        emit changed();
}

bool Recordings::isRecording(const QByteArray &address) const
{
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        const std::optional<Recording> r = m_store->recording(it.key());
        if (r && r->address == address)
            return true;
    }
    return false;
}

void Recordings::stopChannel(const QByteArray &address)
{
    // The ids are copied before the loop.
    const QList<qint64> ids = m_active.keys();
    for (qint64 id : ids) {
        const std::optional<Recording> r = m_store->recording(id);
        if (r && r->address == address)
            stop(id);
    }
}

void Recordings::stop(qint64 id)
{
    // Queued, so it returns at once; the row changes when ended reaches recorder_ended. An id that
    // is not running is ignored.
    if (StreamRecorder *recorder = m_active.value(id))
        QMetaObject::invokeMethod(recorder, &StreamRecorder::stop, Qt::QueuedConnection);
}

void Recordings::remove(qint64 id)
{
    if (m_active.contains(id))
        return; // stopped first: its end is still to be written down
    std::optional<Recording> r = m_store->recording(id);
    // A series row stays as Cancelled so that scheduleFor treats it as a duplicate.
    if (r && r->state == RecordingStore::State::Scheduled && r->series != 0) {
        r->state = RecordingStore::State::Cancelled;
        m_store->update(*r);
    } else {
        m_store->remove(id);
    }
    emit changed();
}

void Recordings::removeSeries(qint64 seriesId)
{
    if (seriesId != 0 && m_store->removeSeries(seriesId))
        emit changed();
}

void Recordings::tick()
{
    const qint64 t = now();
    bool changedAny = false;
    for (Recording r : m_store->pending()) {
        if (r.state == RecordingStore::State::Scheduled) {
            // A row whose padded end passed before it started never ran, so it fails rather than
            // starting.
            if (r.until() > 0 && t >= r.until()) {
                r.state = RecordingStore::State::Failed;
                r.reason = tr("The program was not running at the time");
                m_store->update(r);
                changedAny = true;
            } else if (t >= r.from()) {
                // With from at 20:00:00 and a tick at 20:00:45, 45 is more than 30, so the
                // recording is marked late.
                r.late = t - r.from() > LateAfterSeconds;
                r.state = RecordingStore::State::Recording;
                r.began = t;
                QString why;
                if (withinLimit(r, &why) && startRecording(r, &why)) {
                    m_store->update(r);
                    if (r.late)
                        emit message(tr("Recording \"%1\" began late, at %2").arg(r.programme, hm(t)));
                } else {
                    r.state = RecordingStore::State::Failed;
                    r.reason = why;
                    m_store->update(r);
                    emit message(why);
                }
                changedAny = true;
            }
        } else if (r.state == RecordingStore::State::Recording && r.until() > 0 && t >= r.until()) {
            stop(r.id);
        }
    }
    if (changedAny)
        emit changed();
}

bool Recordings::startRecording(Recording &recording, QString *why, int firstPart)
{
    const std::optional<Target> target = m_targets ? m_targets(recording.address) : std::nullopt;
    if (!target) {
        if (why)
            *why = tr("This channel cannot be recorded");
        return false;
    }
    const QString folder = m_folder;
    // mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        if (why)
            *why = tr("The recordings folder cannot be made: %1").arg(folder);
        return false;
    }
    // Taken up again: the next part beside the first file, wherever that is.
    const QString path = firstPart > 1 ? recording.file
                                       : recordingfile::freePath(folder, recordingfile::fileName(recording.channel,
                                                                                                 QDateTime::fromSecsSinceEpoch(recording.start)));
    recording.file = path;
    // The path is stored before the recorder starts.
    m_store->update(recording);

    if (!m_thread.isRunning())
        m_thread.start();
    auto *recorder = new StreamRecorder;
    // Applied while the recorder is still on this thread.
    if (m_setup)
        m_setup(recorder);
    recorder->moveToThread(&m_thread);
    const qint64 id = recording.id;
    connect(recorder, &StreamRecorder::fileStarted, this, [this, id, firstPart](const QString &file, int part) {
        std::optional<Recording> r = m_store->recording(id);
        if (!r)
            return;
        // Only part 1 sets the file, so the row keeps naming the first file that later parts are
        // derived from.
        if (part == 1)
            r->file = file;
        r->parts = part;
        m_store->update(*r);
        // A part above the one this start began with means the stream broke off and came back.
        if (part > firstPart)
            emit message(tr("The stream came back: recording goes on in part %1").arg(part));
        emit changed();
    });
    connect(recorder, &StreamRecorder::ended, this,
            [this, id](StreamRecorder::End end, const QString &reason) { recorder_ended(id, end, reason); });
    m_active.insert(id, recorder);
    const StreamRecorder::Source source{target->streamAddress, target->headers};
    // source and path are copied into the call, which runs on the worker thread.
    QMetaObject::invokeMethod(recorder, [recorder, source, path, firstPart] { recorder->start(source, path, firstPart); },
                              Qt::QueuedConnection);
    if (firstPart == 1)
        emit message(tr("Recording %1").arg(recording.programme.isEmpty() ? recording.channel : recording.programme));
    // Only the first active recording emits it; recorder_ended emits false when the last one ends.
    if (m_active.size() == 1)
        emit activeChanged(true);
    return true;
}

void Recordings::recorder_ended(qint64 id, StreamRecorder::End end, const QString &reason)
{
    StreamRecorder *recorder = m_active.take(id);
    // deleteLater deletes it on its own thread after its pending events.
    if (recorder)
        recorder->deleteLater();
    std::optional<Recording> r = m_store->recording(id);
    if (r) {
        // An open-ended recording gets its end written down here.
        if (r->stop == 0)
            r->stop = now();
        const QString name = r->programme.isEmpty() ? r->channel : r->programme;
        switch (end) {
        case StreamRecorder::End::Stopped:
        case StreamRecorder::End::Finished:
            r->state = RecordingStore::State::Done;
            r->reason.clear();
            emit message(tr("Recording saved: %1").arg(name));
            break;
        case StreamRecorder::End::Failed:
        case StreamRecorder::End::DiskFull:
            r->state = RecordingStore::State::Failed;
            r->reason = reason;
            emit message(tr("Recording of %1 stopped: %2").arg(name, reason));
            break;
        }
        m_store->update(*r);
    }
    if (m_active.isEmpty())
        emit activeChanged(false);
    emit changed();
}
