#pragma once

#include <QByteArray>

// One channel as the catalogue file and the playlists give it. The fields
// keep the file's bytes, so a catalogue written back is byte for byte the
// one read.
//
//   record   News;UK ` http://h/news.m3u8 ` r ` 1
//            title     address              type  favourite
struct Channel
{
    QByteArray title;      // "Name;Country" as stored (UTF-8, else Windows-1252)
    QByteArray address;    // the stream address, options after '|' included
    QByteArray playerType; // "r": listed only, never played
    QByteArray favourite;  // "1" when marked, else empty

    bool isFavourite() const { return favourite == "1"; }
    bool isListedOnly() const { return playerType == "r"; }
    bool operator==(const Channel &) const = default;
};

// A channel in a list shown: where it sits in the channel list's loaded
// rows (-1 for a channel the country left out, shown only by a search).
struct ListedChannel : Channel
{
    ListedChannel() = default;
    ListedChannel(const Channel &c, int row = -1) : Channel(c), listRow(row) {}
    int listRow = -1;
};
