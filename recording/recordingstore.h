#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Recordings and their schedules in one SQLite file in the viewer's data
// folder: what is scheduled, recording, done, failed or interrupted, with
// why, and the series rules that schedule more. Channel addresses of
// accounts hold passwords, so the file is the viewer's alone (0600).
class RecordingStore
{
public:
    // Cancelled: a programme of a series the viewer does not want; kept so
    // the series does not schedule it again.
    enum class State { Scheduled, Recording, Done, Failed, Interrupted, Cancelled };

    struct Recording
    {
        qint64 id = 0;
        QString channel;       // the channel's title as shown
        QByteArray address;    // the channel's address, as the list has it
        QString programme;     // empty for one recorded from now on
        qint64 start = 0;      // UTC s: the programme's start, or when asked
        qint64 stop = 0;       // UTC s: the programme's end; 0 until stopped
        int padBefore = 0;     // seconds recorded before start and after stop
        int padAfter = 0;
        qint64 series = 0;     // the rule that made it, 0 for none
        State state = State::Scheduled;
        QString reason;        // why it failed or was cut off
        QString file;          // the first file; parts follow its name
        int parts = 0;
        bool late = false;     // began after its time (the program was closed)
        qint64 began = 0;      // UTC s: when writing began

        qint64 from() const { return start - padBefore; }
        qint64 until() const { return stop > 0 ? stop + padAfter : 0; }
    };

    // Every programme of this title on this channel.
    struct Series
    {
        qint64 id = 0;
        QString channel;
        QByteArray address;
        QString title;
        int padBefore = 0;
        int padAfter = 0;
    };

    static QString defaultPath(); // $XDG_DATA_HOME/vistrel/recordings.sqlite

    explicit RecordingStore(const QString &path = defaultPath());
    ~RecordingStore();
    RecordingStore(const RecordingStore &) = delete;
    RecordingStore &operator=(const RecordingStore &) = delete;

    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }
    QString path() const { return m_path; }

    // Newest first.
    QList<Recording> recordings() const;
    std::optional<Recording> recording(qint64 id) const;
    // Those scheduled or recording, by start: what the timer looks at
    // every second, however long the list of finished ones grows.
    QList<Recording> pending() const;
    // Gives the recording its id; false on failure.
    bool add(Recording &recording);
    bool update(const Recording &recording);
    bool remove(qint64 id);
    // Recordings a program that stopped left "recording": interrupted, with
    // reason. Returns how many.
    int markInterrupted(const QString &reason);

    QList<Series> series() const;
    bool addSeries(Series &series);
    // The rule and the recordings it scheduled that have not begun.
    bool removeSeries(qint64 id);

    static QString stateName(State state);

private:
    bool ensureSchema();
    bool exec(const QString &sql);

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    bool m_open = false;
    mutable QString m_error;
};
