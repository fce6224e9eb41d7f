/*
 * Turns parsed M3U entries into catalogue records and joins them into catalogue text, keeping each
 * address once; a server reply is converted only when it reads as a playlist.
 */
#include "playlists/playlistrecords.h"

#include <QSet>
#include <algorithm>

namespace playlistrecords {

Record toRecord(const m3u::Entry &e)
{
    const QByteArray name = safeText(e.name);
    // An empty group falls back to tvg-country, and trimming means a group of only spaces leaves
    // the plain name as the title.
    const QByteArray group = safeText(!e.group.isEmpty() ? e.group : e.tvgCountry).trimmed();
    if (group.isEmpty())
        return {name, safeAddress(e.address), QByteArray(), QByteArray()};
    QByteArray title;
    title.reserve(name.size() + 1 + group.size());
    title.append(name).append(';').append(group);
    return {title, safeAddress(e.address), QByteArray(), QByteArray()};
}

QByteArray toCatalogueText(const m3u::Playlist &p)
{
    QByteArray text;
    text.reserve(qsizetype(p.entries.size()) * 96);
    QSet<QByteArray> seen;
    for (const m3u::Entry &e : p.entries) {
        const Record r = toRecord(e);
        // The check uses the address after safeAddress, so only the first entry with a given
        // encoded address is kept.
        if (seen.contains(r.address))
            continue;
        seen.insert(r.address);
        if (!text.isEmpty())
            text += '}';
        text += r.title + '`' + r.address + '`' + r.playerType + '`' + r.favourite;
    }
    return text;
}


QByteArray catalogueFromReply(const QByteArray &reply, const QUrl &from)
{
    if (!m3u::isPlaylist(reply))
        return reply;
    return toCatalogueText(m3u::read(reply, from));
}

} // namespace playlistrecords
