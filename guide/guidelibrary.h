#pragma once

#include "platform/fetch.h"
#include "guide/guideimport.h"
#include "guide/guidestore.h"
#include "guide/gzipstream.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

// The guide's sources and their refresh: the playlists' guide addresses
// (x-tvg-url / url-tvg) and the viewer's own (settings key guide/sources),
// each an http(s) address or a file.
//
//   database  ~/.cache/vistrel/guide.sqlite
//   download  ~/.cache/vistrel/guide-<uuid>.part     (one name per download, removed after reading)
//
// A download goes to a file, never to memory; reading it (inflate, parse,
// store) runs on a worker thread with its own connection. The stored guide is
// usable at once at start-up, with or without network; a failed refresh
// leaves a source's previous guide whole and says so in one line.
//
// Refresh: refreshAll() fetches every source not fetched within the last
// hour; afterwards each source again after 12 hours, or sooner (at most
// hourly) when the programmes of the channels on screen end within 6 hours.
class GuideLibrary : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 15000;
    static constexpr int InactivityTimeoutMs = 30000;
    static constexpr qint64 MaxDownloadBytes = GzipStream::MaxCompressedBytes; // inflated: MaxDocumentBytes
    static constexpr qint64 RefreshAfterSeconds = 12 * 3600;
    static constexpr qint64 MinRefreshSeconds = 3600;
    static constexpr qint64 ExpiryWindowSeconds = 6 * 3600;
    static constexpr int CheckIntervalMs = 10 * 60 * 1000;

    // The per-user cache folder.
    explicit GuideLibrary(QObject *parent = nullptr);
    GuideLibrary(const QString &databasePath, const QString &downloadDir, QObject *parent = nullptr);
    ~GuideLibrary() override;

    // The connection of the thread that made the library (the user
    // interface): now/next, programmes, channels. Reads never wait for an ingest.
    GuideStore &store() { return *m_store; }

    // Playlist guides first, then the viewer's own; each address once.
    QStringList sources() const;
    QStringList ownSources() const { return m_own; }

    // Guide addresses from the playlists' headers, each value possibly a
    // comma-separated list. Sources new to the store are fetched at once
    // once refreshAll() has been called.
    void setPlaylistGuides(const QStringList &values);
    // tvg-shift for the guide at address (applied when it is next read).
    void setShift(const QString &address, const GuideStore::Shift &shift);
    // The user agent sent for the guide at address (an account's own).
    void setUserAgent(const QString &address, const QByteArray &agent);

    // Remembered and fetched at once. False (and why) when the address is
    // neither an http(s) address nor an existing file, or already listed.
    bool add(const QString &address, QString *why = nullptr);
    // Forgotten, and its programmes dropped from the store.
    void remove(const QString &address);

    void refreshAll();
    // Fetches one source now, however recently it was fetched.
    void refresh(const QString &address);
    // What the timer does every CheckIntervalMs: fetches the sources that are
    // due (12 hours old, or an hour old while the shown channels' programmes
    // end within 6 hours). Nothing before refreshAll() or refresh().
    void refreshDue();
    // Guide channel ids on screen, for the early refresh.
    void setShownChannels(const QStringList &guideChannelIds);
    bool busy() const;

    // Seconds since 1970 UTC; replaceable for tests.
    void setClock(std::function<qint64()> nowUtc) { m_clock = std::move(nowUtc); }

signals:
    // Text for a status line and a percentage (-1 unknown); empty text: done.
    void progress(const QString &text, int percent);
    // One line for the viewer: a refresh that failed (the previous guide stays).
    void message(const QString &line);
    // A source's guide was stored or dropped.
    void changed();

private slots:
    void fetch_finished(const Fetch::Result &result);
    void fetch_progress(qint64 received, qint64 total);
    void importer_finished();
    void checkTimer_timeout();

private:
    static QString displayName(const QString &address);
    static QString sourceAddress(const QString &given);
    void save();
    void enqueue(const QString &address);
    void startFetching();
    void startNext();
    void startImport(const QString &path, bool removeAfter);
    void failCurrent(const QString &why);
    bool recentlyTried(const QString &address, qint64 now) const;

    QString m_databasePath;
    QString m_downloadDir;
    std::unique_ptr<GuideStore> m_store;
    QStringList m_playlistGuides;
    QStringList m_own;
    QHash<QString, GuideStore::Shift> m_shifts;
    QHash<QString, QByteArray> m_agents;
    QStringList m_shown;
    QStringList m_queue;
    QString m_current;
    bool m_running = false;
    bool m_started = false;
    QHash<QString, qint64> m_lastAttempt;
    Fetch *m_fetch = nullptr;
    QFutureWatcher<guideimport::Result> m_importer;
    QList<QFuture<bool>> m_removals;
    std::atomic<bool> m_cancel{false};
    int m_lastPercent = -2;
    QTimer m_checkTimer;
    std::function<qint64()> m_clock;
};
