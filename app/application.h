#pragma once

#include "appsettings.h"

#include <QObject>
#include <memory>

class Form1;
class SingleInstance;
class TerminationSignals;

// Builds the program's windows and services and wires them together with
// typed signals, one concern per setup method: no window looks another up
// by name or calls it by a method's name.
class Application : public QObject
{
    Q_OBJECT
public:
    Application(const AppSettings &settings, SingleInstance *instance);
    ~Application() override;

    // Runs the main window's load sequence and shows it.
    void start();
    Form1 *mainWindow() const { return m_main.get(); }

private:
    void setupShutdownConnections();
    void setupInstanceConnections();
    void setupSignalConnections();

    AppSettings m_settings;
    SingleInstance *m_instance;
    std::unique_ptr<Form1> m_main;
    std::unique_ptr<TerminationSignals> m_termination;
};
