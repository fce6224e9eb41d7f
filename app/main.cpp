#include "appsettings.h"
#include "form1.h"
#include "startuptrace.h"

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
        settings = AppSettings::parse(QCoreApplication::arguments());
    }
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

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");

    // The unload ends the program itself, whatever windows are still open.
    QApplication::setQuitOnLastWindowClosed(false);
    Form1 form(settings);
    QObject::connect(&form, &Form1::unloaded, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        // Ends every event loop, including one an update may wait in.
        QCoreApplication::exit(0);
    });
    form.Form_Load();
    form.show();
    startuptrace::markFirstExpose(form.windowHandle());
    return QApplication::exec();
}
