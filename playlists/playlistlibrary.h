#pragma once

#include "catalogue/sourcechannels.h"
#include "platform/fetch.h"
#include "playlists/m3ureader.h"
#include "playlists/playlistrecords.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

// The viewer's own playlists: remembered in the settings, each with its last
// good copy in the data folder, refreshed once per run in the background.
//
//   settings  ~/.config/vistrel/vistrel.conf   [playlists] sources=...
//   copies    $XDG_DATA_HOME/vistrel/playlists/<sha1 of the address>.m3u
//
// Reading and parsing run on a worker thread; the results arrive here, on
// the thread that owns the library, as changed().
class PlaylistLibrary : public QObject
{
    Q_OBJECT
public:
    // A channel's guide id, logo, number and request headers; a source's
    // records with them (see catalogue/sourcechannels.h).
    using Extras = ChannelExtras;
    using Channels = SourceChannels;
    using ChannelsPtr = SourceChannelsPtr;

    // Limits for fetching a playlist: large lists are common, so there is no
    // total time, only silence.
    static constexpr qint64 MaxDownloadBytes = m3u::MaxPlaylistBytes;
    static constexpr int InactivityTimeoutMs = 15000;
    static constexpr int ConnectTimeoutMs = 15000;

    // dataDir: where the copies live (the per-user data folder).
    explicit PlaylistLibrary(const QString &dataDir, QObject *parent = nullptr);
    ~PlaylistLibrary() override;

    QStringList addresses() const { return m_addresses; }
    // A display name: the file name of the address, credentials never shown.
    static QString displayName(const QString &address);

    // Remembered at once; its channels follow as changed(). False when the
    // address is neither an existing file nor an http(s) address, or
    // already listed.
    bool add(const QString &address, QString *why = nullptr);
    void remove(const QString &address);

    // Reads the kept copies (start-up, no network needed).
    void loadKept();
    // Fetches or re-reads every source once, one after another.
    void refreshAll();
    // Same for one source.
    void refresh(const QString &address);

    // The channels of every source that has any, in source order.
    std::vector<ChannelsPtr> channels() const;
    // What the first source that lists a channel address knows of it beyond
    // its record, or null.
    const Extras *extrasFor(const QByteArray &address) const;
    bool busy() const;
    // The guides every playlist's header names, the catalogue server's
    // playlist first, with the header's time shift (empty: none).
    struct GuideSource
    {
        QString address;
        QByteArray tvgShift;
    };
    std::vector<GuideSource> guideSources() const;

    // Days of archive for a channel that declares a catch-up kind but no
    // days; taken at the next reading of each source.
    void setUndeclaredArchiveDays(int days) { m_undeclaredArchiveDays = std::clamp(days, 0, 3650); }
    static constexpr int DefaultUndeclaredArchiveDays = 3;

    // Where the copy of a source lives.
    QString keptPath(const QString &address) const;

    // The catalogue server's reply, stored as the catalogue file: when it
    // is a playlist, what its records cannot carry is kept beside the file
    // (its own copy, read again at the next start); any other reply drops
    // the previous one's.
    void setCatalogueReply(const QByteArray &reply, const QUrl &from);
    QString catalogueCopyPath() const;

signals:
    void changed();
    // Only what extrasFor() and guideSources() answer changed (the
    // catalogue's playlist).
    void extrasChanged();
    // Long work: text for a status line and a percentage (-1 unknown); an
    // empty text means done.
    void progress(const QString &text, int percent);
    // One line for the viewer: a failed refresh, a refused file.
    void message(const QString &line);

private slots:
    void fetch_finished(const Fetch::Result &result);
    void worker_finished();

private:
    struct Job
    {
        QString address;
        bool fromKeptCopy = false; // else from the source itself
        bool catalogue = false;    // the catalogue's playlist: extras only
        QByteArray bytes;          // already in hand (the catalogue's reply)
        int generation = 0;        // of the catalogue's reply
        QString download;          // the fetched body's file, to become the kept copy
        int undeclaredArchiveDays = 0;
    };
    struct Outcome
    {
        Job job;
        QString address;
        bool fromKeptCopy = false;
        bool ok = false;
        QString error;
        ChannelsPtr channels;
        QByteArray bytes; // what to keep, when read from the source
    };

    void save();
    void keepCopy(const QString &path, const QByteArray &bytes);
    void keepDownload(const QString &download, const QString &path);
    // Copies still being written (remove and the end wait for them).
    void waitForKeeping();
    void startNext();
    QString keptCopyNote(const QString &address) const;
    // A source's channels as last read, or null.
    const ChannelsPtr *channelsOf(const QString &address) const;
    void parseInBackground(const Job &job, QByteArray bytes, bool readFile);
    static Outcome parseJob(const Job &job, QByteArray bytes, bool readFile, const QString &filePath);

    QString m_dataDir;
    QStringList m_addresses;
    std::vector<std::pair<QString, ChannelsPtr>> m_channels;
    ChannelsPtr m_catalogue;
    QString m_catalogueAddress; // where its relative addresses resolve
    int m_catalogueGeneration = 0;
    int m_undeclaredArchiveDays = DefaultUndeclaredArchiveDays;
    std::vector<Job> m_queue;
    // Sources asked for from their server (or file) this run.
    QSet<QString> m_refreshedThisRun;
    bool m_running = false;
    Job m_current;
    Fetch *m_fetch = nullptr;
    QFutureWatcher<Outcome> m_watcher;
    QList<QFuture<void>> m_keeping;
};
