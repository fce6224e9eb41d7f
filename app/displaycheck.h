#pragma once

#include <QString>

// Runs before QApplication: Qt without a usable display aborts with advice
// to reinstall, and on a Wayland session it would start as a Wayland client,
// where the video surface cannot embed the player.
class DisplayCheck
{
public:
    // Sets QT_QPA_PLATFORM=xcb unless the user chose a platform; under
    // Wayland that runs the program through XWayland.
    static void preferX11();

    // Empty when the chosen platform can reach its display, otherwise one
    // line saying what is missing.
    static QString problem();

    // After QApplication: the X connection broke (the server is gone), so
    // anything that still talks to it would end the process.
    static bool connectionLost();

private:
    static bool x11Reachable(const QByteArray &display);
    static bool waylandReachable(const QByteArray &display);
};
