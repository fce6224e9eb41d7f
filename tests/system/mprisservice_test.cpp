/*
 * Tests the MPRIS service end to end on a private session bus. A dbus-daemon is started once per
 * suite, and its address is put in the environment so gdbus, dbus-send and playerctl all talk to
 * it. Each test opens a named connection, starts an MprisService on it, and attaches one
 * QSignalSpy per request signal in the order of the Request enum, so requests() and spies[...] can
 * index them. Clients run as child processes while this thread keeps its event loop turning,
 * because the service answers their calls on this thread. Outcomes are read from the clients'
 * printed output and from the spies.
 */
#include "system/mprisservice.h"

#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::waitUntil;

namespace {

const QString Dest = QStringLiteral("org.mpris.MediaPlayer2.vistrel");
const QString Path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerIface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString RootIface = QStringLiteral("org.mpris.MediaPlayer2");

// What the bus accepts as an object path: "/" or "/"-separated names of [A-Za-z0-9_].
bool isObjectPath(const QString &p)
{
    // Matches "/" alone or slash-separated non-empty segments, e.g. "/a/b_1" matches, while "/a/",
    // "//a" and "/a-b" do not.
    static const QRegularExpression re(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
    return re.match(p).hasMatch();
}

// A session bus of the test's own: a real dbus-daemon, its address in the
// environment of this process and of every client it starts.
class PrivateBus
{
public:
    bool start()
    {
        // --nofork keeps the daemon as this child process, so kill ends it. --print-address writes
        // the bus address as the first line of output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        // Waits for the address line or for the daemon to exit. A daemon that dies prints no line,
        // so readLine gives an empty address and start fails.
        if (!waitUntil([this] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 10000))
            return false;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (address.isEmpty())
            return false;
        // QProcess children inherit this process's environment, so every client started later
        // finds this bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        return true;
    }
    ~PrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill(); // its own pid only
            m_daemon.waitForFinished(5000);
        }
    }
    QString address;

private:
    QProcess m_daemon;
};

// One bus is shared by the whole suite and owned here between SetUpTestSuite and
// TearDownTestSuite.
PrivateBus *s_bus = nullptr;

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a bus client while this process keeps serving the bus: a blocking
// wait here would leave the client's call unanswered.
Result run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(5000)) {
        r.err = program + QStringLiteral(" did not start");
        return r;
    }
    // Waits up to 20 s while events keep being processed. A client that hangs is killed, and its
    // exitCode stays -1.
    if (!waitUntil([&p] { return p.state() == QProcess::NotRunning; }, 20000)) {
        p.kill();
        p.waitForFinished(2000);
        r.err = program + QStringLiteral(" timed out");
        return r;
    }
    // A crash is reported as -1, so it can never pass for a success exit of 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

Result playerctl(const QStringList &args)
{
    // Limits playerctl to this service's player name, so any other player on the bus is ignored.
    return run(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=vistrel")} + args);
}

Result gdbusCall(const QString &method, const QStringList &args = {})
{
    // The "--" ends gdbus's own options, so arguments such as "-1" are read as values rather than
    // as options.
    return run(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                                    QStringLiteral("--dest"), Dest, QStringLiteral("--object-path"),
                                                    Path, QStringLiteral("--method"), method, QStringLiteral("--")}
                                        + args);
}

Result getProperty(const QString &iface, const QString &name)
{
    // gdbus prints the reply as a one-element tuple, e.g. "(<0.5>,)", which the tests compare
    // against.
    return gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {iface, name});
}

// dbus-send reads numbers with strtod, so it can send nan and inf.
Result setProperty(const QString &iface, const QString &name, const QString &typedValue)
{
    // typedValue carries dbus-send's type prefix, e.g. "double:0.25". --print-reply makes
    // dbus-send wait for the answer, so a refused Set shows as a non-zero exit.
    return run(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + Dest, Path,
                QStringLiteral("org.freedesktop.DBus.Properties.Set"), QStringLiteral("string:") + iface,
                QStringLiteral("string:") + name, QStringLiteral("variant:") + typedValue});
}

class MprisServiceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // If the daemon fails to start, the address stays empty and every test's SetUp fails on
        // its first assertion.
        s_bus = new PrivateBus;
        ASSERT_TRUE(s_bus->start()) << "dbus-daemon could not be started";
    }
    static void TearDownTestSuite()
    {
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_bus && !s_bus->address.isEmpty());
        m_connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(s_bus->address, QStringLiteral("vistrel-mpris-test")));
        ASSERT_TRUE(m_connection->isConnected());
        service = std::make_unique<MprisService>();
        // start publishes the service on this connection and returns false if that fails.
        ASSERT_TRUE(service->start(*m_connection));
        // The spies are added in the order of the Request enum and of names in requests(); the
        // indices depend on it.
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::nextRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::previousRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::playRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::pauseRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::stopRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::raiseRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::quitRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::fullscreenRequested));
        spies.emplace_back(std::make_unique<QSignalSpy>(service.get(), &MprisService::volumeRequested));
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation: the spies watch the service, and the service was
        // started on the connection.
        spies.clear();
        service.reset();
        m_connection.reset();
        // Qt keeps a named connection until it is dropped by name; without this, the next test's
        // connectToBus with the same name would reuse it.
        QDBusConnection::disconnectFromBus(QStringLiteral("vistrel-mpris-test"));
    }

    enum Request { Next, Previous, Play, Pause, Stop, Raise, Quit, Fullscreen, Volume };

    // Names of the requests emitted so far, in the order of the enum.
    QString requests() const
    {
        // names[i] labels spies[i]. The output groups by enum order, not by emission order, e.g.
        // one play and one pause always give "play pause".
        static const char *const names[] = {"next", "previous", "play", "pause", "stop",
                                            "raise", "quit", "fullscreen", "volume"};
        QStringList out;
        for (size_t i = 0; i < spies.size(); ++i) {
            for (int n = 0; n < spies[i]->count(); ++n)
                out << QLatin1String(names[i]);
        }
        return out.join(QLatin1Char(' '));
    }
    void clearRequests()
    {
        for (auto &s : spies)
            s->clear();
    }

    static MprisService::Track newsTrack()
    {
        // The third field is empty, so this track has no logo.
        return {QByteArrayLiteral("http://127.0.0.1:8080/news.m3u8"), QStringLiteral("News 24"), QString()};
    }

    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<MprisService> service;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

TEST_F(MprisServiceTest, IntrospectionShowsBothInterfacesWithTheirTypes)
{
    const Result r = run(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--session"),
                                                   QStringLiteral("--dest"), Dest, QStringLiteral("--object-path"), Path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char *expected : {"interface org.mpris.MediaPlayer2 {", "interface org.mpris.MediaPlayer2.Player {",
                                 "Raise();", "Quit();", "Next();", "Previous();", "Pause();", "PlayPause();",
                                 "Stop();", "Play();", "Seek(in  x Offset);",
                                 "SetPosition(in  o TrackId,", "OpenUri(in  s Uri);", "Seeked(x Position);",
                                 "readonly b CanQuit", "readonly b CanRaise", "readwrite b Fullscreen",
                                 "readonly b CanSetFullscreen", "readonly b HasTrackList", "readonly s Identity",
                                 "readonly s DesktopEntry", "readonly as SupportedUriSchemes",
                                 "readonly as SupportedMimeTypes", "readonly s PlaybackStatus",
                                 "readwrite d Rate", "readonly a{sv} Metadata", "readwrite d Volume",
                                 "readonly x Position", "readonly d MinimumRate", "readonly d MaximumRate",
                                 "readonly b CanGoNext", "readonly b CanGoPrevious", "readonly b CanPlay",
                                 "readonly b CanPause", "readonly b CanSeek", "readonly b CanControl"}) {
        // The expected strings follow gdbus introspect's text layout, including the two spaces in
        // "in  x Offset".
        EXPECT_TRUE(r.out.contains(QLatin1String(expected))) << expected << "\n" << r.out.toStdString();
    }
}

TEST_F(MprisServiceTest, FixedPropertiesHaveTheirValues)
{
    const Result root = gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.GetAll"), {RootIface});
    ASSERT_EQ(root.exitCode, 0) << root.err.toStdString();
    for (const char *expected : {"'CanQuit': <true>", "'CanRaise': <true>", "'Fullscreen': <false>",
                                 "'CanSetFullscreen': <true>", "'HasTrackList': <false>", "'Identity': <'Vistrel'>",
                                 "'DesktopEntry': <'vistrel'>", "'SupportedUriSchemes': <@as []>",
                                 "'SupportedMimeTypes': <@as []>"})
        EXPECT_TRUE(root.out.contains(QLatin1String(expected))) << expected << "\n" << root.out.toStdString();

    const Result player = gdbusCall(QStringLiteral("org.freedesktop.DBus.Properties.GetAll"), {PlayerIface});
    ASSERT_EQ(player.exitCode, 0) << player.err.toStdString();
    for (const char *expected : {"'PlaybackStatus': <'Stopped'>", "'Rate': <1.0>", "'Metadata': <@a{sv} {}>",
                                 "'Volume': <1.0>", "'Position': <int64 0>", "'MinimumRate': <1.0>",
                                 "'MaximumRate': <1.0>", "'CanGoNext': <false>", "'CanGoPrevious': <false>",
                                 "'CanPlay': <false>", "'CanPause': <false>", "'CanSeek': <false>",
                                 "'CanControl': <true>"})
        EXPECT_TRUE(player.out.contains(QLatin1String(expected))) << expected << "\n" << player.out.toStdString();
}

// Each bus method against the state that decides whether it does anything.
struct ControlCase
{
    const char *method;
    MprisService::Status status;
    // true sets newsTrack() before the call; false clears the track.
    bool track;
    bool canNext;
    bool canPrevious;
    const char *expected; // requests emitted, "" for none
};

TEST_F(MprisServiceTest, BusMethodsEmitTheMatchingRequest)
{
    using S = MprisService::Status;
    static const ControlCase cases[] = {
        {"Player.Next", S::Playing, true, true, false, "next"},
        {"Player.Next", S::Playing, true, false, true, ""},
        {"Player.Previous", S::Playing, true, false, true, "previous"},
        {"Player.Previous", S::Playing, true, true, false, ""},
        {"Player.Play", S::Paused, true, false, false, "play"},
        {"Player.Play", S::Stopped, true, false, false, "play"},
        {"Player.Play", S::Playing, true, false, false, ""},
        {"Player.Play", S::Stopped, false, false, false, ""},
        {"Player.Pause", S::Playing, true, false, false, "pause"},
        {"Player.Pause", S::Paused, true, false, false, ""},
        {"Player.Pause", S::Playing, false, false, false, ""},
        {"Player.PlayPause", S::Playing, true, false, false, "pause"},
        {"Player.PlayPause", S::Paused, true, false, false, "play"},
        {"Player.PlayPause", S::Stopped, true, false, false, "play"},
        {"Player.PlayPause", S::Stopped, false, false, false, ""},
        {"Player.Stop", S::Playing, true, false, false, "stop"},
        {"Player.Stop", S::Paused, true, false, false, "stop"},
        {"Player.Stop", S::Stopped, true, false, false, ""},
        {"Raise", S::Stopped, false, false, false, "raise"},
        {"Quit", S::Stopped, false, false, false, "quit"},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " status " + std::to_string(int(c.status)) + " track "
                     + std::to_string(c.track) + " next " + std::to_string(c.canNext) + " previous "
                     + std::to_string(c.canPrevious));
        // All of the state is set anew for each case, so no case depends on the one before it.
        if (c.track)
            service->setTrack(newsTrack());
        else
            service->clearTrack();
        service->setPlaybackStatus(c.status);
        service->setCanGoNext(c.canNext);
        service->setCanGoPrevious(c.canPrevious);
        // Clears after the setters, so only the requests caused by the bus call itself are
        // counted.
        clearRequests();
        const Result r = gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.") + QLatin1String(c.method));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Per the table: Next and Previous need their Can flag; Play needs a track and a state
        // other than Playing; Pause needs a track and Playing; PlayPause pauses when Playing and
        // otherwise plays if there is a track; Stop needs a state other than Stopped; Raise and
        // Quit always emit.
        EXPECT_EQ(requests().toStdString(), c.expected);
    }
}

// The same requests through a desktop media controller.
TEST_F(MprisServiceTest, PlayerctlDrivesThePlayer)
{
    // A track and both directions are set, so every command in the table is allowed.
    service->setTrack(newsTrack());
    service->setCanGoNext(true);
    service->setCanGoPrevious(true);
    struct Step
    {
        const char *command;
        MprisService::Status status;
        const char *expected;
    };
    static const Step steps[] = {
        {"next", MprisService::Status::Playing, "next"},
        {"previous", MprisService::Status::Playing, "previous"},
        {"pause", MprisService::Status::Playing, "pause"},
        {"play", MprisService::Status::Paused, "play"},
        {"play-pause", MprisService::Status::Playing, "pause"},
        {"play-pause", MprisService::Status::Paused, "play"},
        {"stop", MprisService::Status::Playing, "stop"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.command);
        service->setPlaybackStatus(s.status);
        clearRequests();
        const Result r = playerctl({QLatin1String(s.command)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(requests().toStdString(), s.expected);
    }
}

TEST_F(MprisServiceTest, PlaybackStatusFollowsTheProgram)
{
    using S = MprisService::Status;
    // Playing comes again last, so the change back from Stopped is checked too.
    for (auto [status, name] : {std::pair{S::Playing, "Playing"}, std::pair{S::Paused, "Paused"},
                                std::pair{S::Stopped, "Stopped"}, std::pair{S::Playing, "Playing"}}) {
        SCOPED_TRACE(name);
        service->setPlaybackStatus(status);
        const Result r = playerctl({QStringLiteral("status")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), name);
    }
}

TEST_F(MprisServiceTest, MetadataNamesTheChannel)
{
    QTemporaryDir dir;
    // The space in the name checks percent-encoding in artUrl. The file is never created, so the
    // URL is built from the path alone.
    const QString logo = dir.filePath(QStringLiteral("news logo.png"));
    service->setTrack({QByteArrayLiteral("http://127.0.0.1:8080/news.m3u8"), QStringLiteral("News 24"), logo});

    const Result r = playerctl({QStringLiteral("metadata"), QStringLiteral("--format"),
                                QStringLiteral("{{mpris:trackid}}|{{xesam:title}}|{{mpris:artUrl}}")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList parts = r.out.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 3) << r.out.toStdString();
    // playerctl quotes object paths.
    parts[0].remove(QLatin1Char('\''));
    EXPECT_TRUE(isObjectPath(parts[0])) << parts[0].toStdString();
    // trackIdFor is static and depends only on the address, so the test can compute the same id.
    EXPECT_EQ(parts[0], MprisService::trackIdFor(QByteArrayLiteral("http://127.0.0.1:8080/news.m3u8")));
    EXPECT_EQ(parts[1].toStdString(), "News 24");
    EXPECT_EQ(parts[2], QStringLiteral("file://") + dir.path() + QStringLiteral("/news%20logo.png"));

    // The track id travels as an object path, not as a string.
    const Result typed = getProperty(PlayerIface, QStringLiteral("Metadata"));
    EXPECT_TRUE(typed.out.contains(QStringLiteral("'mpris:trackid': <objectpath '") + parts[0] + QLatin1Char('\'')))
        << typed.out.toStdString();
    // Setting a track enables CanPlay; clearTrack turns it off again further down.
    EXPECT_TRUE(getProperty(PlayerIface, QStringLiteral("CanPlay")).out.contains(QLatin1String("<true>")));

    // A channel without a logo has no art; then no channel at all.
    service->setTrack({QByteArrayLiteral("rtsp://cam/1"), QStringLiteral("Line\nbreak\x01 and control "), QString()});
    const Result second = getProperty(PlayerIface, QStringLiteral("Metadata"));
    EXPECT_FALSE(second.out.contains(QLatin1String("artUrl"))) << second.out.toStdString();
    EXPECT_TRUE(second.out.contains(QLatin1String("'xesam:title': <'Line break  and control'>")))
        << second.out.toStdString();

    service->clearTrack();
    const Result none = getProperty(PlayerIface, QStringLiteral("Metadata"));
    // With no track, Metadata is an empty dictionary.
    EXPECT_EQ(none.out.toStdString(), "(<@a{sv} {}>,)");
    EXPECT_TRUE(getProperty(PlayerIface, QStringLiteral("CanPlay")).out.contains(QLatin1String("<false>")));
}

TEST(MprisTrackId, IsAValidDistinctObjectPathForAnyAddress)
{
    // Covers an empty address, two addresses differing in one character, a path with "..", NUL,
    // 0xff and newline bytes, and 100000 bytes of text.
    static const QByteArray addresses[] = {
        QByteArray(),
        QByteArrayLiteral("http://a/b"),
        QByteArrayLiteral("http://a/c"),
        QByteArrayLiteral("../../etc/passwd"),
        QByteArray("\0\xff/\n", 4),
        QByteArray(100000, 'x'),
    };
    QStringList seen;
    for (const QByteArray &a : addresses) {
        const QString id = MprisService::trackIdFor(a);
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(isObjectPath(id));
        EXPECT_TRUE(id.startsWith(QLatin1String("/org/vistrel/channel/")));
        EXPECT_EQ(id, MprisService::trackIdFor(a)) << "stable for the same channel";
        // Every id must differ from those of the earlier addresses, so no two of the six channels
        // share an id.
        EXPECT_FALSE(seen.contains(id));
        seen << id;
    }
}

// Collects PropertiesChanged as a client of the bus sees it.
class ChangeListener : public QObject
{
    Q_OBJECT
public:
    QStringList seen; // "interface:Property" in arrival order

public slots:
    void propertiesChanged(const QString &iface, const QVariantMap &changed, const QStringList &)
    {
        // Sorting makes the order inside one signal deterministic, e.g. setTrack's change reads as
        // CanPause, CanPlay, Metadata.
        QStringList keys = changed.keys();
        keys.sort();
        for (const QString &k : keys)
            seen << iface.section(QLatin1Char('.'), -1) + QLatin1Char(':') + k;
    }
};

TEST_F(MprisServiceTest, PropertiesChangedOnlyForRealChanges)
{
    QDBusConnection client = QDBusConnection::connectToBus(s_bus->address, QStringLiteral("vistrel-mpris-listener"));
    ASSERT_TRUE(client.isConnected());
    ChangeListener listener;
    ASSERT_TRUE(client.connect(QString(), Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("PropertiesChanged"), &listener,
                               SLOT(propertiesChanged(QString, QVariantMap, QStringList))));

    // Every setter twice: the second call changes nothing and must stay quiet.
    for (int i = 0; i < 2; ++i) {
        service->setPlaybackStatus(MprisService::Status::Playing);
        service->setTrack(newsTrack());
        service->setCanGoNext(true);
        service->setVolume(0.5);
        // A NaN volume adds no Volume entry to the expected list, so it must change nothing.
        service->setVolume(std::nan(""));
        service->setFullscreen(true);
    }
    // Switching to another track keeps a track present, so only Metadata changes, not CanPlay or
    // CanPause.
    service->setTrack({QByteArrayLiteral("http://other"), QStringLiteral("Other"), QString()});
    service->clearTrack();
    service->clearTrack();
    // Signals arrive in order: once this one is in, nothing else is on its way.
    service->setCanGoPrevious(true);
    ASSERT_TRUE(waitUntil([&] { return listener.seen.contains(QLatin1String("Player:CanGoPrevious")); }, 10000))
        << listener.seen.join(QLatin1Char(' ')).toStdString();

    // The first loop pass gives PlaybackStatus, the three track entries, CanGoNext, Volume (for
    // 0.5) and Fullscreen; the second pass gives nothing. The other track gives Metadata, the
    // clear gives the three track entries, and the last entry is CanGoPrevious.
    const QStringList expected = {
        QStringLiteral("Player:PlaybackStatus"),
        QStringLiteral("Player:CanPause"), QStringLiteral("Player:CanPlay"), QStringLiteral("Player:Metadata"),
        QStringLiteral("Player:CanGoNext"),
        QStringLiteral("Player:Volume"),
        QStringLiteral("MediaPlayer2:Fullscreen"),
        QStringLiteral("Player:Metadata"),
        QStringLiteral("Player:CanPause"), QStringLiteral("Player:CanPlay"), QStringLiteral("Player:Metadata"),
        QStringLiteral("Player:CanGoPrevious"),
    };
    EXPECT_EQ(listener.seen.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    // Disconnects the slot before listener goes out of scope, then drops the named client
    // connection so later tests start without it.
    client.disconnect(QString(), Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), &listener,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusConnection::disconnectFromBus(QStringLiteral("vistrel-mpris-listener"));
}

TEST_F(MprisServiceTest, VolumeFromTheBusIsBoundedAndOnlyRequested)
{
    // The service's value is 0.5, so every bus read below must print "(<0.5>,)".
    service->setVolume(0.5);
    struct Case
    {
        const char *value;
        bool requested;
        double expected;
    };
    // Values are clamped to [0, 1], e.g. 5 and inf give 1.0 while -3 and -inf give 0.0. NaN makes
    // no request, so its expected value is never read.
    static const Case cases[] = {
        {"double:0.25", true, 0.25}, {"double:5", true, 1.0},    {"double:-3", true, 0.0},
        {"double:inf", true, 1.0},   {"double:-inf", true, 0.0}, {"double:nan", false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        clearRequests();
        const Result r = setProperty(PlayerIface, QStringLiteral("Volume"), QLatin1String(c.value));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_EQ(spies[Volume]->count(), c.requested ? 1 : 0) << requests().toStdString();
        if (c.requested) {
            // Clamped values are exact, so comparing the doubles with == is reliable.
            EXPECT_EQ(spies[Volume]->at(0).at(0).toDouble(), c.expected);
        }
        // The program decides: until it answers, the bus reads the old value.
        EXPECT_EQ(getProperty(PlayerIface, QStringLiteral("Volume")).out.toStdString(), "(<0.5>,)");
    }

    clearRequests();
    // playerctl's "volume 7" also arrives clamped, as a request for 1.0.
    const Result r = playerctl({QStringLiteral("volume"), QStringLiteral("7")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(spies[Volume]->count(), 1);
    EXPECT_EQ(spies[Volume]->at(0).at(0).toDouble(), 1.0);

    service->setVolume(0.75);
    // playerctl prints the volume with six decimals.
    EXPECT_EQ(playerctl({QStringLiteral("volume")}).out.toStdString(), "0.750000");
}

TEST_F(MprisServiceTest, FullscreenFromTheBusIsRequested)
{
    for (bool on : {true, false}) {
        clearRequests();
        const Result r = setProperty(RootIface, QStringLiteral("Fullscreen"),
                                     on ? QStringLiteral("boolean:true") : QStringLiteral("boolean:false"));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_EQ(spies[Fullscreen]->count(), 1);
        // Each write is requested exactly once and carries the written value.
        EXPECT_EQ(spies[Fullscreen]->at(0).at(0).toBool(), on);
    }
    service->setFullscreen(true);
    // The bus reading follows setFullscreen, the program's answer, not the requests above.
    EXPECT_EQ(getProperty(RootIface, QStringLiteral("Fullscreen")).out.toStdString(), "(<true>,)");
}

// Calls a live channel cannot honour, wrong types, and writes to what is
// read-only: refused or ignored, and the service still answers afterwards.
TEST_F(MprisServiceTest, HostileCallsAreRefusedOrIgnored)
{
    service->setTrack(newsTrack());
    service->setPlaybackStatus(MprisService::Status::Playing);
    clearRequests();
    struct Case
    {
        QStringList gdbusArgs; // method and arguments
        bool succeeds;
    };
    // Cases: a Seek to the largest int64, a Seek with a string, a SetPosition with -1, and two
    // OpenUri calls succeed without any request. An extra argument to Next, an unknown method, a
    // mistyped Volume, and writes to PlaybackStatus and Identity are refused. A Rate write
    // succeeds but has no effect. A Get of an unknown property and a GetAll of an unknown
    // interface fail.
    const Case cases[] = {
        {{QStringLiteral("org.mpris.MediaPlayer2.Player.Seek"), QStringLiteral("9223372036854775807")}, true},
        {{QStringLiteral("org.mpris.MediaPlayer2.Player.Seek"), QStringLiteral("'ten'")}, false},
        {{QStringLiteral("org.mpris.MediaPlayer2.Player.SetPosition"), QStringLiteral("objectpath '/x'"),
          QStringLiteral("-1")},
         true},
        {{QStringLiteral("org.mpris.MediaPlayer2.Player.OpenUri"), QStringLiteral("'file:///etc/passwd'")}, true},
        {{QStringLiteral("org.mpris.MediaPlayer2.Player.OpenUri"), QStringLiteral("'; rm -rf /'")}, true},
        {{QStringLiteral("org.mpris.MediaPlayer2.Player.Next"), QStringLiteral("'extra'")}, false},
        {{QStringLiteral("org.mpris.MediaPlayer2.Player.Explode")}, false},
        {{QStringLiteral("org.freedesktop.DBus.Properties.Set"), PlayerIface, QStringLiteral("Volume"),
          QStringLiteral("<'loud'>")},
         false},
        {{QStringLiteral("org.freedesktop.DBus.Properties.Set"), PlayerIface, QStringLiteral("PlaybackStatus"),
          QStringLiteral("<'Stopped'>")},
         false},
        {{QStringLiteral("org.freedesktop.DBus.Properties.Set"), RootIface, QStringLiteral("Identity"),
          QStringLiteral("<'Other'>")},
         false},
        {{QStringLiteral("org.freedesktop.DBus.Properties.Set"), PlayerIface, QStringLiteral("Rate"),
          QStringLiteral("<2.0>")},
         true},
        {{QStringLiteral("org.freedesktop.DBus.Properties.Get"), PlayerIface, QStringLiteral("Nothing")}, false},
        {{QStringLiteral("org.freedesktop.DBus.Properties.GetAll"), QStringLiteral("org.example.None")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gdbusArgs.join(QLatin1Char(' ')).toStdString());
        const Result r = gdbusCall(c.gdbusArgs.first(), c.gdbusArgs.mid(1));
        EXPECT_EQ(r.exitCode == 0, c.succeeds) << r.out.toStdString() << r.err.toStdString();
    }
    // None of the calls above may emit a request, not even those that succeeded.
    EXPECT_EQ(requests().toStdString(), "");
    EXPECT_EQ(getProperty(PlayerIface, QStringLiteral("PlaybackStatus")).out.toStdString(), "(<'Playing'>,)");
    // The accepted Rate write left Rate at 1.0.
    EXPECT_EQ(getProperty(PlayerIface, QStringLiteral("Rate")).out.toStdString(), "(<1.0>,)");
    EXPECT_EQ(getProperty(RootIface, QStringLiteral("Identity")).out.toStdString(), "(<'Vistrel'>,)");
}

TEST_F(MprisServiceTest, SecondPlayerCannotTakeTheNameAndTheFirstReleasesIt)
{
    QDBusConnection other = QDBusConnection::connectToBus(s_bus->address, QStringLiteral("vistrel-mpris-second"));
    ASSERT_TRUE(other.isConnected());
    {
        MprisService second;
        // The fixture's service already owns the bus name, so a second start on another connection
        // fails.
        EXPECT_FALSE(second.start(other));
        // Changes the state of the unstarted second service only; the status check below shows the
        // first is unaffected.
        second.setPlaybackStatus(MprisService::Status::Playing); // harmless while unpublished
    }
    // The first is unharmed by the attempt.
    EXPECT_EQ(playerctl({QStringLiteral("status")}).out.toStdString(), "Stopped");

    service.reset();
    // Destroying the service releases the name at once; it is checked with no wait.
    EXPECT_FALSE(m_connection->interface()->isServiceRegistered(Dest).value());
    {
        MprisService second;
        EXPECT_TRUE(second.start(other));
        // Once the name is free, a new service can claim it from the other connection.
        EXPECT_TRUE(waitUntil([&] { return m_connection->interface()->isServiceRegistered(Dest).value(); }));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vistrel-mpris-second"));
}

TEST(MprisServiceNoBus, StartFailsQuietlyAndSettersStayHarmless)
{
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir dir;
    // A socket path inside an empty temporary directory, where nothing listens.
    const QString nowhere = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere.toUtf8());
    {
        MprisService service;
        // start() with no argument fails while the environment points nowhere.
        EXPECT_FALSE(service.start());
        EXPECT_FALSE(service.isStarted());
    }
    {
        QDBusConnection none = QDBusConnection::connectToBus(nowhere, QStringLiteral("vistrel-mpris-none"));
        MprisService service;
        EXPECT_FALSE(service.start(none));
        service.setTrack({QByteArrayLiteral("http://x"), QStringLiteral("X"), QStringLiteral("/tmp/x.png")});
        service.setPlaybackStatus(MprisService::Status::Playing);
        service.setVolume(0.3);
        service.setFullscreen(true);
        service.clearTrack();
        // Even unpublished, the service keeps and returns the last volume that was set.
        EXPECT_EQ(service.volume(), 0.3);
        QDBusConnection::disconnectFromBus(QStringLiteral("vistrel-mpris-none"));
    }
    // isNull tells an unset variable from an empty one, so the environment is restored exactly as
    // it was.
    if (saved.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

} // namespace

#include "mprisservice_test.moc"
