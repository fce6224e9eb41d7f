// Hostile playlist bodies from a local web server, through the real
// application object (offscreen), each in a process of its own so that its
// peak memory is its own:
//   endless: a body that never ends (refused at the size cap);
//   large:   a list of 2,000,000 entries (about 200 MB).
// For each: peak and final resident memory, the longest stall of the event
// loop, the time to the outcome, and the time to close afterwards (what a
// SIGTERM waits for). Reference in the same process: the memory of the
// program with an empty list.
//   build/bench/playlists/playlist_web_bench [endless|large] [entries]

#include "app/application.h"
#include "benchsupport.h"
#include "app/mainwindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using benchsupport::runUntil;

bool refused = false;
QtMessageHandler previousHandler = nullptr;

// The refusal is seen in the log, as a viewer's log shows it.
void watchLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("not fetched")) || text.contains(QLatin1String("not read")))
        refused = true;
    if (type != QtDebugMsg && !text.startsWith(QLatin1String("This plugin does not support")))
        previousHandler(type, context, text);
}

// Streams a generated list: `entries` of them, or without end for 0.
const char *const ServerScript = R"(
import http.server, socketserver, sys
entries = int(sys.argv[1])
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "audio/x-mpegurl")
        self.end_headers()
        out = [b"#EXTM3U\n"]
        i = 0
        try:
            while entries == 0 or i < entries:
                n = str(i).encode()
                out.append(b'#EXTINF:-1 tvg-id="ch' + n + b'.tv" group-title="News",Channel ' + n +
                           b"\nhttp://stream.example/live/" + n + b".m3u8\n")
                i += 1
                if len(out) >= 2000:
                    self.wfile.write(b"".join(out)); out = []
            self.wfile.write(b"".join(out))
        except (BrokenPipeError, ConnectionResetError):
            pass
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}


int runOne(const QString &scenario, int entries)
{
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(ServerScript),
                                             QString::number(scenario == u"endless" ? 0 : entries)});
    if (!server.waitForReadyRead(10000))
        return 1;
    const QString address = QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(QString::fromLatin1(server.readLine().trimmed()));

    QTemporaryDir home;
    QDir::setCurrent(home.path());
    QFile catalogue(QStringLiteral("uninit.dll"));
    if (!catalogue.open(QIODevice::WriteOnly) || catalogue.write("\r\n") < 0)
        return 1;
    catalogue.close();
    MessageBox::setHandler([](const MessageBox::Message &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });
    auto application = std::make_unique<Application>(AppSettings{}, nullptr);
    application->start();
    MainWindow *form = application->mainWindow();
    if (!runUntil([&] { return form->applyCountryButton()->isEnabled(); }, 15000, nullptr))
        return 1;
    const QByteArray label = scenario.toLatin1();
    const double empty = statusMb("VmRSS:");
    std::printf("%s_empty_rss_mb=%.1f\n", label.constData(), empty);

    double stall = 0;
    QElapsedTimer t;
    t.start();
    emit form->addPlaylistRequested(address);
    bool done = false;
    if (scenario == u"endless") {
        // Done when the fetch gave up: the status line says so.
        done = runUntil([&] { return refused; }, 120000, &stall);
    } else {
        done = runUntil([&] { return form->channels().viewCount == entries && form->channelButtons()[0]->isEnabled(); }, 240000, &stall);
    }
    std::printf("%s_outcome_ms=%.0f\n", label.constData(), done ? t.nsecsElapsed() / 1e6 : -1.0);
    // Room for what follows the outcome (a kept copy written, memory given back).
    runUntil([] { return false; }, 3000, &stall);
    std::printf("%s_max_stall_ms=%.1f\n", label.constData(), stall);
    std::printf("%s_peak_rss_mb=%.1f\n", label.constData(), statusMb("VmHWM:"));
    std::printf("%s_rss_after_mb=%.1f\n", label.constData(), statusMb("VmRSS:"));
    std::printf("%s_peak_ratio_to_empty=%.2f\n", label.constData(), statusMb("VmHWM:") / std::max(1.0, empty));
    QElapsedTimer c;
    c.start();
    form->close();
    runUntil([&] { return !form->isVisible(); }, 30000, nullptr);
    application.reset();
    std::printf("%s_close_ms=%.0f\n", label.constData(), c.nsecsElapsed() / 1e6);
    server.kill();
    server.waitForFinished();
    return done ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1) {
        QTemporaryDir home;
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(v, (home.path() + QLatin1Char('/') + QLatin1String(v)).toUtf8());
        QApplication app(argc, argv);
        previousHandler = qInstallMessageHandler(watchLog);
        return runOne(QString::fromLatin1(argv[1]), argc > 2 ? atoi(argv[2]) : 2000000);
    }
    // Each scenario in a fresh process.
    int rc = 0;
    for (const char *scenario : {"endless", "large"}) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QString::fromLatin1(scenario)});
        p.waitForFinished(-1);
        rc |= p.exitCode();
    }
    return rc;
}
