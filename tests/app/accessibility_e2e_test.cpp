// The real program as a screen reader meets it: a private session bus, the
// accessibility bus and registry on it, the program started with
// accessibility on, and this test as the reader walking the registry's
// desktop over D-Bus. The window's buttons are found by name and role,
// their press action works, and a channel list that pages announces the
// new names.

#include "startupprocess.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/types.h>

using testsupport::waitUntil;

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kConnection = QStringLiteral("vistrel-accessibility-reader");

// Channels "Ch 1".."Ch n" at an address nobody answers.
QByteArray catalogue(int n)
{
    QByteArray text;
    for (int i = 1; i <= n; ++i) {
        if (!text.isEmpty())
            text += '}';
        text += "Ch " + QByteArray::number(i) + ";UK`http://127.0.0.1:9/ch" + QByteArray::number(i) + ".ts``";
    }
    return text;
}

// /proc/<pid>/stat: state and parent; a zombie has ended.
struct ProcStat
{
    char state = 0;
    qint64 parent = 0;
};

std::optional<ProcStat> procStat(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = f.readAll();
    // The command in parentheses may hold spaces; the fields follow the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    return ProcStat{fields[0].isEmpty() ? char(0) : fields[0][0], fields[1].toLongLong()};
}

bool running(qint64 pid)
{
    const auto s = procStat(pid);
    return s && s->state != 'Z' && s->state != 'X';
}

QList<qint64> childProcesses(qint64 parent)
{
    QList<qint64> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const auto s = procStat(pid);
        if (s && s->parent == parent)
            out << pid;
    }
    return out;
}

// Processes a bus started for this test (the accessibility bus's daemon,
// the registry it activates): they end with the buses that serve them,
// and are ended by their id if they outlive them.
class Strays
{
public:
    ~Strays()
    {
        for (const auto &[pid, command] : m_pids) {
            const auto same = [pid = pid, &command] { return running(pid) && commandOf(pid) == command; };
            if (waitUntil([&] { return !same(); }, 5000))
                continue;
            ::kill(pid_t(pid), SIGTERM);
            if (!waitUntil([&] { return !same(); }, 3000))
                ::kill(pid_t(pid), SIGKILL);
        }
    }
    void adopt(qint64 pid)
    {
        if (pid > 0 && running(pid))
            m_pids.emplace_back(pid, commandOf(pid));
    }

private:
    static QByteArray commandOf(qint64 pid)
    {
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<std::pair<qint64, QByteArray>> m_pids;
};

// A process of the test's own, ended by its id when the test ends, failed
// or not.
class Child
{
public:
    ~Child() { stop(); }
    bool start(const QString &program, const QStringList &args, const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.start(program, args);
        return process.waitForStarted(5000);
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

// The default sink's volume put back as it was.
class VolumeKeeper
{
public:
    VolumeKeeper() : m_before(testsupport::pactlPercent()) {}
    ~VolumeKeeper()
    {
        if (m_before >= 0)
            testsupport::pactlSetPercent(m_before);
    }

private:
    int m_before;
};

// One object of the accessibility tree as the reader met it.
struct Element
{
    QString bus;
    QString path;
    QString name;
    QString role;
};

// Collects the program's object events (org.a11y.atspi.Event.Object).
class EventListener : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QString sender, path, detail;
    };
    QList<Seen> seen;

public slots:
    void propertyChange(const QDBusMessage &m)
    {
        const QList<QVariant> args = m.arguments();
        // What changed, not the new text: the reader asks for that.
        seen << Seen{m.service(), m.path(), args.isEmpty() ? QString() : args[0].toString()};
    }
};

class AccessibilityEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "needs the X server of the gui tests";
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))) << "needs at-spi2-core";
        ASSERT_TRUE(runtime.isValid() && work.isValid());

        // The session bus: its address is all the program and the launcher share.
        QProcessEnvironment env = startup::bareEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        ASSERT_TRUE(sessionBus.start(QStringLiteral("dbus-daemon"),
                                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                      QStringLiteral("--print-address")},
                                     env));
        ASSERT_TRUE(waitUntil([&] { return sessionBus.process.canReadLine() || sessionBus.process.state() != QProcess::Running; },
                              10000));
        sessionAddress = QString::fromUtf8(sessionBus.process.readLine()).trimmed();
        ASSERT_FALSE(sessionAddress.isEmpty()) << sessionBus.process.readAllStandardError().constData();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionAddress);

        // The launcher owns org.a11y.Bus and starts the accessibility bus in
        // its runtime folder on the first request for the address. Without a
        // display it leaves the shared X server's root window alone.
        QProcessEnvironment launcherEnv = env;
        launcherEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        ASSERT_TRUE(launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {}, launcherEnv));
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, kConnection + QStringLiteral("-session"));
        ASSERT_TRUE(session.isConnected());
        // Asked only once the launcher owns the name: the session bus would
        // otherwise start a launcher of its own for the request.
        const QString busName = QStringLiteral("org.a11y.Bus");
        ASSERT_TRUE(waitUntil(
            [&] {
                return session.interface()->isServiceRegistered(busName).value()
                    || launcher.process.state() != QProcess::Running;
            },
            10000));
        QDBusMessage ask = QDBusMessage::createMethodCall(busName, QStringLiteral("/org/a11y/bus"), busName,
                                                          QStringLiteral("GetAddress"));
        ask.setAutoStartService(false);
        const QDBusMessage told = session.call(ask, QDBus::Block, 10000);
        const QString a11yAddress = told.arguments().isEmpty() ? QString() : told.arguments().first().toString();
        ASSERT_FALSE(a11yAddress.isEmpty()) << told.errorMessage().toStdString()
                                            << launcher.process.readAllStandardError().constData();
        for (qint64 pid : childProcesses(launcher.process.processId()))
            strays.adopt(pid);

        a11y = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(a11yAddress, kConnection));
        ASSERT_TRUE(a11y->isConnected()) << a11y->lastError().message().toStdString();

        // A reader that wants name changes says so before the program starts,
        // which reads the wishes once at its start. The call starts the registry.
        QDBusMessage wish = QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                                           kRegistry, QStringLiteral("RegisterEvent"));
        wish << QStringLiteral("object:property-change:accessible-name") << QStringList() << QString();
        const QDBusMessage wished = a11y->call(wish, QDBus::Block, 10000);
        ASSERT_EQ(wished.type(), QDBusMessage::ReplyMessage) << wished.errorMessage().toStdString();
        strays.adopt(pidOf(kRegistry));
        ASSERT_TRUE(a11y->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                  QStringLiteral("PropertyChange"), &events, SLOT(propertyChange(QDBusMessage))));

        // The program: the X server of the tests, the sound server of the
        // tests (through the runtime folder it names), no catalogue server.
        QProcessEnvironment programEnv = env;
        programEnv.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        programEnv.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        startup::prepareFolder(work.path(), catalogue(16));
        program = std::make_unique<startup::Program>(programEnv);
        ASSERT_TRUE(program->start(work.path()));
    }

    void TearDown() override
    {
        program.reset();
        if (a11y) {
            a11y->disconnect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                             QStringLiteral("PropertyChange"), &events, SLOT(propertyChange(QDBusMessage)));
            a11y.reset();
        }
        QDBusConnection::disconnectFromBus(kConnection);
        QDBusConnection::disconnectFromBus(kConnection + QStringLiteral("-session"));
    }

    QDBusMessage call(const QString &bus, const QString &path, const QString &iface, const QString &method,
                      const QList<QVariant> &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(bus, path, iface, method);
        m.setArguments(args);
        return a11y->call(m, QDBus::Block, 5000);
    }

    qint64 pidOf(const QString &bus)
    {
        const QDBusMessage r = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"),
                                    {bus});
        return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty() ? r.arguments().first().toLongLong()
                                                                                  : -1;
    }

    QVariant property(const QString &bus, const QString &path, const QString &iface, const QString &name)
    {
        const QDBusMessage r =
            call(bus, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {iface, name});
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
            return {};
        return r.arguments().first().value<QDBusVariant>().variant();
    }

    // org.a11y.atspi.Action.GetActions: a(sss), name first.
    QStringList actionNames(const Element &e)
    {
        QStringList out;
        const QDBusMessage r = call(e.bus, e.path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
            return out;
        const QDBusArgument arg = r.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString name, description, keys;
            arg.beginStructure();
            arg >> name >> description >> keys;
            arg.endStructure();
            out << name;
        }
        arg.endArray();
        return out;
    }

    QString nameOf(const Element &e) { return property(e.bus, e.path, kAccessible, QStringLiteral("Name")).toString(); }

    QList<Element> childrenOf(const QString &bus, const QString &path)
    {
        QList<Element> out;
        const QDBusMessage r = call(bus, path, kAccessible, QStringLiteral("GetChildren"));
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
            return out;
        const QDBusArgument arg = r.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QString childBus;
            QDBusObjectPath childPath;
            arg.beginStructure();
            arg >> childBus >> childPath;
            arg.endStructure();
            out << Element{childBus, childPath.path(), {}, {}};
        }
        arg.endArray();
        for (Element &e : out) {
            e.name = nameOf(e);
            const QDBusMessage role = call(e.bus, e.path, kAccessible, QStringLiteral("GetRoleName"));
            e.role = role.arguments().isEmpty() ? QString() : role.arguments().first().toString();
        }
        return out;
    }

    // Everything in the program's main window, from the registry's desktop
    // down: its application is the one whose connection has the program's pid.
    QList<Element> windowContents()
    {
        QList<Element> out;
        for (const Element &app :
             childrenOf(kRegistry, QStringLiteral("/org/a11y/atspi/accessible/root"))) {
            if (pidOf(app.bus) != program->pid())
                continue;
            for (const Element &window : childrenOf(app.bus, app.path)) {
                if (window.name != QStringLiteral("Vistrel"))
                    continue;
                QList<Element> pending{window};
                while (!pending.isEmpty() && out.size() < 2000) {
                    const Element e = pending.takeFirst();
                    for (const Element &c : childrenOf(e.bus, e.path)) {
                        out << c;
                        pending << c;
                    }
                }
            }
        }
        return out;
    }

    static std::optional<Element> find(const QList<Element> &all, const QString &name)
    {
        for (const Element &e : all)
            if (e.name == name)
                return e;
        return std::nullopt;
    }

    static std::string dump(const QList<Element> &all)
    {
        QStringList lines;
        for (const Element &e : all)
            lines << QStringLiteral("%1 [%2]").arg(e.name, e.role);
        return lines.join(QStringLiteral("; ")).toStdString();
    }

    // The window once the buttons and the first page of channels are in it.
    QList<Element> shownWindow()
    {
        QList<Element> all;
        waitUntil(
            [&] {
                all = windowContents();
                return find(all, QStringLiteral("Raise volume")) && find(all, QStringLiteral("Ch 7;UK"));
            },
            30000);
        return all;
    }

    QTemporaryDir runtime;
    QTemporaryDir work;
    Strays strays;
    Child sessionBus;
    Child launcher;
    QString sessionAddress;
    std::unique_ptr<QDBusConnection> a11y;
    EventListener events;
    std::unique_ptr<startup::Program> program;
};

TEST_F(AccessibilityEndToEnd, ButtonsAreListedByNameAndRole)
{
    const QList<Element> all = shownWindow();
    ASSERT_TRUE(find(all, QStringLiteral("Raise volume"))) << program->errors().constData() << dump(all);

    // Every button of the window is a command button; the picture and the
    // volume buttons take their names from their tips, channels from captions.
    for (const char *name : {"Full Screen", "Always on Top", "Strip Extras", "Lower volume", "Raise volume",
                             "Apply country", "Ch 1;UK", "Ch 7;UK"}) {
        SCOPED_TRACE(name);
        const auto e = find(all, QString::fromLatin1(name));
        ASSERT_TRUE(e) << dump(all);
        EXPECT_EQ(e->role, QStringLiteral("push button"));
        const QStringList actions = actionNames(*e);
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions.first(), QStringLiteral("Press")) << actions.join(QLatin1Char(',')).toStdString();
    }
    // No button is left for the reader to guess.
    for (const Element &e : all) {
        if (e.role == QStringLiteral("push button") || e.role == QStringLiteral("check box")
            || e.role == QStringLiteral("radio button")) {
            EXPECT_FALSE(e.name.isEmpty()) << e.path.toStdString() << " " << dump(all);
        }
    }
}

TEST_F(AccessibilityEndToEnd, PressActionOfRaiseVolumeRaisesTheVolume)
{
    VolumeKeeper keep;
    testsupport::pactlSetPercent(61);
    ASSERT_EQ(testsupport::pactlPercent(), 61);
    QList<Element> all = shownWindow();
    const auto raise = find(all, QStringLiteral("Raise volume"));
    ASSERT_TRUE(raise) << program->errors().constData() << dump(all);

    // The label beside the volume buttons shows the volume (refreshed each second).
    std::optional<Element> shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown = find(windowContents(), QStringLiteral("61"));
            return shown && shown->role == QStringLiteral("label");
        },
        10000));

    const QDBusMessage done = call(raise->bus, raise->path, QStringLiteral("org.a11y.atspi.Action"),
                                   QStringLiteral("DoAction"), {0});
    ASSERT_EQ(done.type(), QDBusMessage::ReplyMessage) << done.errorMessage().toStdString();
    EXPECT_TRUE(waitUntil([] { return testsupport::pactlPercent() == 66; }, 5000)) << testsupport::pactlPercent();
    if (shown) {
        EXPECT_TRUE(waitUntil([&] { return nameOf(*shown) == QStringLiteral("66"); }, 5000))
            << nameOf(*shown).toStdString();
    }
}

TEST_F(AccessibilityEndToEnd, PagingTheChannelsAnnouncesTheNewNames)
{
    const QList<Element> all = shownWindow();
    const auto first = find(all, QStringLiteral("Ch 1;UK"));
    ASSERT_TRUE(first) << program->errors().constData() << dump(all);
    // The channel list's scroll bar, the window's only one.
    std::optional<Element> scrollBar;
    for (const Element &e : all) {
        if (e.role == QStringLiteral("scroll bar")) {
            scrollBar = e;
            break;
        }
    }
    ASSERT_TRUE(scrollBar) << dump(all);

    // The next page, as a reader sets the list's scroll bar.
    events.seen.clear();
    const QDBusMessage set = call(scrollBar->bus, scrollBar->path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Set"),
                                  {QStringLiteral("org.a11y.atspi.Value"), QStringLiteral("CurrentValue"),
                                   QVariant::fromValue(QDBusVariant(7.0))});
    ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();

    // The button that read "Ch 1" said its name changed, and now reads "Ch 8".
    const auto announced = [&] {
        for (const auto &s : events.seen)
            if (s.sender == first->bus && s.path == first->path && s.detail == QStringLiteral("accessible-name"))
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(announced, 5000)) << [&] {
        std::string out;
        for (const auto &s : events.seen)
            out += (s.sender + QLatin1Char(' ') + s.path + QLatin1Char(' ') + s.detail + QStringLiteral("; ")).toStdString();
        return out;
    }();
    EXPECT_TRUE(waitUntil([&] { return nameOf(*first) == QStringLiteral("Ch 8;UK"); }, 5000))
        << nameOf(*first).toStdString();
}

} // namespace

#include "accessibility_e2e_test.moc"
