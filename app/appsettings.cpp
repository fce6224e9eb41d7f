/*
 * Turns the program's arguments and environment into one AppSettings value. Environment values are
 * read first, so an option given on the command line replaces them. Help, version and a parse
 * error end the parse early, with the text to show in message and an action other than Run.
 * Relative playlist and guide file names are made absolute against the launcher's start folder or
 * the current one. forwardedArguments turns the collected sources back into options that a second
 * parse reads.
 */
#include "app/appsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>

AppSettings AppSettings::parse(const QStringList &arguments)
{
    AppSettings s;
    // Taken once and used again for the start folder further down.
    const auto env = QProcessEnvironment::systemEnvironment();
    s.primary = env.value(QStringLiteral("VISTREL_PRIMARY"));
    s.fallback = env.value(QStringLiteral("VISTREL_FALLBACK"));
    s.key = env.value(QStringLiteral("VISTREL_KEY"));

    // Help and version are ordinary options rather than the parser's built-in ones, so the parser
    // never prints and exits on its own; the caller gets the text back in message.
    QCommandLineParser p;
    p.setApplicationDescription(QCoreApplication::translate("AppSettings", "Vistrel, a player for internet television channels."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QCoreApplication::translate("AppSettings", "Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QCoreApplication::translate("AppSettings", "Show the version."));
    const QCommandLineOption primary(QStringLiteral("primary"),
        QCoreApplication::translate("AppSettings", "Base address of the primary catalogue server (env VISTREL_PRIMARY)."), QStringLiteral("URL"));
    const QCommandLineOption fallback(QStringLiteral("fallback"),
        QCoreApplication::translate("AppSettings", "Base address of the fallback catalogue server (env VISTREL_FALLBACK)."), QStringLiteral("URL"));
    const QCommandLineOption key(QStringLiteral("key"),
        QCoreApplication::translate("AppSettings", "Installation key sent to the catalogue servers (env VISTREL_KEY)."), QStringLiteral("TEXT"));
    const QCommandLineOption newInstance(QStringLiteral("new-instance"),
        QCoreApplication::translate("AppSettings", "Start another copy even if one is running in the same folder (by default the running "
                       "copy's window is brought to the front)."));
    const QCommandLineOption playlist(QStringLiteral("playlist"),
        QCoreApplication::translate("AppSettings", "An M3U/M3U8 playlist (a file or an http(s) address) to add to the channel list; may be "
                       "given more than once. Added playlists are remembered."), QStringLiteral("FILE-OR-URL"));
    const QCommandLineOption guide(QStringLiteral("guide"),
        QCoreApplication::translate("AppSettings", "An XMLTV programme guide (a file or an http(s) address, gzip or not); may be given more "
                       "than once. Added guides are remembered."), QStringLiteral("FILE-OR-URL"));
    const QCommandLineOption account(QStringLiteral("account"),
        QCoreApplication::translate("AppSettings", "A provider account as one address, "
                       "http://host:port/?username=U&password=P (or the account's get.php address); "
                       "may be given more than once. Added accounts are remembered. "
                       "\"-\" reads the address from standard input, out of the process list."), QStringLiteral("URL"));
    p.addOptions({help, version, primary, fallback, key, newInstance, playlist, guide, account});

    // Fails on an unknown option or an option missing its value; the message is the error, a blank
    // line, then the full help.
    if (!p.parse(arguments)) {
        s.action = Action::Error;
        s.message = p.errorText() + QStringLiteral("\n\n") + p.helpText();
        return s;
    }
    // Help is tested before version, so giving both yields Help. Both return with the environment
    // values already filled in.
    if (p.isSet(help)) {
        s.action = Action::Help;
        s.message = p.helpText();
        return s;
    }
    if (p.isSet(version)) {
        s.action = Action::Version;
        s.message = QStringLiteral("vistrel 1.0");
        return s;
    }
    // Only an option that was given replaces the environment value. An option given with an empty
    // value still replaces it, and a repeated option keeps its last value.
    if (p.isSet(primary))
        s.primary = p.value(primary);
    if (p.isSet(fallback))
        s.fallback = p.value(fallback);
    if (p.isSet(key))
        s.key = p.value(key);
    s.newInstance = p.isSet(newInstance);
    const QString startDir = env.value(QStringLiteral("VISTREL_START_DIR"));
    auto local = [&](QStringList values) {
        for (QString &v : values) {
            // Web addresses stay as given; a file is named from where the
            // command was typed.
            if (!v.contains(QStringLiteral("://")) && !v.isEmpty() && QDir::isRelativePath(v))
                v = QDir(startDir.isEmpty() ? QDir::currentPath() : startDir).absoluteFilePath(v);
        }
        return values;
    };
    s.playlists = local(p.values(playlist));
    s.guides = local(p.values(guide));
    // Account addresses are kept exactly as given, "-" included; they are not resolved as files.
    s.accounts = p.values(account);
    return s;
}

// Only the sources are forwarded: playlists, then guides, then accounts. Each value is its own
// argument, so spaces survive. Parse already made file names absolute, so the receiving parse
// leaves them unchanged.
QStringList AppSettings::forwardedArguments() const
{
    QStringList out;
    for (const QString &p : playlists)
        out << QStringLiteral("--playlist") << p;
    for (const QString &g : guides)
        out << QStringLiteral("--guide") << g;
    for (const QString &a : accounts)
        out << QStringLiteral("--account") << a;
    return out;
}
