/*
 * Checks, before the GUI starts, whether the display platform Qt will pick can be reached, and
 * after start whether the X connection has broken. preferX11 only fills QT_QPA_PLATFORM when it is
 * unset, so it must run before problem(), which reads that variable to choose which display to
 * probe. X is probed through Xlib and Wayland by connecting to its socket; each probe opens and
 * closes its own connection and keeps no state.
 */
#include "app/displaycheck.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {
const QByteArray PlatformVariable = "QT_QPA_PLATFORM";
} // namespace

void DisplayCheck::preferX11()
{
    if (qEnvironmentVariableIsEmpty(PlatformVariable.constData()))
        qputenv(PlatformVariable.constData(), "xcb");
}

QString DisplayCheck::problem()
{
    // Qt takes the first platform of a ";" list that loads; each may carry
    // ":arguments".
    const QList<QByteArray> platforms = qgetenv(PlatformVariable.constData()).split(';');
    QString first;
    for (const QByteArray &entry : platforms) {
        const qsizetype colon = entry.indexOf(':');
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        QString missing;
        // An empty name counts as xcb: an unset variable splits into one empty entry, as does an
        // empty entry such as "a;;b".
        if (name == "xcb" || name.isEmpty()) {
            const QByteArray display = qgetenv("DISPLAY");
            // The first reachable platform ends the search with no problem, as Qt would load that
            // one.
            if (x11Reachable(display))
                return {};
            missing = display.isEmpty()
                ? QStringLiteral("vistrel: no X display set (DISPLAY is empty); start it under a desktop session "
                                 "or set DISPLAY")
                : QStringLiteral("vistrel: no X display reachable at %1; start it under a desktop session or set "
                                 "DISPLAY").arg(QString::fromLocal8Bit(display));
        } else if (name.startsWith("wayland")) {
            const QByteArray display = qgetenv("WAYLAND_DISPLAY");
            if (waylandReachable(display))
                return {};
            missing = QStringLiteral("vistrel: no Wayland compositor reachable at %1; start it under a desktop "
                                     "session or unset QT_QPA_PLATFORM")
                          .arg(QString::fromLocal8Bit(display.isEmpty() ? QByteArray("wayland-0") : display));
        } else {
            // offscreen, vnc and the like need nothing from us.
            return {};
        }
        // Only the first failure is reported: "wayland;xcb" with neither reachable yields the
        // Wayland line.
        if (first.isEmpty())
            first = missing;
    }
    return first;
}

bool DisplayCheck::connectionLost()
{
    // Off xcb there is no X connection to lose.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

bool DisplayCheck::x11Reachable(const QByteArray &display)
{
    if (display.isEmpty())
        return false;
    // Opening and at once closing a connection is the whole probe.
    Display *d = XOpenDisplay(display.constData());
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

bool DisplayCheck::waylandReachable(const QByteArray &display)
{
    // A socket handed over by the compositor is connected already.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    // A relative name is looked up under XDG_RUNTIME_DIR: "wayland-1" with "/run/user/1000"
    // becomes "/run/user/1000/wayland-1".
    QByteArray path = display.isEmpty() ? QByteArray("wayland-0") : display;
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + path;
    }
    sockaddr_un addr{};
    // Using >= leaves room for the terminating zero that the zero-initialised addr already holds.
    if (path.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A successful connect only shows that something listens at the path.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}
