#pragma once

#include "catalogue/sourcechannels.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>
#include <vector>

// Reader of M3U / M3U8 playlists with the extended attributes real files
// carry:
//
//   #EXTM3U x-tvg-url="http://g/guide.xml.gz" tvg-shift="1"
//   #EXTINF:-1 tvg-id="one.uk" tvg-logo="http://l/1.png" group-title="News;UK",One, the first
//   #EXTVLCOPT:http-user-agent=Box/1.0
//   http://s/one.m3u8|Referer=http://s/&User-Agent="Box 2"
//
// A pure function over bytes: every text it returns is UTF-8 (input that is
// not valid UTF-8 is read as Windows-1252). Entries it cannot use are
// skipped and counted, never fatal.
namespace m3u {

// Larger input is refused whole; a longer line is skipped.
inline constexpr qsizetype MaxPlaylistBytes = qsizetype(256) * 1024 * 1024;
inline constexpr qsizetype MaxLineBytes = 64 * 1024;
// Headers one entry may ask the player to send.
inline constexpr int MaxHeadersPerEntry = 8;

using Header = RequestHeader;

// catchup, catchup-type, catchup-source, catchup-days, catchup-correction;
// timeshift="N" and tvg-rec="N" are N days of the shift kind. Empty and -1
// mean "not given": the header's values fill those of each entry.
struct Catchup
{
    QByteArray kind;       // lower case
    QByteArray source;
    int days = -1;
    QByteArray correction; // hours, may be decimal
    bool declared() const { return !kind.isEmpty(); }
};

struct Entry
{
    QByteArray name;      // after the first comma outside quotes; else tvg-name
    QByteArray address;   // absolute, resolved against the playlist's address
    QByteArray tvgId;
    QByteArray tvgName;
    QByteArray tvgLogo;   // absolute like the address
    QByteArray group;     // the first of group-title's ";"-separated groups, else #EXTGRP
    QByteArray tvgCountry;
    QByteArray tvgLanguage;
    QByteArray tvgShift;
    int channelNumber = 0; // tvg-chno, 0 when absent or not a number
    bool radio = false;
    std::vector<Header> headers;
    Catchup catchup;
};

struct Playlist
{
    bool hasHeader = false;            // the file began with #EXTM3U
    std::vector<QByteArray> guideAddresses; // x-tvg-url / url-tvg, comma-separated lists split
    QByteArray tvgShift;               // the header's tvg-shift (hours), as written
    Catchup catchup;                   // the header's defaults for every entry
    std::vector<Entry> entries;
    int skipped = 0;                   // entries dropped: no address, unusable address, overlong line
    QString error;                     // set when nothing could be read at all
};

// True when the bytes start with #EXTM3U after an optional UTF-8 byte-order
// mark and white space.
bool isPlaylist(const QByteArray &bytes);

// base: the playlist's own address (http(s) or file), for relative entries.
Playlist read(const QByteArray &bytes, const QUrl &base = {});

// The same, each entry handed to sink as it is read instead of kept: the
// returned playlist carries the header, the counts and the error only.
using EntrySink = std::function<void(Entry &&)>;
Playlist read(const QByteArray &bytes, const QUrl &base, const EntrySink &sink);

} // namespace m3u
