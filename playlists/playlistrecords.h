#pragma once

#include "catalogue/cataloguefile.h"
#include "catalogue/channel.h"
#include "playlists/m3ureader.h"

#include <QByteArray>

// Playlist entries as catalogue records, so the country filter, the page
// view and the save treat them like any other channel.
//
//   name "News; late"  group "UK"     ->  title   "News, late;UK"
//   http://h/a`b}c"d                   ->  address http://h/a%60b%7Dc%22d
//
// The catalogue grammar reserves "}" (records), the grave accent (fields),
// ";" in a name (the country) and '"' (it ends a quoted catalogue). In names
// and groups they become look-alikes; in addresses they are percent-encoded,
// which names the same resource. A record made here always reads back as
// the same channel.
namespace playlistrecords {

using Record = Channel;

using cataloguefile::safeAddress;
using cataloguefile::safeText;

// The country filter's key is the entry's group, else its tvg-country.
Record toRecord(const m3u::Entry &entry);

// A playlist as catalogue text (records joined by "}"), each address once.
QByteArray toCatalogueText(const m3u::Playlist &playlist);

// A catalogue server's reply as catalogue text: a playlist (it starts with
// #EXTM3U) is converted, anything else is returned as it is.
QByteArray catalogueFromReply(const QByteArray &reply, const QUrl &from);

} // namespace playlistrecords
