#pragma once

#include "platform/fetch.h"

#include <QColor>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

// Channel logos: fetched in the background with the bounded fetch, decoded
// off the user-interface thread by Qt's image readers, kept on disk keyed by
// address and checked again at most once a day.
//
//   ~/.cache/vistrel/logos/<sha1 of the address>     the bytes as served
//
// Only what is asked for is fetched: the caller asks for the logos of the
// channels on screen or about to be.
class LogoCache : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxLogoBytes = 2 * 1024 * 1024;
    static constexpr int MaxLogoSide = 4096;      // larger pictures are refused unread
    static constexpr int MaxConcurrentFetches = 4;
    static constexpr int MaxMemoryEntries = 512;  // decoded logos kept for reuse
    static constexpr int RevalidateAfterSecs = 24 * 3600;

    explicit LogoCache(const QString &cacheDir, QObject *parent = nullptr);
    ~LogoCache() override;

    // Emits ready() once the logo is known, at once when decoded already. A
    // logo that cannot be had emits nothing.
    void request(const QString &address);
    // Requests not started yet are dropped (the page moved on).
    void clearPending();

    QImage cached(const QString &address) const { return m_images.value(address); }
    // The file of a logo on disk, for others that show it; empty when none.
    QString filePath(const QString &address) const;

    // A logo ready for a button picture: scaled into a side x side square with
    // its aspect kept, centred on the key colour, alpha flattened onto it.
    static QImage prepared(const QImage &logo, int side, const QColor &key);

signals:
    void ready(const QString &address, const QImage &image);

private:
    struct Decoded
    {
        QString address;
        QImage image;
    };
    void startFetches();
    void decode(const QString &address, const QByteArray &bytes);
    void fetch_finished(Fetch *fetch, const Fetch::Result &result);
    QString pathFor(const QString &address) const;

    QString m_dir;
    QHash<QString, QImage> m_images;
    QStringList m_pending;       // waiting for a free fetch
    QSet<QString> m_inFlight;    // fetching or decoding
    QSet<QString> m_failed;      // not asked again this run
    QList<Fetch *> m_idle;
    QHash<Fetch *, QString> m_fetching; // the address each running fetch was asked for
    int m_running = 0;
    std::vector<std::unique_ptr<QFutureWatcher<Decoded>>> m_decoders;
};
