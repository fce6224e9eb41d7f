// Started without a usable display the program says in one line what is
// missing and exits with status 1, instead of Qt's abort and core dump;
// --help and --version need no display.

#include "startupprocess.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct Outcome
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Outcome run(const QProcessEnvironment &env, const QStringList &args, const QString &folder)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(startup::programPath(), args);
    Outcome r;
    // On timeout the child is killed and reaped before returning, so no stray copy outlives the
    // test; the Outcome then keeps its defaults (CrashExit, -1, empty output), which fails every
    // later check of that case.
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // Output is read only once the process has finished, so err holds all of stderr and can be
    // compared byte for byte with the expected line.
    r.status = p.exitStatus();
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST(StartupDisplay, MissingDisplaySaysWhatInOneLineAndExitsOne)
{
    QTemporaryDir work;
    QTemporaryDir runtime; // a Wayland session's folder, with no compositor in it
    // This display name is echoed in two of the expected messages, so it is turned to Latin-1
    // bytes to match the raw stderr.
    const QString dead = startup::unusedDisplay();
    struct Case
    {
        const char *name;
        QStringList vars; // NAME=value; "@RUNTIME" is the empty runtime folder
        QByteArray expected;
    };
    const Case cases[] = {
        {"no display at all", {}, "vistrel: no X display set (DISPLAY is empty); start it under a desktop session or "
                                  "set DISPLAY\n"},
        {"display without a server", {QStringLiteral("DISPLAY=") + dead},
         "vistrel: no X display reachable at " + dead.toLatin1()
             + "; start it under a desktop session or set DISPLAY\n"},
        // The program never becomes a Wayland client, so it is the missing
        // XWayland display that is reported.
        {"wayland session without a compositor",
         {QStringLiteral("XDG_SESSION_TYPE=wayland"), QStringLiteral("WAYLAND_DISPLAY=wayland-9"),
          QStringLiteral("XDG_RUNTIME_DIR=@RUNTIME")},
         "vistrel: no X display set (DISPLAY is empty); start it under a desktop session or set DISPLAY\n"},
        {"wayland chosen by the user without a compositor",
         {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=wayland-9"),
          QStringLiteral("XDG_RUNTIME_DIR=@RUNTIME")},
         "vistrel: no Wayland compositor reachable at wayland-9; start it under a desktop session or unset "
         "QT_QPA_PLATFORM\n"},
        {"a list of platforms none of which is reachable",
         {QStringLiteral("QT_QPA_PLATFORM=xcb;wayland"), QStringLiteral("DISPLAY=") + dead,
          QStringLiteral("XDG_RUNTIME_DIR=@RUNTIME")},
         "vistrel: no X display reachable at " + dead.toLatin1()
             + "; start it under a desktop session or set DISPLAY\n"},
    };
    // Each case starts again from the bare environment, so variables from one case never leak into
    // the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = startup::bareEnvironment();
        // v is taken by copy so the placeholder can be replaced in place; section splits at the
        // first '=', so "DISPLAY=:99" gives the name DISPLAY and the value ":99", and any later
        // '=' stays in the value.
        for (QString v : c.vars) {
            v.replace(QStringLiteral("@RUNTIME"), runtime.path());
            env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        }
        // Given no arguments, the program goes on to open its window, which is the step that needs
        // a display.
        const Outcome r = run(env, {}, work.path());
        EXPECT_EQ(r.status, QProcess::NormalExit);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.expected);
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Nothing was started, so nothing was written.
    EXPECT_TRUE(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(StartupDisplay, HelpAndVersionNeedNoDisplay)
{
    QTemporaryDir work;
    // The bare environment carries no DISPLAY, so this proves --help is answered before any
    // display is looked for; its text goes to stdout and stderr stays empty.
    const Outcome help = run(startup::bareEnvironment(), {QStringLiteral("--help")}, work.path());
    EXPECT_EQ(help.status, QProcess::NormalExit);
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--new-instance")) << help.out.constData();
    EXPECT_TRUE(help.err.isEmpty()) << help.err.constData();

    // Only the code and the exact text are checked here; a crash would still fail, since the code
    // would not be 0.
    const Outcome version = run(startup::bareEnvironment(), {QStringLiteral("--version")}, work.path());
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "vistrel 1.0\n");
}

} // namespace
