#include "video/playlistcheck.h"

#include <QUrl>

PlaylistCheck::PlaylistCheck(QObject *parent)
    : QObject(parent)
    , m_fetch(this)
{
    // Streamed, so what is no playlist at all (an address named .m3u8 that
    // answers with the stream itself) is let go after its first bytes.
    m_fetch.setStreamed(true);
    m_fetch.setMaxReplySize(MaxPlaylistBytes);
    m_fetch.setConnectTimeout(15000);
    m_fetch.setTransferTimeout(30000);
    m_recheck.setInterval(RecheckMs);
    m_recheck.setSingleShot(true);
    connect(&m_fetch, &Fetch::finished, this, &PlaylistCheck::fetch_finished);
    connect(&m_fetch, &Fetch::received, this, [this](const QByteArray &data) {
        m_body += data;
        if (m_body.size() >= 64 && !isPlaylist(m_body)) {
            // Not a playlist: the player reads it as a stream.
            m_fetch.abort();
            m_body.clear();
            m_pending.clear();
            m_address.clear();
        }
    });
    connect(&m_recheck, &QTimer::timeout, this, [this] {
        m_pending = {m_address};
        askNext();
    });
}

bool PlaylistCheck::isPlaylist(const QByteArray &body)
{
    const QByteArray head = body.left(64).trimmed();
    const QByteArray start = head.startsWith("\xEF\xBB\xBF") ? head.mid(3).trimmed() : head;
    return start.startsWith("#EXTM3U");
}

bool PlaylistCheck::looksLikeHls(const QString &address)
{
    const QUrl url(address.left(address.indexOf(QLatin1Char('|'))));
    if (!Fetch::isWebAddress(url))
        return false;
    const QString path = url.path().toLower();
    return path.endsWith(QLatin1String(".m3u8")) || path.endsWith(QLatin1String(".m3u"));
}

void PlaylistCheck::check(const QString &address, const MpvPlayer::FileOptions &options)
{
    cancel();
    if (!looksLikeHls(address))
        return;
    m_address = address;
    m_fetch.setUserAgent(options.userAgent);
    m_fetch.setRawHeader("Referer", options.referrer);
    for (const QByteArray &field : options.headerFields) {
        const qsizetype colon = field.indexOf(':');
        if (colon > 0)
            m_fetch.setRawHeader(field.left(colon).trimmed(), field.mid(colon + 1).trimmed());
    }
    m_pending = {address};
    askNext();
}

void PlaylistCheck::cancel()
{
    m_fetch.abort();
    m_body.clear();
    m_recheck.stop();
    m_pending.clear();
    m_address.clear();
}

void PlaylistCheck::askNext()
{
    if (m_pending.isEmpty()) {
        m_recheck.start();
        return;
    }
    m_body.clear();
    m_fetch.start(m_pending.takeFirst());
}

void PlaylistCheck::fetch_finished(const Fetch::Result &result)
{
    if (result.failure == Fetch::Result::Failure::TooLarge) {
        // Only a playlist: the stream itself under such a name is the
        // player's to read.
        const QString address = m_address;
        const bool playlist = isPlaylist(m_body);
        cancel();
        if (playlist)
            emit tooLarge(address);
        return;
    }
    // A failed request says nothing about the size: the player reports
    // an address it cannot play on its own.
    if (!result.failed && result.url.toString(QUrl::FullyEncoded) == QUrl(m_address).toString(QUrl::FullyEncoded)) {
        // The variants of a master playlist, as the demuxer would read them.
        bool nextIsVariant = false;
        for (const QByteArray &raw : std::exchange(m_body, {}).split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith("#EXT-X-STREAM-INF")) {
                nextIsVariant = true;
            } else if (nextIsVariant && !line.isEmpty() && !line.startsWith('#')) {
                nextIsVariant = false;
                const QUrl variant = result.finalUrl.resolved(QUrl(QString::fromUtf8(line)));
                if (Fetch::isWebAddress(variant) && m_pending.size() < MaxVariants)
                    m_pending << variant.toString(QUrl::FullyEncoded);
            }
        }
    }
    askNext();
}
