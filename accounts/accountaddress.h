#pragma once

#include "accounts/account.h"

#include <QString>
#include <QStringList>

// Addresses of a provider panel: the server address the viewer typed, the
// one-line account address a command line gives, and the addresses built
// from an account. Every function is pure; addresses built here are fully
// percent-encoded, fit for QUrl's strict mode.
//
//   http://panel.example:8080/sub/player_api.php?username=U&password=P
//   \_______ server ____________/
namespace accountaddress {

inline constexpr qsizetype MaxAddressChars = 2048;

// The panel's base address: http or https, a host, the port and any
// sub-path as given, no trailing slash, no query. A trailing
// /player_api.php or /get.php (what viewers paste) is removed. Empty with a
// one-line, translated *why when refused (no scheme, another scheme,
// credentials inside, no host, too long).
QString normalisedServer(const QString &text, QString *why = nullptr);

// An account given as one address, as on the command line:
//   http://host:port/?username=U&password=P
//   http://host:port/get.php?username=U&password=P&type=m3u_plus&output=ts
// The values are read as the panel reads them ("+" is a space). False with
// *why when the server is refused or the user name or password is missing.
// The user agent is left empty.
bool parseAccountUrl(const QString &url, Account *out, QString *why = nullptr);

// {server}/player_api.php?username=U&password=P[&action=A]
QString apiUrl(const QString &server, const QString &user, const QString &password, const QString &action = {});
// {server}/xmltv.php?username=U&password=P
QString guideUrl(const QString &server, const QString &user, const QString &password);

// {server}/live/U/P/{id}.{ext}; ext is m3u8 when the account allows it, else
// ts, else the first usable format offered, else ts. Empty for an id that
// is not positive.
QString liveStreamUrl(const QString &server, const QString &user, const QString &password, qint64 streamId,
                      const QStringList &allowedFormats);

// The address fit for a log: the password wherever it appears (as typed or
// percent-encoded), credentials before the host and password= values
// become "***".
QString maskedForLog(const QString &address, const QString &password);

} // namespace accountaddress
