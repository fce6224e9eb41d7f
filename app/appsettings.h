#pragma once

#include <QString>
#include <QStringList>

// Where the catalogue comes from. Nothing is built in: the servers and the
// installation key come from the command line or the environment.
struct AppSettings
{
    QString primary;   // base address of the primary catalogue server
    QString fallback;  // base address of the fallback catalogue server
    QString key;       // installation key sent with each request
    bool newInstance = false; // run beside an already running copy
    QStringList playlists;    // --playlist FILE-OR-URL, remembered with the others
    QStringList guides;       // --guide FILE-OR-URL, remembered with the others
    QStringList accounts;     // --account URL (server, user name and password in one address)
    QStringList notices;      // lines for the viewer once the window is up (settings not read)

    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString message;   // help text, version text or the error

    // Command-line options override VISTREL_PRIMARY, VISTREL_FALLBACK and
    // VISTREL_KEY from the environment. A relative file name is taken from
    // the folder the command was given in (VISTREL_START_DIR, set by the
    // launcher before it changes to the working folder), else the current one.
    static AppSettings parse(const QStringList &arguments);

    // What a second start hands to the running copy: the sources it names,
    // as options parse() reads back.
    QStringList forwardedArguments() const;
};
