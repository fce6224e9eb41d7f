#include "application.h"

#include "form1.h"
#include "singleinstance.h"
#include "startuptrace.h"
#include "terminationsignals.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

Application::Application(const AppSettings &settings, SingleInstance *instance)
    : m_settings(settings)
    , m_instance(instance)
    , m_main(std::make_unique<Form1>(settings))
    , m_termination(std::make_unique<TerminationSignals>())
{
    setupShutdownConnections();
    setupInstanceConnections();
    setupSignalConnections();
}

Application::~Application() = default;

void Application::start()
{
    m_main->Form_Load();
    m_main->show();
    startuptrace::markFirstExpose(m_main->windowHandle());
}

// The unload ends the program itself, whatever windows are still open.
void Application::setupShutdownConnections()
{
    QApplication::setQuitOnLastWindowClosed(false);
    connect(m_main.get(), &Form1::unloaded, this, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        QCoreApplication::exit(0);
    });
}

// A second start asks this one to come to the front.
void Application::setupInstanceConnections()
{
    if (!m_instance)
        return;
    connect(m_instance, &SingleInstance::activationRequested, m_main.get(), [form = m_main.get()] {
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->show();
        form->raise();
        form->activateWindow();
    });
}

// Logout, Ctrl+C or a closed terminal: save as the unload does, without
// asking anyone, then end at once. The display may be gone already, so
// nothing that needs it is torn down.
void Application::setupSignalConnections()
{
    connect(m_termination.get(), &TerminationSignals::received, m_main.get(), [form = m_main.get()] {
        form->terminateQuietly();
        std::fflush(nullptr);
        std::_Exit(0);
    });
}
