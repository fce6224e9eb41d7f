#pragma once

#include <QSize>
#include <QString>
#include <vector>

// Finds another process's top-level windows on the X display by _NET_WM_PID
// and title, the way a user sees them: mapped and viewable, splash windows
// left out (the splash carries the same title as the main window).
class XWindowFinder
{
public:
    XWindowFinder();
    ~XWindowFinder();
    XWindowFinder(const XWindowFinder &) = delete;
    XWindowFinder &operator=(const XWindowFinder &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    std::vector<unsigned long> find(qint64 pid, const QString &title);
    QSize size(unsigned long window);
    // What a window manager sends when the user closes the window.
    void requestClose(unsigned long window);

private:
    void collect(unsigned long window, qint64 pid, const QString &title, std::vector<unsigned long> &out);
    QString title(unsigned long window);
    qint64 pidOf(unsigned long window);
    bool isSplash(unsigned long window);

    struct _XDisplay *m_display = nullptr;
};
