// On a Wayland session the program runs through XWayland (an X window, so
// the player can embed) and plays a channel there. A headless compositor
// with XWayland stands in for the desktop.

#include "catalogueserver.h"
#include "localstreams.h"
#include "startupprocess.h"
#include "testsupport.h"
#include "xwindowfinder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xlib.h>

#include <memory>

using testsupport::waitUntil;

namespace {

class Compositor
{
public:
    explicit Compositor(const QString &runtime)
    {
        QProcessEnvironment env = startup::bareEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_proc.setProcessEnvironment(env);
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.start(QStringLiteral("weston"),
                     {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socket(),
                      QStringLiteral("--xwayland"), QStringLiteral("--width=1280"), QStringLiteral("--height=800")});
        static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        waitUntil([&] {
            m_log += m_proc.readAll();
            const auto m = listening.match(QString::fromLocal8Bit(m_log));
            if (m.hasMatch())
                m_xdisplay = m.captured(1);
            return !m_xdisplay.isEmpty() || m_proc.state() == QProcess::NotRunning;
        }, 15000);
    }
    ~Compositor()
    {
        m_proc.terminate();
        if (!m_proc.waitForFinished(5000))
            m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    static QString socket() { return QStringLiteral("wayland-vistrel"); }
    QString xDisplay() const { return m_xdisplay; }
    QByteArray log() const { return m_log; }

private:
    QProcess m_proc;
    QByteArray m_log;
    QString m_xdisplay;
};

// Share of clearly coloured pixels: a test pattern has many, black and the
// white status text none.
double colourShare(const QImage &img, const QRect &area)
{
    int n = 0, coloured = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            if (!img.valid(x, y))
                continue;
            const QColor c = img.pixelColor(x, y);
            ++n;
            if (c.hsvSaturation() > 120 && c.value() > 120)
                ++coloured;
        }
    }
    return n ? double(coloured) / n : 0.0;
}

// A left click at a point of a window, sent to the window itself: the
// headless compositor has no pointer, and XWayland crashes on XTEST input
// without one.
bool clickAt(const QString &display, unsigned long window, int x, int y)
{
    Display *d = XOpenDisplay(display.toLocal8Bit().constData());
    if (!d)
        return false;
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e {};
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        e.xbutton.button = Button1;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.same_screen = True;
        e.xbutton.time = CurrentTime;
        XSendEvent(d, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XCloseDisplay(d);
    return true;
}

QImage grab(const QString &display, unsigned long window)
{
    QProcess p;
    p.start(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"),
                                       QString::number(window), QStringLiteral("png:-")});
    p.waitForFinished(10000);
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

TEST(StartupWayland, RunsThroughXWaylandAndPlaysAChannel)
{
    for (const char *tool : {"weston", "Xwayland", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (packages weston, xwayland, imagemagick)";
    }
    QTemporaryDir runtime; // created with mode 700, as the compositor wants
    Compositor weston(runtime.path());
    if (weston.xDisplay().isEmpty())
        GTEST_SKIP() << "the headless compositor did not start XWayland here:\n" << weston.log().constData();

    LocalStreams streams(testsupport::sourceDir() + QStringLiteral("/scripts/make_test_streams.sh"), 20);
    ASSERT_TRUE(streams.isReady()) << qPrintable(streams.error());
    QTemporaryDir work;
    const QByteArray served = "Test Pattern;Demo`" + streams.url(QStringLiteral("a.mp4")).toUtf8() + "``";
    startup::writeFile(work.filePath(QStringLiteral("served.txt")), served);
    startup::prepareFolder(work.path(), "\r\n");
    testsupport::CatalogueServer server({QStringLiteral("--catalogue"), work.filePath(QStringLiteral("served.txt"))});
    ASSERT_TRUE(server.running());

    // What a Wayland desktop hands its programs; no platform chosen.
    QProcessEnvironment env = startup::bareEnvironment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), Compositor::socket());
    env.insert(QStringLiteral("DISPLAY"), weston.xDisplay());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    startup::Program app(env);
    ASSERT_TRUE(app.start(work.path(), {QStringLiteral("--primary"), server.base(), QStringLiteral("--fallback"),
                                        server.base()}));

    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", weston.xDisplay().toLocal8Bit());
    auto x = std::make_unique<XWindowFinder>();
    qputenv("DISPLAY", oldDisplay);
    ASSERT_TRUE(x->isOpen());
    // An X window on XWayland: the program did not become a Wayland client.
    std::vector<unsigned long> windows;
    ASSERT_TRUE(waitUntil([&] { return !(windows = x->find(app.pid(), QStringLiteral("Vistrel"))).empty(); }, 15000))
        << app.errors().constData();
    const unsigned long main = windows.front();
    ASSERT_TRUE(waitUntil([&] {
        return startup::readFile(work.filePath(QStringLiteral("uninit.dll"))) == served + "\r\n";
    }, 15000));
    testsupport::pump(500);

    // The first channel button, at its design place in the window.
    ASSERT_TRUE(clickAt(weston.xDisplay(), main, 662, 52));

    // The video area is the left 497 x 446 pixels of the window.
    double share = 0;
    EXPECT_TRUE(waitUntil([&] {
        share = colourShare(grab(weston.xDisplay(), main), QRect(0, 0, 497, 446));
        return share > 0.2;
    }, 15000)) << "coloured share " << share << "\n" << app.errors().constData();

    x->requestClose(main);
    ASSERT_TRUE(app.finish(10000));
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0);
}

} // namespace
