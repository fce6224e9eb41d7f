#pragma once

#include "recording/recordingstore.h"
#include "recording/streamrecorder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

// What records and what will: record now, programmes and series from the
// guide, their timers, late starts and the ends of recordings. No widgets.
//
// Each recording copies its channel on a connection of its own (a
// StreamRecorder on a worker thread), so changing channel keeps it going;
// on an account it counts as one of the account's connections.
class Recordings : public QObject
{
    Q_OBJECT
public:
    using Recording = RecordingStore::Recording;

    // How a channel of the list is recorded: its stream, the headers its
    // source asks for, and the connections its account allows (0: no limit).
    struct Target
    {
        QString streamAddress;
        QList<QPair<QByteArray, QByteArray>> headers;
        QString limitKey;       // the account's server: recordings on it share the limit
        int connectionLimit = 0;
    };
    using TargetLookup = std::function<std::optional<Target>(const QByteArray &address)>;

    struct Programme
    {
        qint64 start = 0; // UTC s
        qint64 stop = 0;
        QString title;
    };
    // The guide's programmes of this title on this channel that end after
    // from, for series.
    using SeriesLookup = std::function<QList<Programme>(const QByteArray &address, const QString &title, qint64 from)>;
    using Clock = std::function<qint64()>;

    // A recording begun more than this after its time is marked late.
    static constexpr int LateAfterSeconds = 30;

    explicit Recordings(RecordingStore *store, QObject *parent = nullptr);
    ~Recordings() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTargetLookup(TargetLookup lookup) { m_targets = std::move(lookup); }
    void setSeriesLookup(SeriesLookup lookup) { m_seriesLookup = std::move(lookup); }
    // Applied to each new recorder (tests shorten its retries).
    void setRecorderSetup(std::function<void(StreamRecorder *)> setup) { m_setup = std::move(setup); }
    // Where new recordings are written.
    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    // Seconds recorded before and after a scheduled programme.
    void setPadding(int beforeSeconds, int afterSeconds);

    // Marks what a program stopped mid-recording left as interrupted, starts
    // what is due (late when its time has passed), and checks each second.
    void begin();

    // Until stopped; programme names what is on (from the guide), if known.
    bool recordNow(const QByteArray &address, const QString &channel, QString *why, const QString &programme = {});
    bool schedule(const QByteArray &address, const QString &channel, const Programme &programme, QString *why);
    // Every programme of this title on the channel, now and as the guide
    // brings more.
    bool scheduleSeries(const QByteArray &address, const QString &channel, const QString &title, QString *why);
    // Schedules the series' programmes the guide now lists.
    void refreshSeries();

    bool isRecording(const QByteArray &address) const;
    // Ends the channel's running recordings.
    void stopChannel(const QByteArray &address);
    void stop(qint64 id);
    // Cancels a scheduled one (one of a series stays listed as cancelled,
    // so the series leaves it out) or forgets a finished one; files stay.
    void remove(qint64 id);
    // Ends a series: its rule and what it scheduled that has not begun.
    void removeSeries(qint64 seriesId);

    // Running ones first, then what is due soonest, then the finished ones,
    // newest first.
    QList<Recording> list() const;
    // Whether a programme of a channel is scheduled or being recorded.
    bool marks(const QByteArray &address, qint64 start, qint64 stop) const;
    int activeCount() const { return int(m_active.size()); }
    // Scheduled recordings that begin (padding included) within seconds.
    int dueWithin(qint64 seconds) const;

signals:
    void changed();
    void activeChanged(bool any);
    void message(const QString &line);

private:
    struct Active
    {
        StreamRecorder *recorder = nullptr;
        qint64 bytes = 0;
    };

    qint64 now() const { return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch(); }
    void tick();
    void refreshMarks();
    bool add(Recording &recording, QString *why);
    // firstPart > 1: taken up again after the program stopped, into the
    // next part of its file.
    bool startRecording(Recording &recording, QString *why, int firstPart = 1);
    // Recordings a crash or a close cut off whose programme is still on air.
    void resumeCutOff();
    void recorder_ended(qint64 id, StreamRecorder::End end, const QString &reason);
    // *duplicate: refused only because it is already in the list.
    bool scheduleFor(const RecordingStore::Series &rule, const Programme &programme, QString *why, bool *duplicate = nullptr);
    // Whether another recording on the same account would take a connection
    // the account does not have during recording's time.
    bool withinLimit(const Recording &recording, QString *why) const;

    RecordingStore *m_store;
    Clock m_clock;
    TargetLookup m_targets;
    SeriesLookup m_seriesLookup;
    std::function<void(StreamRecorder *)> m_setup;
    QString m_folder;
    int m_padBefore = 120;
    int m_padAfter = 300;
    QThread m_thread;
    QTimer m_timer;
    QHash<qint64, StreamRecorder *> m_active;
    QList<StreamRecorder *> m_finished; // deleted with the thread stopped
    QSet<QPair<QByteArray, qint64>> m_markedProgrammes; // address, start
    QSet<QByteArray> m_recordingFromNow;
};
