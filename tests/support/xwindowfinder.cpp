/*
 * Walks the X window tree from the root to find the viewable windows of a given process with a
 * given title, and can then read a window's size or ask it to close. find starts a recursive
 * collect at the root window. collect reads each viewable child's _NET_WM_PID and title and keeps
 * the child if both match and it is not a splash window; otherwise it descends into the child, so
 * client windows inside window-manager frames are still reached. Properties are read into an RAII
 * holder that frees Xlib's buffer. The constructor installs a process-wide handler that swallows X
 * errors, so errors from windows that vanish mid-walk are not handled by Xlib's default handler,
 * which exits the process.
 */
#include "xwindowfinder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Window properties come back as malloc'ed buffers owned by the caller.
struct Property
{
    unsigned char *data = nullptr;
    unsigned long count = 0;
    Atom type = None;
    int format = 0;
    // The buffer is freed only when XGetWindowProperty filled it; a default-constructed holder or
    // a read that returned nothing leaves data null.
    ~Property() { if (data) XFree(data); }
};

bool readProperty(Display *d, Window w, Atom name, Atom type, Property &p)
{
    unsigned long after = 0;
    // Reads from offset 0, up to 1024 units, without deleting the property. The read counts only
    // if the call succeeds and yields at least one item, so an absent property gives false.
    return XGetWindowProperty(d, w, name, 0, 1024, False, type, &p.type, &p.format, &p.count, &after, &p.data)
               == Success
        && p.data && p.count > 0;
}

// A window can vanish between listing and asking; that is no error here.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

XWindowFinder::XWindowFinder()
    : m_display(XOpenDisplay(nullptr))
{
    // The handler is process-wide and replaces any earlier one for every display in the process,
    // not only m_display.
    XSetErrorHandler(ignoreErrors);
}

XWindowFinder::~XWindowFinder()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::vector<unsigned long> XWindowFinder::find(qint64 pid, const QString &wanted)
{
    std::vector<unsigned long> out;
    // If the display failed to open, find returns an empty list instead of touching Xlib.
    if (m_display)
        collect(DefaultRootWindow(m_display), pid, wanted, out);
    return out;
}

void XWindowFinder::collect(unsigned long window, qint64 pid, const QString &wanted, std::vector<unsigned long> &out)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    // XQueryTree fails for a window that is already gone; the walk then simply skips that subtree.
    if (!XQueryTree(m_display, window, &root, &parent, &children, &n))
        return;
    for (unsigned int i = 0; i < n; ++i) {
        const Window c = children[i];
        XWindowAttributes a;
        // An unmapped window, or one inside an unmapped parent, is not IsViewable; it is skipped
        // together with everything below it.
        if (!XGetWindowAttributes(m_display, c, &a) || a.map_state != IsViewable)
            continue;
        // A matching window is kept without searching its children. A splash window with the right
        // pid and title is not kept, but its children are still searched.
        if (pidOf(c) == pid && title(c) == wanted && !isSplash(c))
            out.push_back(c);
        else
            collect(c, pid, wanted, out); // window manager frames hold the client
    }
    // Xlib allocates the children list even while the loop recurses, so it is freed only after
    // every child has been visited.
    if (children)
        XFree(children);
}

QString XWindowFinder::title(unsigned long window)
{
    Property p;
    if (readProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False),
                     XInternAtom(m_display, "UTF8_STRING", False), p))
        return QString::fromUtf8(reinterpret_cast<const char *>(p.data), int(p.count));
    Property q;
    // Falls back to the legacy WM_NAME, which may have any type. Only 8-bit data is accepted and
    // it is read as Latin-1. Without either property the title is empty, which matches only an
    // empty wanted title.
    if (readProperty(m_display, window, XA_WM_NAME, AnyPropertyType, q) && q.format == 8)
        return QString::fromLatin1(reinterpret_cast<const char *>(q.data), int(q.count));
    return {};
}

qint64 XWindowFinder::pidOf(unsigned long window)
{
    Property p;
    if (readProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL, p)
        && p.format == 32)
        return qint64(*reinterpret_cast<unsigned long *>(p.data));
    return -1;
}

bool XWindowFinder::isSplash(unsigned long window)
{
    Property p;
    if (!readProperty(m_display, window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, p)
        || p.format != 32)
        return false;
    const Atom splash = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_SPLASH", False);
    // The window type is a list of atoms; any entry equal to the splash atom marks the window as a
    // splash window.
    const auto *types = reinterpret_cast<const Atom *>(p.data);
    for (unsigned long i = 0; i < p.count; ++i) {
        if (types[i] == splash)
            return true;
    }
    return false;
}

QSize XWindowFinder::size(unsigned long window)
{
    XWindowAttributes a;
    if (!m_display || !XGetWindowAttributes(m_display, window, &a))
        return {};
    // These are the client window's own width and height, as reported by XGetWindowAttributes, not
    // those of any frame.
    return {a.width, a.height};
}

void XWindowFinder::requestClose(unsigned long window)
{
    if (!m_display)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // The WM_PROTOCOLS message carries WM_DELETE_WINDOW in l[0] and a timestamp in l[1]. With an
    // empty event mask, XSendEvent delivers it to the client that created the window.
    e.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &e);
    // Flushes so the request leaves before the method returns; nothing else here flushes the
    // connection.
    XFlush(m_display);
}
