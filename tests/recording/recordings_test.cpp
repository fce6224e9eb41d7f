// The schedule against a fixed clock: padding, late starts, programmes
// missed while the program was closed, recordings it left, the account's
// connection limit, series, and recording now. Streams come from a server
// on 127.0.0.1 in this process.
#include "localhttpserver.h"
#include "recording/recordingfile.h"
#include "recording/recordings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::LocalHttpServer;
using testsupport::waitUntil;
using State = RecordingStore::State;

namespace {

QByteArray packets(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        QByteArray p(188, 'p');
        p[0] = 0x47;
        out += p;
    }
    return out;
}

constexpr qint64 T0 = 1'800'000'000;

struct Fixture
{
    Fixture()
        : store(dir.filePath(QStringLiteral("recordings.sqlite")))
    {
        // A live channel whose playlist never ends; a second one on a
        // provider that allows one connection.
        server.serve("/live.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ns.ts\n");
        server.serve("/s.ts", packets(10));
        make();
    }
    void make()
    {
        recordings = std::make_unique<Recordings>(&store);
        recordings->setClock([this] { return clock; });
        recordings->setFolder(dir.filePath(QStringLiteral("Videos")));
        recordings->setPadding(120, 300);
        recordings->setRecorderSetup([](StreamRecorder *r) { r->setRetries(1, 50); });
        recordings->setTargetLookup([this](const QByteArray &address) -> std::optional<Recordings::Target> {
            Recordings::Target t;
            t.streamAddress = server.base() + (address == "dead" ? QStringLiteral("/none.m3u8") : QStringLiteral("/live.m3u8"));
            if (address.startsWith("acct")) {
                t.limitKey = QStringLiteral("panel.example");
                t.connectionLimit = 1;
            }
            return t;
        });
    }
    RecordingStore::Recording only(const QString &programme) const
    {
        for (const RecordingStore::Recording &r : store.recordings()) {
            if (r.programme == programme)
                return r;
        }
        return {};
    }
    bool waitState(const QString &programme, State state, int ms = 5000)
    {
        return waitUntil([&] { return only(programme).state == state; }, ms);
    }

    QTemporaryDir dir;
    LocalHttpServer server;
    RecordingStore store;
    qint64 clock = T0;
    std::unique_ptr<Recordings> recordings;
};

TEST(Recordings, AProgrammeRecordsFromItsPaddingBeforeToItsPaddingAfter)
{
    Fixture f;
    f.recordings->begin();
    QString why;
    ASSERT_TRUE(f.recordings->schedule("chan", QStringLiteral("News One"), {T0 + 600, T0 + 1200, QStringLiteral("Evening news")}, &why))
        << why.toStdString();
    RecordingStore::Recording r = f.only(QStringLiteral("Evening news"));
    EXPECT_EQ(r.state, State::Scheduled);
    EXPECT_EQ(r.from(), T0 + 600 - 120);
    EXPECT_EQ(r.until(), T0 + 1200 + 300);

    f.clock = T0 + 479; // a second before its padding
    testsupport::pump(1200);
    EXPECT_EQ(f.only(QStringLiteral("Evening news")).state, State::Scheduled);
    f.clock = T0 + 480;
    ASSERT_TRUE(f.waitState(QStringLiteral("Evening news"), State::Recording));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(f.only(QStringLiteral("Evening news")).file).size() > 0; }));
    r = f.only(QStringLiteral("Evening news"));
    EXPECT_FALSE(r.late);
    EXPECT_TRUE(r.file.startsWith(f.dir.filePath(QStringLiteral("Videos/News One "))));
    EXPECT_TRUE(f.recordings->isRecording("chan"));

    f.clock = T0 + 1499;
    testsupport::pump(1200);
    EXPECT_EQ(f.only(QStringLiteral("Evening news")).state, State::Recording);
    f.clock = T0 + 1500;
    ASSERT_TRUE(f.waitState(QStringLiteral("Evening news"), State::Done));
    EXPECT_TRUE(f.only(QStringLiteral("Evening news")).reason.isEmpty());
    EXPECT_FALSE(f.recordings->isRecording("chan"));
}

TEST(Recordings, WhatThProgramWasClosedForStartsLateOrIsMissedOrInterrupted)
{
    Fixture f;
    // Left by an earlier run: one due long ago, one running now, one that
    // was recording when the program stopped.
    auto row = [&](const QString &programme, qint64 start, qint64 stop, State state) {
        RecordingStore::Recording r;
        r.channel = QStringLiteral("News");
        r.address = "chan";
        r.programme = programme;
        r.start = start;
        r.stop = stop;
        r.padBefore = 120;
        r.padAfter = 300;
        r.state = state;
        ASSERT_TRUE(f.store.add(r));
    };
    row(QStringLiteral("Missed"), T0 - 7200, T0 - 3600, State::Scheduled);
    row(QStringLiteral("Running"), T0 - 600, T0 + 600, State::Scheduled);
    row(QStringLiteral("Cut off"), T0 - 9000, T0 - 8000, State::Recording);
    QSignalSpy messages(f.recordings.get(), &Recordings::message);
    f.recordings->begin();

    EXPECT_EQ(f.only(QStringLiteral("Missed")).state, State::Failed);
    EXPECT_EQ(f.only(QStringLiteral("Missed")).reason, QStringLiteral("The program was not running at the time"));
    EXPECT_EQ(f.only(QStringLiteral("Cut off")).state, State::Interrupted);
    EXPECT_EQ(f.only(QStringLiteral("Cut off")).reason, QStringLiteral("The program stopped while recording"));
    const RecordingStore::Recording running = f.only(QStringLiteral("Running"));
    EXPECT_EQ(running.state, State::Recording);
    EXPECT_TRUE(running.late);
    EXPECT_EQ(running.began, T0);
    bool said = false;
    for (const QList<QVariant> &m : messages)
        said = said || m.at(0).toString().contains(QLatin1String("began late"));
    EXPECT_TRUE(said);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(f.only(QStringLiteral("Running")).file).size() > 0; }));

    // Closed while it records: the row says so and the file stays.
    const QString file = f.only(QStringLiteral("Running")).file;
    f.recordings.reset();
    EXPECT_EQ(f.only(QStringLiteral("Running")).state, State::Interrupted);
    EXPECT_EQ(f.only(QStringLiteral("Running")).reason, QStringLiteral("The program was closed while recording"));
    EXPECT_GT(QFileInfo(file).size(), 0);
}

// A programme still on air when the program comes back (after a crash, or
// a close that cut it off) goes on into the next part of its file; one
// whose programme has ended, or that recorded from now without an end,
// stays interrupted.
TEST(Recordings, ACutOffProgrammeStillOnAirGoesOnInItsNextPart)
{
    Fixture f;
    const QString first = f.dir.filePath(QStringLiteral("Videos/News 2027-01-15 08-00.ts"));
    QDir().mkpath(f.dir.filePath(QStringLiteral("Videos")));
    {
        QFile part1(first);
        ASSERT_TRUE(part1.open(QIODevice::WriteOnly));
        part1.write(packets(3));
    }
    auto row = [&](const QString &programme, qint64 stop, State state, const QString &file, int parts) {
        RecordingStore::Recording r;
        r.channel = QStringLiteral("News");
        r.address = "chan";
        r.programme = programme;
        r.start = T0 - 600;
        r.stop = stop;
        r.state = state;
        r.file = file;
        r.parts = parts;
        ASSERT_TRUE(f.store.add(r));
    };
    row(QStringLiteral("Crashed"), T0 + 600, State::Recording, first, 1);
    row(QStringLiteral("Closed"), T0 + 600, State::Interrupted, QString(), 0);
    row(QStringLiteral("Over"), T0 - 60, State::Recording, QString(), 0);
    row(QString(), 0, State::Recording, QString(), 0); // recorded from now
    QSignalSpy messages(f.recordings.get(), &Recordings::message);
    f.recordings->begin();

    ASSERT_TRUE(waitUntil([&] { return f.only(QStringLiteral("Crashed")).parts == 2; }));
    RecordingStore::Recording crashed = f.only(QStringLiteral("Crashed"));
    EXPECT_EQ(crashed.state, State::Recording);
    EXPECT_EQ(crashed.file, first);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(recordingfile::partPath(first, 2)).size() > 0; }));
    EXPECT_EQ(QFileInfo(first).size(), 3 * 188); // part 1 untouched
    EXPECT_EQ(f.only(QStringLiteral("Closed")).state, State::Recording);
    EXPECT_EQ(f.only(QStringLiteral("Over")).state, State::Interrupted);
    EXPECT_EQ(f.only(QString()).state, State::Interrupted);
    QStringList lines;
    for (const QList<QVariant> &m : messages)
        lines << m.at(0).toString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Recording \"Crashed\" goes on in part 2"))) << qPrintable(lines.join('|'));
    EXPECT_FALSE(lines.join('|').contains(QLatin1String("came back")));
    // Due soon and running, for the question at close.
    EXPECT_EQ(f.recordings->activeCount(), 2);
}

// The list: what records first, then what is due soonest, then what has
// finished, newest first; and which programmes the guide marks.
TEST(Recordings, ListedRunningThenNextDueAndMarkedInTheGuide)
{
    Fixture f;
    auto row = [&](const QString &programme, qint64 start, State state) {
        RecordingStore::Recording r;
        r.channel = QStringLiteral("News");
        r.address = "chan";
        r.programme = programme;
        r.start = start;
        r.stop = start + 600;
        r.state = state;
        ASSERT_TRUE(f.store.add(r));
    };
    row(QStringLiteral("Old"), T0 - 90000, State::Done);
    row(QStringLiteral("Later"), T0 + 7200, State::Scheduled);
    row(QStringLiteral("Older"), T0 - 180000, State::Failed);
    row(QStringLiteral("Soon"), T0 + 3600, State::Scheduled);
    f.recordings->begin();
    ASSERT_TRUE(f.recordings->recordNow("chan2", QStringLiteral("Two"), nullptr, QStringLiteral("On now")));
    QStringList order;
    for (const RecordingStore::Recording &r : f.recordings->list())
        order << r.programme;
    EXPECT_EQ(order, (QStringList{"On now", "Soon", "Later", "Old", "Older"}));

    EXPECT_TRUE(f.recordings->marks("chan", T0 + 3600, T0 + 4200));
    EXPECT_FALSE(f.recordings->marks("chan", T0 - 90000, T0 - 89400)) << "finished";
    EXPECT_FALSE(f.recordings->marks("other", T0 + 3600, T0 + 4200));
    // Recording from now marks what runs now on its channel.
    EXPECT_TRUE(f.recordings->marks("chan2", T0 - 60, T0 + 60));
    EXPECT_FALSE(f.recordings->marks("chan2", T0 + 60, T0 + 120));
}

TEST(Recordings, AnAccountsConnectionLimitRefusesTheOverlappingOneBeforeItStarts)
{
    Fixture f;
    f.recordings->begin();
    QString why;
    ASSERT_TRUE(f.recordings->schedule("acct-1", QStringLiteral("Sport"), {T0 + 3600, T0 + 7200, QStringLiteral("Match")}, &why));
    // Overlaps only in its padding: still two at once.
    EXPECT_FALSE(f.recordings->schedule("acct-2", QStringLiteral("Film"), {T0 + 7200 + 60, T0 + 9000, QStringLiteral("Film")}, &why));
    EXPECT_EQ(why, QStringLiteral("Not recorded: the account allows one connection at once, and \"Match\" records then"));
    EXPECT_EQ(f.only(QStringLiteral("Film")).id, 0);
    // After the first one's padding, or on another provider: fine.
    EXPECT_TRUE(f.recordings->schedule("acct-2", QStringLiteral("Film"), {T0 + 7200 + 420, T0 + 9000, QStringLiteral("Late film")}, &why));
    EXPECT_TRUE(f.recordings->schedule("chan", QStringLiteral("News"), {T0 + 3600, T0 + 7200, QStringLiteral("News")}, &why));
    // Recording now holds a connection from now until it is stopped: a
    // programme due later leaves it free, one under way now does not.
    ASSERT_TRUE(f.recordings->recordNow("acct-3", QStringLiteral("Other"), &why)) << why.toStdString();
    EXPECT_FALSE(f.recordings->recordNow("acct-4", QStringLiteral("Fourth"), &why));
    EXPECT_EQ(why, QStringLiteral("Not recorded: the account allows one connection at once, and \"Other\" records then"));
    // ...and the match, due while it still runs, finds its connection taken.
    f.clock = T0 + 3600 - 120;
    ASSERT_TRUE(f.waitState(QStringLiteral("Match"), State::Failed));
    EXPECT_TRUE(f.only(QStringLiteral("Match")).reason.contains(QLatin1String("\"Other\" records then")));
}

TEST(Recordings, ASeriesSchedulesEachProgrammeOfItsTitleOnce)
{
    Fixture f;
    QList<Recordings::Programme> guide = {{T0 + 3600, T0 + 5400, QStringLiteral("Quiz")},
                                           {T0 + 90000, T0 + 91800, QStringLiteral("Quiz")}};
    f.recordings->setSeriesLookup([&](const QByteArray &address, const QString &title, qint64 from) {
        QList<Recordings::Programme> out;
        for (const Recordings::Programme &p : guide) {
            if (address == "chan" && p.title == title && p.stop > from)
                out << p;
        }
        return out;
    });
    f.recordings->begin();
    QString why;
    ASSERT_TRUE(f.recordings->scheduleSeries("chan", QStringLiteral("Quiz TV"), QStringLiteral("Quiz"), &why));
    ASSERT_EQ(f.store.recordings().size(), 2);
    // A new guide brings the next week's; the known ones stay single.
    guide << Recordings::Programme{T0 + 7 * 86400, T0 + 7 * 86400 + 1800, QStringLiteral("Quiz")};
    f.recordings->refreshSeries();
    const QList<RecordingStore::Recording> all = f.store.recordings();
    ASSERT_EQ(all.size(), 3);
    for (const RecordingStore::Recording &r : all) {
        EXPECT_EQ(r.state, State::Scheduled);
        EXPECT_NE(r.series, 0);
        EXPECT_EQ(r.padBefore, 120);
    }
    // The same programme by hand is already there.
    EXPECT_FALSE(f.recordings->schedule("chan", QStringLiteral("Quiz TV"), guide[0], &why));
    EXPECT_TRUE(why.contains(QLatin1String("already")));
    // One that has ended cannot be scheduled.
    EXPECT_FALSE(f.recordings->schedule("chan", QStringLiteral("Quiz TV"), {T0 - 600, T0 - 1, QStringLiteral("Old")}, &why));

    // One programme cancelled stays cancelled when the series looks again;
    // the series cancelled takes what it scheduled with it.
    const qint64 first = f.store.pending().value(0).id;
    f.recordings->remove(first);
    f.recordings->refreshSeries();
    EXPECT_EQ(f.store.recording(first)->state, State::Cancelled);
    EXPECT_EQ(f.store.pending().size(), 2);
    f.recordings->removeSeries(f.store.recording(first)->series);
    f.recordings->refreshSeries();
    EXPECT_TRUE(f.store.recordings().isEmpty());
}

TEST(Recordings, RecordNowRunsUntilStoppedAndAFailingStreamSaysWhy)
{
    Fixture f;
    f.recordings->begin();
    QSignalSpy active(f.recordings.get(), &Recordings::activeChanged);
    QString why;
    ASSERT_TRUE(f.recordings->recordNow("chan", QStringLiteral("News: One"), &why)) << why.toStdString();
    EXPECT_TRUE(f.recordings->isRecording("chan"));
    ASSERT_EQ(active.count(), 1);
    EXPECT_TRUE(active.at(0).at(0).toBool());
    const RecordingStore::Recording r = f.store.recordings().value(0);
    EXPECT_EQ(r.state, State::Recording);
    EXPECT_EQ(r.stop, 0);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(f.store.recordings().value(0).file).size() > 0; }));
    EXPECT_EQ(QFileInfo(f.store.recordings().value(0).file).fileName(),
              QStringLiteral("News One ") + QDateTime::fromSecsSinceEpoch(T0).toString(QStringLiteral("yyyy-MM-dd HH-mm")) + ".ts");
    f.clock = T0 + 42;
    f.recordings->stopChannel("chan");
    ASSERT_TRUE(waitUntil([&] { return f.store.recordings().value(0).state == State::Done; }));
    EXPECT_EQ(f.store.recordings().value(0).stop, T0 + 42);
    ASSERT_EQ(active.count(), 2);
    EXPECT_FALSE(active.at(1).at(0).toBool());

    QSignalSpy messages(f.recordings.get(), &Recordings::message);
    ASSERT_TRUE(f.recordings->recordNow("dead", QStringLiteral("Gone"), &why));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &x : f.store.recordings())
            if (x.channel == QStringLiteral("Gone") && x.state == State::Failed)
                return true;
        return false;
    }));
    for (const auto &x : f.store.recordings()) {
        if (x.channel == QStringLiteral("Gone")) {
            EXPECT_TRUE(x.reason.startsWith(QLatin1String("The stream broke off"))) << x.reason.toStdString();
        }
    }
    EXPECT_TRUE(messages.constLast().at(0).toString().startsWith(QLatin1String("Recording of Gone stopped: ")));
}

} // namespace
