#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Readers of a provider panel's JSON answers (player_api.php). Panels
// differ in how they write the same field: a number may come as 5 or "5",
// a flag as 1, "1" or true, a missing value as absent, null or "". Every
// reader takes all of these; an answer that is not JSON of the expected
// shape (an HTML error page, a cut-off body) gives an error text, never a
// partial result.
namespace xtream {

// Larger answers are refused whole, without parsing.
inline constexpr qsizetype MaxAnswerBytes = qsizetype(64) * 1024 * 1024;
// A longer text field is dropped as junk.
inline constexpr qsizetype MaxFieldChars = 4096;
// Categories kept of one account; the rest are read past.
inline constexpr int MaxCategories = 10000;
inline constexpr int MaxOutputFormats = 16;

enum class State {
    Active,
    Expired,
    Banned,
    Disabled,
    WrongCredentials,
    Unknown, // a status this reader does not know; usable when authenticated
};

struct ServerInfo
{
    // As the panel gave them; numbers become their text.
    QString url;
    QString port;
    QString httpsPort;
    QString protocol;
    QString timezone;
    QString timestampNow;
    QString timeNow; // the server's wall clock, "YYYY-MM-DD HH:MM:SS"

    // The zone the server's archive addresses are written in: its named
    // zone when this system knows the name, else the difference between its
    // wall clock and its timestamp rounded to 15 minutes ("UTC+03:00");
    // empty when neither is given.
    QByteArray zoneId() const;
};

struct AccountInfo
{
    bool ok = false;        // the answer held user_info; every other field is read from it
    State state = State::Unknown;
    QString status;         // as the panel wrote it
    qint64 expiresUtc = 0;  // seconds since the epoch; 0 when the account never expires
    int activeConnections = 0;
    int maxConnections = 0; // 0 when unknown
    QStringList allowedOutputFormats; // lower case: "m3u8", "ts", ...
    bool trial = false;
    // Its date has passed, yet the panel says Active and lets it in: it is
    // used, and the viewer told.
    bool pastItsDate = false;
    ServerInfo server;
    qint64 checkedUtc = 0;  // the time the answer was judged against

    // Streams can be asked for.
    bool usable() const { return ok && (state == State::Active || state == State::Unknown); }
    // One translated line on what keeps the account from playing, e.g.
    // "Account expired on 2026-11-30" (UTC), or on what is amiss while it
    // plays; empty when nothing is.
    QString problem() const;
};

struct Category
{
    QString id;
    QString name;
    QString parentId;
};

struct LiveStream
{
    qint64 id = 0;          // stream_id, always positive
    QString name;           // plain text, never markup
    QString icon;
    QString epgChannelId;
    QString categoryId;
    int number = 0;         // num; 0 when missing
    bool archive = false;   // tv_archive
    int archiveDays = 0;    // tv_archive_duration
    bool adult = false;
    QString added;          // as given (seconds since the epoch, as text)
    QString customSid;
    QString directSource;   // kept for a log; never played
};

// get_account_info (or no action). nowUtc decides whether an expiry date
// has passed. Without user_info, ok is false and *error says why.
AccountInfo parseLogin(const QByteArray &json, qint64 nowUtc, QString *error = nullptr);

// get_live_categories. Entries that are not objects or have no id are
// skipped.
QList<Category> parseCategories(const QByteArray &json, QString *error = nullptr);

// get_live_streams. Entries that are not objects or have no positive
// stream_id are skipped and counted in *skipped.
QList<LiveStream> parseLiveStreams(const QByteArray &json, QString *error = nullptr, int *skipped = nullptr);

// One translated line for a panel that answered with an HTTP error.
QString refusalLine(int httpStatus);

} // namespace xtream
