#pragma once

#include "platform/fetch.h"
#include "platform/mpvplayer.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// Asks an HLS address's playlist beside the player, with a size bound. The
// player's demuxer keeps every segment a playlist names in memory and reads
// it again every few seconds: a playlist of a million segments grew a
// player by gigabytes. A master playlist's variants are asked too (the
// demuxer reads them all), and a live playlist again now and then, as it
// may grow.
class PlaylistCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxPlaylistBytes = 2 * 1024 * 1024;
    static constexpr int MaxVariants = 8;
    static constexpr int RecheckMs = 30000;

    explicit PlaylistCheck(QObject *parent = nullptr);

    // Addresses whose name says HLS (".m3u8", ".m3u"): others are not
    // asked for, as a second connection may count against a provider's
    // limit.
    static bool looksLikeHls(const QString &address);
    // Whether a body begins as an M3U playlist does.
    static bool isPlaylist(const QByteArray &body);

    // Starts checking address (ends any check before); nothing for an
    // address that does not look like HLS.
    void check(const QString &address, const MpvPlayer::FileOptions &options);
    void cancel();
    QString address() const { return m_address; }
    void setRecheckInterval(int ms) { m_recheck.setInterval(ms); }

signals:
    // The playlist (or a variant of it) is larger than MaxPlaylistBytes.
    void tooLarge(const QString &address);

private:
    void askNext();
    void fetch_finished(const Fetch::Result &result);

    Fetch m_fetch;
    QTimer m_recheck;
    QString m_address;
    QStringList m_pending; // variants still to ask
    QByteArray m_body;     // of the playlist being asked
};
