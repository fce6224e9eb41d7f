// A provider account of 100,000 live streams through the real application
// object (offscreen), from the account entered to its first page shown:
// the time, the peak resident memory meanwhile and the longest stall of the
// event loop. The mock panel runs in a process of its own (this program
// started with --panel), so neither its memory nor its sending is counted
// as the program's. Reference in the same run: one download of the stream
// list alone.
//   build/bench/accounts/account_bench

#include "accounts/accountaddress.h"
#include "accounts/accountdialog.h"
#include "app/application.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/mainwindow.h"
#include "benchsupport.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "platform/fetch.h"
#include "platform/messagebox.h"
#include "providerserver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QProcess>

#include <cstdio>

namespace {

using benchsupport::runUntil;

constexpr int Streams = 100000;

// The mock panel's process: serves until killed.
int servePanel(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testsupport::ProviderServer panel;
    panel.setStreams(Streams, 40);
    panel.setMaxConnections(0);
    (void)panel.streamsAnswer();
    std::printf("%d\n", panel.port());
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--panel") == 0)
        return servePanel(argc, argv);
    QTemporaryDir home;
    if (!benchsupport::useTemporaryHome(home))
        return 1;
    QApplication app(argc, argv);

    // The panel: this program again, printing its port once its answers are made.
    QProcess panel;
    panel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    panel.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--panel")});
    if (!panel.waitForStarted() || !runUntil([&] { return panel.canReadLine(); }, 60000, nullptr)) {
        std::puts("error=the mock panel did not start");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(panel.readLine().trimmed()));
    const QString user = QStringLiteral("viewer");
    const QString password = QStringLiteral("s3cret");

    MessageBox::setHandler([](const MessageBox::Message &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });
    Application application(AppSettings{}, nullptr);
    application.start();
    MainWindow *form = application.mainWindow();
    if (!runUntil([&] { return form->applyCountryButton()->isEnabled(); }, 15000, nullptr)) {
        std::puts("error=first load did not happen");
        return 1;
    }

    // Reference: the stream list downloaded once, nothing done with it.
    double downloadMs = -1;
    {
        Fetch fetch;
        fetch.setMaxReplySize(64 * 1024 * 1024);
        fetch.setTransferTimeout(0);
        fetch.setInactivityTimeout(15000);
        bool done = false;
        QObject::connect(&fetch, &Fetch::finished, [&](const Fetch::Result &r) {
            done = true;
            if (r.failed)
                std::fprintf(stderr, "reference download failed: %s\n", qPrintable(r.error));
        });
        QElapsedTimer t;
        t.start();
        fetch.start(accountaddress::apiUrl(base, user, password, QStringLiteral("get_live_streams")));
        runUntil([&] { return done; }, 60000, nullptr);
        downloadMs = t.nsecsElapsed() / 1e6;
    }
    std::printf("account_rss_before_mb=%.1f\n", benchsupport::rssMb());
    benchsupport::resetPeakRss();

    // As the viewer does it: the menu, the dialog, OK.
    form->commands()->action(QLatin1String(commands::AddAccount))->trigger();
    AccountDialog *dialog = form->findChild<AccountDialog *>();
    if (!dialog) {
        std::puts("error=no account dialog");
        return 1;
    }
    dialog->findChild<QLineEdit *>(QStringLiteral("server"))->setText(base);
    dialog->findChild<QLineEdit *>(QStringLiteral("user"))->setText(user);
    dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
    double stall = 0;
    QElapsedTimer t;
    t.start();
    dialog->accept();
    const bool shown = runUntil([&] { return form->channels().viewCount == Streams && form->channelButtons()[0]->isEnabled(); },
                                120000, &stall);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("account_load_ms_100k=%.1f\n", shown ? ms : -1.0);
    std::printf("account_download_ms_100k=%.1f\n", downloadMs);
    std::printf("account_load_ratio_100k=%.2f\n", ms / std::max(downloadMs, 0.001));
    std::printf("account_peak_rss_mb=%.1f\n", benchsupport::peakRssMb());
    std::printf("account_max_ui_stall_ms=%.1f\n", stall);

    panel.kill();
    panel.waitForFinished();
    return shown ? 0 : 1;
}
