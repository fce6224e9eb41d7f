#pragma once

#include <QString>

// A provider account as the viewer entered it. The server is normalised
// (see accountaddress.h); the user agent is empty for the default.
struct Account
{
    QString server;
    QString user;
    QString password;
    QString userAgent;
};

// Sent when the account names no agent of its own. Panels often refuse
// agents that look like scripts or libraries, so this one looks like the
// player it is.
inline constexpr char DefaultUserAgent[] = "Vistrel/1.0 (Linux) libmpv";
