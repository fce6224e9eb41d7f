#include "app/application.h"
#include "app/appsettings.h"
#include "app/displaycheck.h"
#include "app/settingsguard.h"
#include "app/singleinstance.h"
#include "app/translations.h"
#include "platform/hiddenarguments.h"
#include "platform/logging.h"

#include <QApplication>
#include <clocale>
#include <cstdio>

int main(int argc, char **argv)
{
    // The options are read before any display is needed, so --help and
    // --version work without one.
    AppSettings settings;
    {
        QCoreApplication probe(argc, argv);
        translations::install(probe); // --help in the viewer's language
        settings = AppSettings::parse(QCoreApplication::arguments());
    }
    // An account's address holds its password: out of the process list
    // now that it is read, or never in it ("--account -").
    hiddenarguments::hide(argc, argv, "--account");
    for (QString &account : settings.accounts) {
        if (account == QLatin1String("-"))
            account = hiddenarguments::readLine(stdin);
    }
    settings.accounts.removeAll(QString());
    switch (settings.action) {
    case AppSettings::Action::Help:
    case AppSettings::Action::Version:
        std::fputs(qPrintable(settings.message + QLatin1Char('\n')), stdout);
        return 0;
    case AppSettings::Action::Error:
        std::fputs(qPrintable(settings.message + QLatin1Char('\n')), stderr);
        return 2;
    case AppSettings::Action::Run:
        break;
    }

    // The player embeds into an X window, so a Wayland session runs the
    // program through XWayland; without a display Qt would abort.
    DisplayCheck::preferX11();
    const QString missing = DisplayCheck::problem();
    if (!missing.isEmpty()) {
        std::fputs(qPrintable(missing + QLatin1Char('\n')), stderr);
        return 1;
    }

    logging::installMaskingHandler();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    translations::install(app);
    // Before the first settings are read.
    SettingsGuard guard;
    settings.notices = guard.protect();
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");

    SingleInstance instance;
    if (!settings.newInstance) {
        switch (instance.claim(settings.forwardedArguments())) {
        case SingleInstance::Role::First:
            break;
        case SingleInstance::Role::Second:
            std::fputs(settings.forwardedArguments().isEmpty()
                           ? "vistrel: already running in this folder; brought its window to the front "
                             "(--new-instance starts another)\n"
                           : "vistrel: already running in this folder; handed it the playlists and guides "
                             "and brought its window to the front (--new-instance starts another)\n",
                       stderr);
            return 0;
        case SingleInstance::Role::Failed:
            std::fputs("vistrel: a running copy in this folder does not answer; not starting another "
                       "(--new-instance starts one anyway)\n", stderr);
            return 1;
        }
    }

    Application application(settings, settings.newInstance ? nullptr : &instance);
    application.start();
    return QApplication::exec();
}
