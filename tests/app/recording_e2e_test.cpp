// Recording end to end: a live HLS channel on 127.0.0.1, the real
// application object and player under Xvfb, ffprobe and ffmpeg reading the
// files, a programme recorded from the guide window, a stream that drops,
// and the real program killed with SIGKILL mid-recording.
#include "applicationrun.h"
#include "app/application.h"
#include "app/commands.h"
#include "app/mainwindow.h"
#include "guide/guidewindow.h"
#include "livechannel.h"
#include "localhttpserver.h"
#include "localstreams.h"
#include "pixelprobe.h"
#include "platform/messagebox.h"
#include "recording/recordingstore.h"
#include "startupprocess.h"
#include "testsupport.h"
#include "video/videosurface.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace testsupport;
using applicationrun::run;

namespace {

const bool homeIsolated = isolateUserFolders();

struct Probe
{
    double seconds = 0;
    bool video = false;
    bool audio = false;
};

// What ffprobe reads of a file.
Probe probe(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=duration:stream=codec_type"), QStringLiteral("-of"),
                                        QStringLiteral("json"), file});
    p.waitForFinished(30000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Probe r;
    r.seconds = o.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    for (const QJsonValue &s : o.value(QStringLiteral("streams")).toArray()) {
        const QString type = s.toObject().value(QStringLiteral("codec_type")).toString();
        r.video = r.video || type == u"video";
        r.audio = r.audio || type == u"audio";
    }
    return r;
}

// ffmpeg's errors decoding the whole file; empty when it decodes cleanly.
QString decodeErrors(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                       QStringLiteral("-i"), file, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("ffmpeg did not finish");
    const QString errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return p.exitCode() != 0 && errors.isEmpty() ? QStringLiteral("exit code %1").arg(p.exitCode()) : errors;
}

// Red pixels of the recording mark in the picture's top left corner.
int redPixelsTopLeft(MainWindow *f)
{
    const QImage img = grabScreenArea(f->videoSurface());
    int red = 0;
    for (int y = 0; y < img.height() / 6; ++y) {
        for (int x = 0; x < img.width() / 4; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 90 && c.blue() < 90)
                ++red;
        }
    }
    return red;
}

template<typename T>
T *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w))
            return t;
    }
    return nullptr;
}

// The recordings window's rows: programme or channel, and state.
QStringList recordingRows(MainWindow *f)
{
    run(f, commands::Recordings);
    QStringList rows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() != u"recordingsWindow" || !w->isVisible())
            continue;
        auto *list = w->findChild<QTreeWidget *>(QStringLiteral("recordings"));
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + QStringLiteral(" | ") + list->topLevelItem(i)->text(1) + QStringLiteral(" | ")
                        + list->topLevelItem(i)->text(3);
    }
    return rows;
}

QWidget *recordingsWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"recordingsWindow")
            return w;
    }
    return nullptr;
}

QStringList tsFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name);
}

QByteArray xmltvTime(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

class RecordingEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { streams = new LocalStreams(sourceDir() + QStringLiteral("/scripts/make_live_channel.sh"), 60); }
    static void TearDownTestSuite()
    {
        delete streams;
        streams = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(homeIsolated);
        ASSERT_TRUE(streams->isReady()) << qPrintable(streams->error());
        QSettings s(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        s.clear();
        s.setValue(QStringLiteral("player/resumeLastChannel"), false);
        s.setValue(QStringLiteral("recording/folder"), videos());
        QFile::remove(RecordingStore::defaultPath());
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
        dir.write(QStringLiteral("uninit.dll"), "\r\n");
        live = std::make_unique<LiveChannel>(server, streams->folder());
        dir.write(QStringLiteral("list.m3u"), "#EXTM3U\n#EXTINF:-1 tvg-id=\"live.tv\",Live One\n" + server.base().toUtf8()
                                                  + "/live/index.m3u8\n");
        settings.playlists = {dir.file(QStringLiteral("list.m3u"))};
    }

    QString videos() const { return dir.file(QStringLiteral("videos")); }

    MainWindow *startPlaying()
    {
        MainWindow *f = applicationrun::start(app, settings, 1);
        f->playAddress(f->channelModel()->channel(0).address);
        EXPECT_TRUE(waitUntil([&] { return f->videoSurface()->isShowingVideo(); }, 20000));
        return f;
    }

    static LocalStreams *streams;
    WorkDir dir;
    MessageCatcher messages;
    LocalHttpServer server;
    std::unique_ptr<LiveChannel> live;
    AppSettings settings;
    std::unique_ptr<Application> app;
};

LocalStreams *RecordingEndToEnd::streams = nullptr;

} // namespace

// R records the channel from now on with a red mark over the picture; R
// again stops it: about ten seconds of video and audio, listed as done,
// and it plays in the main window from the recordings window.
TEST_F(RecordingEndToEnd, RecordNowForTenSecondsAndPlayIt)
{
    MainWindow *f = startPlaying();
    VideoSurface *video = f->videoSurface();
    run(f, commands::Record);
    ASSERT_TRUE(waitUntil([&] { return tsFiles(videos()).size() == 1; }, 10000));
    QElapsedTimer recorded;
    recorded.start();
    EXPECT_TRUE(video->recordingMark());
    EXPECT_TRUE(waitUntil([&] { return redPixelsTopLeft(f) > 20; }, 5000)) << "the red mark over the picture";
    const QString file = videos() + QLatin1Char('/') + tsFiles(videos()).value(0);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("Live One ")));
    EXPECT_GT(QFileInfo(file).size(), 0) << "written as it comes";

    // Ten seconds of recording, by the clock, while the channel plays.
    pump(int(std::max<qint64>(0, 10000 - recorded.elapsed())));
    run(f, commands::Record);
    ASSERT_TRUE(waitUntil([&] { return !video->recordingMark(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return recordingRows(f).value(0).endsWith(QLatin1String("| Done")); }, 10000))
        << qPrintable(recordingRows(f).join(u'\n'));
    EXPECT_TRUE(waitUntil([&] { return redPixelsTopLeft(f) == 0; }, 5000)) << "the mark is gone";

    const Probe p = probe(file);
    EXPECT_TRUE(p.video);
    EXPECT_TRUE(p.audio);
    // Whole two-second segments from the newest at the start: 10 s, give or take one.
    EXPECT_GE(p.seconds, 8.0);
    EXPECT_LE(p.seconds, 14.5);
    EXPECT_EQ(decodeErrors(file), QString());

    // Play: the file in the main window.
    QWidget *w = recordingsWindow();
    ASSERT_NE(w, nullptr);
    w->findChild<QPushButton *>(QStringLiteral("play"))->click();
    EXPECT_TRUE(waitUntil([&] { return video->currentAddress() == file && video->isShowingVideo(); }, 15000));
}

// "Record" on a coming programme in the guide window: scheduled with its
// padding, it begins two minutes before the programme on its own.
TEST_F(RecordingEndToEnd, AProgrammeFromTheGuideRecordsWithItsPadding)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Its padding begins five seconds from now.
    const qint64 start = now + 125, stop = now + 1800;
    dir.write(QStringLiteral("guide.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n<channel id=\"live.tv\"><display-name>Live One</display-name></channel>\n"
              "<programme start=\"" + xmltvTime(now - 600) + "\" stop=\"" + xmltvTime(start) + "\" channel=\"live.tv\"><title>Before</title></programme>\n"
              "<programme start=\"" + xmltvTime(start) + "\" stop=\"" + xmltvTime(stop) + "\" channel=\"live.tv\"><title>Coming Show</title></programme>\n"
              "</tv>\n");
    settings.guides = {dir.file(QStringLiteral("guide.xml"))};
    MainWindow *f = startPlaying();
    run(f, commands::Guide);
    GuideWindow *g = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (g = topLevel<GuideWindow>()) && g->isVisible() && !g->guideId().isEmpty(); }, 15000));
    int row = -1;
    ASSERT_TRUE(waitUntil([&] {
        for (int r = 0; r < g->programmeModel()->rowCount(); ++r) {
            if (g->programmeModel()->index(r, GuideWindow::TitleColumn).data().toString() == u"Coming Show")
                row = r;
        }
        return row >= 0;
    }, 10000));
    // The programme's menu, as a right click opens it: "Record".
    QStringList offered;
    QTimer::singleShot(300, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions()) {
            offered << a->text();
            if (a->text() == u"Record")
                a->trigger();
        }
        menu->close();
    });
    QAbstractItemView *view = g->programmeView();
    const QRect cell = view->visualRect(g->programmeModel()->index(row, GuideWindow::TitleColumn));
    emit view->customContextMenuRequested(cell.center());
    EXPECT_TRUE(offered.contains(QStringLiteral("Record series"))) << qPrintable(offered.join(u','));
    // Marked with the red dot in the guide.
    EXPECT_TRUE(waitUntil([&] {
        for (int r = 0; r < g->programmeModel()->rowCount(); ++r) {
            const QModelIndex title = g->programmeModel()->index(r, GuideWindow::TitleColumn);
            if (title.data().toString() == u"Coming Show")
                return !title.data(Qt::DecorationRole).value<QIcon>().isNull();
        }
        return false;
    }, 5000));
    g->close();

    RecordingStore store;
    std::optional<RecordingStore::Recording> r;
    ASSERT_TRUE(waitUntil([&] { return (r = store.recordings().value(0)).has_value() && r->programme == u"Coming Show"; }, 5000));
    EXPECT_EQ(r->from(), start - 120);
    EXPECT_EQ(r->until(), stop + 300);
    EXPECT_EQ(r->state, RecordingStore::State::Scheduled);
    EXPECT_TRUE(recordingRows(f).value(0).startsWith(QLatin1String("Live One | Coming Show | Scheduled")))
        << qPrintable(recordingRows(f).join(u'\n'));

    // On time, by itself, not late; the file grows.
    ASSERT_TRUE(waitUntil([&] { return store.recording(r->id)->state == RecordingStore::State::Recording; }, 15000));
    EXPECT_FALSE(store.recording(r->id)->late);
    EXPECT_LE(qAbs(store.recording(r->id)->began - (start - 120)), 2);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(store.recording(r->id)->file).size() > 100000; }, 15000));
    EXPECT_TRUE(f->videoSurface()->recordingMark());

    // Stopped from the recordings window.
    ASSERT_TRUE(recordingRows(f).value(0).endsWith(QLatin1String("| Recording")));
    recordingsWindow()->findChild<QPushButton *>(QStringLiteral("stop"))->click();
    ASSERT_TRUE(waitUntil([&] { return store.recording(r->id)->state == RecordingStore::State::Done; }, 10000));
    EXPECT_EQ(decodeErrors(store.recording(r->id)->file), QString());

    // R: named after what is on now by the guide, listed first while it
    // runs; Escape closes the window.
    run(f, commands::Record);
    QStringList rows;
    EXPECT_TRUE(waitUntil([&] { return (rows = recordingRows(f)).size() == 2 && rows[0].startsWith(u"Live One | Before | Recording"); }, 5000))
        << qPrintable(rows.join(u'\n'));
    QTest::keyClick(recordingsWindow(), Qt::Key_Escape);
    EXPECT_FALSE(recordingsWindow()->isVisible());
    run(f, commands::Record);
    EXPECT_TRUE(waitUntil([&] { return !f->videoSurface()->recordingMark(); }, 10000));
}

// The stream drops for longer than the server keeps segments: recording
// goes on in a -part2 file when it is back.
TEST_F(RecordingEndToEnd, AStreamThatDropsGoesOnInASecondPart)
{
    MainWindow *f = startPlaying();
    run(f, commands::Record);
    ASSERT_TRUE(waitUntil([&] { return tsFiles(videos()).size() == 1 && QFileInfo(videos() + QLatin1Char('/') + tsFiles(videos())[0]).size() > 0; }, 10000));
    const QString first = videos() + QLatin1Char('/') + tsFiles(videos())[0];
    live->down = true;
    // Longer than the playlist's window of segments.
    pump((WindowSegments + 2) * SegmentSeconds * 1000);
    live->down = false;
    const QString part2 = first.chopped(3) + QStringLiteral("-part2.ts");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(part2).size() > 0; }, 20000)) << qPrintable(tsFiles(videos()).join(u','));
    run(f, commands::Record);
    ASSERT_TRUE(waitUntil([&] { return recordingRows(f).value(0).contains(QLatin1String("| Done, 2 parts")); }, 10000))
        << qPrintable(recordingRows(f).join(u'\n'));
    EXPECT_EQ(decodeErrors(first), QString());
    EXPECT_EQ(decodeErrors(part2), QString());
    EXPECT_TRUE(probe(part2).video);
}

// The real program killed with SIGKILL while it records: the file decodes
// without an error, and after a restart, its programme still on air, the
// recording goes on in its next part.
TEST_F(RecordingEndToEnd, KilledMidRecordingLeavesAPlayableFileAndGoesOnInPartTwo)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(v);
        QDir().mkpath(path);
        env.insert(QString::fromLatin1(v), path);
    }
    QFile::setPermissions(home.path() + QStringLiteral("/XDG_RUNTIME_DIR"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString folder = home.path() + QStringLiteral("/videos");
    QSettings(home.path() + QStringLiteral("/XDG_CONFIG_HOME/vistrel/vistrel.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("recording/folder"), folder);
    // A programme running now, scheduled earlier: the program starts it as it opens.
    const QString storePath = home.path() + QStringLiteral("/XDG_DATA_HOME/vistrel/recordings.sqlite");
    {
        RecordingStore store(storePath);
        RecordingStore::Recording r;
        r.channel = QStringLiteral("Live One");
        r.address = server.base().toUtf8() + "/live/index.m3u8";
        r.programme = QStringLiteral("Running Show");
        r.start = QDateTime::currentSecsSinceEpoch() - 60;
        r.stop = r.start + 3600;
        ASSERT_TRUE(store.add(r));
    }
    startup::Program program(env);
    ASSERT_TRUE(program.start(dir.path(), {QStringLiteral("--playlist"), dir.file(QStringLiteral("list.m3u"))}));
    QString file;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList files = tsFiles(folder);
        file = files.isEmpty() ? QString() : folder + QLatin1Char('/') + files[0];
        return !file.isEmpty() && QFileInfo(file).size() > 150000; // a segment or two
    }, 30000)) << qPrintable(program.errors());
    ::kill(pid_t(program.pid()), SIGKILL);
    ASSERT_TRUE(program.finish(10000));

    EXPECT_EQ(decodeErrors(file), QString());
    EXPECT_TRUE(probe(file).video);

    // The next start, with the killed program's data.
    const QByteArray ownData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/XDG_DATA_HOME")).toUtf8());
    MainWindow *f = applicationrun::start(app, settings, 1);
    const QString part2 = file.chopped(3) + QStringLiteral("-part2.ts");
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(part2).size() > 100000; }, 20000)) << qPrintable(tsFiles(folder).join(u','));
    QStringList rows;
    EXPECT_TRUE(waitUntil([&] { return (rows = recordingRows(f)).value(0).startsWith(u"Live One | Running Show | Recording"); }, 5000))
        << qPrintable(rows.join(u'\n'));
    // Closing now asks first; answered no, it goes on.
    QStringList asked;
    MessageBox::setQuestionHandler([&asked](const MessageBox::Message &m) {
        asked << m.text;
        return false;
    });
    f->close();
    EXPECT_EQ(asked, QStringList{QStringLiteral("A recording is running: stop it and close?")});
    EXPECT_TRUE(f->isVisible());
    MessageBox::setQuestionHandler({});
    app.reset();
    qputenv("XDG_DATA_HOME", ownData);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QLatin1String("Live One | Running Show | Recording, began late, 2 parts"))) << qPrintable(rows[0]);
    EXPECT_EQ(decodeErrors(part2), QString());
}
