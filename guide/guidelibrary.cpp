/*
 * Keeps the list of guide sources and refreshes them one at a time. The addresses come from the
 * playlists' guides and from the viewer's own list kept in settings; sources() merges them. A
 * queue of addresses feeds startNext, which either downloads a web address with Fetch to a
 * temporary file or imports a local file directly. Imports run on a QtConcurrent worker with a
 * GuideStore connection of their own, and importer_finished or failCurrent clear m_running and go
 * on to the next address. A timer started by the first refresh calls refreshDue every
 * CheckIntervalMs, and removals run on workers that wait for any import in flight.
 */
#include "guide/guidelibrary.h"

#include "platform/logging.h"
#include "platform/sourceaddress.h"

#include <QDateTime>
#include <QDir>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <optional>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcGuide, "vistrel.guide", QtWarningMsg)

namespace {

const QString SourcesKey = QStringLiteral("guide/sources");

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistrel");
}

} // namespace

GuideLibrary::GuideLibrary(QObject *parent)
    : GuideLibrary(GuideStore::defaultPath(), cacheFolder(), parent)
{
}

GuideLibrary::GuideLibrary(const QString &databasePath, const QString &downloadDir, QObject *parent)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_downloadDir(downloadDir)
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    // Made here, before any worker: the schema exists before anyone writes.
    m_store = std::make_unique<GuideStore>(m_databasePath);
    // Only logged: the library is still built around this store, and startFetching checks it
    // before any refresh.
    if (!m_store->isOpen())
        qCWarning(lcGuide) << "guide database" << m_databasePath << "not usable:" << m_store->lastError();
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    m_own = settings.value(SourcesKey).toStringList();
    // Results of the worker import arrive here on this object's thread.
    connect(&m_importer, &QFutureWatcher<guideimport::Result>::finished, this, &GuideLibrary::importer_finished);
    connect(&m_checkTimer, &QTimer::timeout, this, &GuideLibrary::checkTimer_timeout);
}

// The import worker reads m_cancel and calls back into this object, and removals run on other
// threads, so every one of them is waited for before the members go away.
GuideLibrary::~GuideLibrary()
{
    // An import in flight is stopped and rolled back; the stored guide stays.
    m_cancel = true;
    if (m_fetch)
        m_fetch->abort();
    m_importer.waitForFinished();
    for (QFuture<bool> &f : m_removals)
        f.waitForFinished();
}

// A web address ending in a file name shows as that name with its host in parentheses, one without
// a file name shows only its host, and a file shows its name without folders.
QString GuideLibrary::displayName(const QString &address)
{
    if (Fetch::isWebAddress(QUrl(address))) {
        const QUrl url(address);
        const QString file = url.fileName();
        return file.isEmpty() ? url.host() : file + QStringLiteral(" (") + url.host() + QLatin1Char(')');
    }
    return QFileInfo(address).fileName();
}

// An http(s) address as given, or an existing file's absolute path; empty otherwise.
QString GuideLibrary::sourceAddress(const QString &given)
{
    return sourceaddress::normalised(given, QUrl::StrictMode);
}

QStringList GuideLibrary::sources() const
{
    // Playlist guides come first, then the viewer's own, each address once.
    QStringList out = m_playlistGuides;
    for (const QString &a : m_own)
        if (!out.contains(a))
            out << a;
    return out;
}

void GuideLibrary::save()
{
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    settings.setValue(SourcesKey, m_own);
}

void GuideLibrary::setPlaylistGuides(const QStringList &values)
{
    QStringList guides;
    for (const QString &value : values) {
        // Each value may hold several comma-separated addresses; parts that do not normalise are
        // logged masked and cut to 200 characters, and duplicates are dropped.
        for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString address = sourceAddress(part);
            if (address.isEmpty()) {
                qCWarning(lcGuide) << "guide address ignored:" << logging::maskedAddress(part.trimmed().left(200));
                continue;
            }
            if (!guides.contains(address))
                guides << address;
        }
    }
    m_playlistGuides = guides;
    // Before the first refresh only the list is kept.
    if (!m_started)
        return;
    // Once started, only sources with no stored row are fetched at once; the others wait for the
    // timer.
    for (const QString &a : guides)
        if (!m_store->source(a))
            enqueue(a);
    startNext();
}

void GuideLibrary::setShift(const QString &address, const GuideStore::Shift &shift)
{
    const QString source = sourceAddress(address);
    // The key falls back to the given text when it does not normalise.
    m_shifts.insert(source.isEmpty() ? address : source, shift);
}

void GuideLibrary::setUserAgent(const QString &address, const QByteArray &agent)
{
    const QString source = sourceAddress(address);
    m_agents.insert(source.isEmpty() ? address : source, agent);
}

bool GuideLibrary::add(const QString &given, QString *why)
{
    // Returns empty and fills why when the address is unusable or already listed.
    const QString address = sourceaddress::newSource(given, m_own, QStringLiteral("guide"), why, QUrl::StrictMode);
    if (address.isEmpty())
        return false;
    m_own << address;
    save();
    // Fetched at once, which also starts the timer.
    refresh(address);
    return true;
}

void GuideLibrary::remove(const QString &address)
{
    // Only the viewer's own addresses can be removed; an address not in that list changes nothing.
    if (!m_own.removeAll(address))
        return;
    save();
    m_queue.removeAll(address);
    if (m_playlistGuides.contains(address))
        return; // still a playlist's guide
    // When this source is being worked on, m_cancel stops it. A running download is aborted and
    // m_running cleared here so startNext can go on; an import already reading sees the flag and
    // rolls back.
    if (m_running && m_current == address) {
        m_cancel = true;
        if (m_fetch && m_fetch->isRunning()) {
            m_fetch->abort();
            m_running = false;
        }
    }
    // Dropped off the user interface thread: a delete may wait for a writer.
    const QString path = m_databasePath;
    // changed is emitted only when removeSource reports rows dropped.
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->result())
            emit changed();
    });
    // After an import of the same source, which would otherwise store it again.
    std::optional<QFuture<guideimport::Result>> running;
    if (m_importer.isRunning())
        running = m_importer.future();
    // The worker opens its own connection at the same path.
    const QFuture<bool> removal = QtConcurrent::run([path, address, running]() mutable {
        if (running)
            running->waitForFinished();
        GuideStore store(path);
        return store.removeSource(address);
    });
    // Finished removals are pruned, so the list holds only those the destructor still has to wait
    // for.
    m_removals.removeIf([](const QFuture<bool> &f) { return f.isFinished(); });
    m_removals << removal;
    watcher->setFuture(removal);
    startNext();
}

void GuideLibrary::refreshAll()
{
    const qint64 now = m_clock();
    for (const QString &a : sources()) {
        const auto stored = m_store->source(a);
        // A source is skipped when it was tried, or stored, less than MinRefreshSeconds ago; one
        // stored 1800 seconds ago stays as it is.
        if (!recentlyTried(a, now) && !(stored && now - stored->fetchedAt < MinRefreshSeconds))
            enqueue(a);
    }
    startFetching();
}

void GuideLibrary::refresh(const QString &address)
{
    // Ignores how recently the source was fetched; enqueue still keeps it from being queued twice.
    enqueue(address);
    startFetching();
}

// From the first refresh on, sources are fetched and checked again.
void GuideLibrary::startFetching()
{
    // A read-only store clears the queue and leaves m_started false, so the check timer is never
    // started either.
    if (m_store->isReadOnly()) {
        // Shown as it is: nothing fetched could be kept.
        m_queue.clear();
        emit message(tr("The guide cannot be refreshed: %1 cannot be written; the stored guide is shown.")
                         .arg(QFileInfo(m_databasePath).absolutePath()));
        return;
    }
    m_started = true;
    if (!m_checkTimer.isActive())
        m_checkTimer.start(CheckIntervalMs);
    startNext();
}

void GuideLibrary::setShownChannels(const QStringList &guideChannelIds)
{
    m_shown = guideChannelIds;
}

bool GuideLibrary::busy() const
{
    return m_running || !m_queue.isEmpty();
}

bool GuideLibrary::recentlyTried(const QString &address, qint64 now) const
{
    const auto it = m_lastAttempt.constFind(address);
    // Attempts are recorded when work starts, so a source that failed also waits
    // MinRefreshSeconds: one tried 3000 seconds ago counts as recent.
    return it != m_lastAttempt.cend() && now - *it < MinRefreshSeconds;
}

void GuideLibrary::checkTimer_timeout()
{
    refreshDue();
}

void GuideLibrary::refreshDue()
{
    if (!m_started)
        return;
    const qint64 now = m_clock();
    // The store is asked about expiry only when channels are on screen.
    const bool expiring = !m_shown.isEmpty() && m_store->expiresSoon(m_shown, ExpiryWindowSeconds, now);
    for (const QString &a : sources()) {
        if (recentlyTried(a, now))
            continue;
        const auto stored = m_store->source(a);
        // A source never stored counts as exactly RefreshAfterSeconds old, so it is always due.
        // With expiring programmes, one fetched 7200 seconds ago is queued; otherwise it waits
        // until 43200.
        const qint64 age = stored ? now - stored->fetchedAt : RefreshAfterSeconds;
        if (age >= RefreshAfterSeconds || (expiring && age >= MinRefreshSeconds))
            enqueue(a);
    }
    startNext();
}

void GuideLibrary::enqueue(const QString &address)
{
    // Neither queued twice nor queued while it is the one running.
    if (!m_queue.contains(address) && !(m_running && m_current == address))
        m_queue << address;
}

void GuideLibrary::startNext()
{
    // One source at a time; the next starts when this one finishes or fails.
    if (m_running)
        return;
    while (!m_queue.isEmpty()) {
        m_current = m_queue.takeFirst();
        // Addresses removed from the sources since they were queued are skipped.
        if (!sources().contains(m_current))
            continue;
        m_running = true;
        m_cancel = false;
        // -2 is a value no report takes (-1 means unknown), so the first progress report is always
        // emitted.
        m_lastPercent = -2;
        m_lastAttempt.insert(m_current, m_clock());
        const QString name = displayName(m_current);
        if (Fetch::isWebAddress(QUrl(m_current))) {
            // One Fetch is made on first use and kept for every later download, with its replies
            // capped at MaxDownloadBytes.
            if (!m_fetch) {
                m_fetch = new Fetch(this);
                m_fetch->setConnectTimeout(ConnectTimeoutMs);
                m_fetch->setTransferTimeout(0);
                m_fetch->setInactivityTimeout(InactivityTimeoutMs);
                m_fetch->setMaxReplySize(MaxDownloadBytes);
                connect(m_fetch, &Fetch::finished, this, &GuideLibrary::fetch_finished);
                connect(m_fetch, &Fetch::progress, this, &GuideLibrary::fetch_progress);
            }
            QDir().mkpath(m_downloadDir);
            // A name of its own: another copy of the program (--new-instance)
            // may be downloading into the same folder.
            m_fetch->setBodyFile(m_downloadDir + QStringLiteral("/guide-%1.part")
                                                     .arg(QUuid::createUuid().toString(QUuid::Id128)));
            emit progress(tr("Downloading guide %1").arg(name), -1);
            // Empty: Qt's own agent.
            m_fetch->setUserAgent(m_agents.value(m_current));
            m_fetch->start(m_current);
        } else {
            emit progress(tr("Reading guide %1").arg(name), -1);
            startImport(m_current, false);
        }
        return;
    }
    // Queue empty: empty text with 100 tells listeners the work is done.
    emit progress(QString(), 100);
}

void GuideLibrary::fetch_progress(qint64 received, qint64 total)
{
    // Example: 1 MB of 4 MB gives 25; an unknown total gives -1. Only changed percentages are
    // emitted.
    const int percent = total > 0 ? int(received * 100 / total) : -1;
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    emit progress(tr("Downloading guide %1").arg(displayName(m_current)), percent);
}

void GuideLibrary::fetch_finished(const Fetch::Result &result)
{
    if (result.failed) {
        failCurrent(result.error);
        return;
    }
    // The downloaded body is imported, then deleted by the worker.
    startImport(m_fetch->bodyFile(), true);
}

void GuideLibrary::startImport(const QString &path, bool removeAfter)
{
    // Everything the worker needs is copied here; of the members it reads only m_cancel.
    const QString key = m_current;
    const QString name = displayName(key);
    const QString database = m_databasePath;
    const GuideStore::Shift shift = m_shifts.value(key);
    const qint64 now = m_clock();
    // Reported from the worker through the event loop, once per percent.
    const guideimport::Progress report = [this, name](int percent) {
        QMetaObject::invokeMethod(this, [this, name, percent] {
            emit progress(tr("Reading guide %1").arg(name), percent);
        }, Qt::QueuedConnection);
    };
    // The store lives in an inner block, so its connection is closed before the downloaded file is
    // removed and the result returned.
    m_importer.setFuture(QtConcurrent::run([=, this] {
        guideimport::Result r;
        {
            GuideStore store(database);
            if (!store.isOpen())
                r.error = QStringLiteral("the guide database cannot be opened: %1").arg(store.lastError());
            else
                r = guideimport::importFile(store, path, key, shift, now, report, &m_cancel);
            // A store damaged past its header fails every refresh, run
            // after run: checked, and made anew from the sources.
            if (!r.ok && !m_cancel && store.isOpen() && store.isDamaged() && store.rebuild()) {
                r = guideimport::importFile(store, path, key, shift, now, report, &m_cancel);
                r.rebuilt = true;
            }
        }
        // Removed whatever the import's result.
        if (removeAfter)
            QFile::remove(path);
        return r;
    }));
}

void GuideLibrary::importer_finished()
{
    const guideimport::Result r = m_importer.result();
    // A result that arrives while nothing is marked running is dropped.
    if (!m_running)
        return;
    if (!r.ok) {
        failCurrent(r.error);
        return;
    }
    qCInfo(lcGuide) << "guide" << logging::maskedAddress(m_current) << "stored:" << r.channels << "channels,"
                    << r.programmes << "programmes," << r.skipped << "skipped";
    m_running = false;
    if (r.rebuilt) {
        // The other sources' rows went with the damaged file.
        qCWarning(lcGuide) << "the guide store was damaged and has been made anew";
        // The interface's connection is reopened on the file made anew.
        m_store->reopen();
        emit message(tr("The stored guide was damaged and has been made anew from its sources."));
        // Every other source is queued again to refill the new store.
        for (const QString &source : sources())
            if (source != m_current)
                enqueue(source);
    }
    emit changed();
    startNext();
}

void GuideLibrary::failCurrent(const QString &why)
{
    m_running = false;
    // A cancelled source is neither logged nor reported to the viewer.
    const bool report = !m_cancel;
    const QString name = displayName(m_current);
    if (report)
        qCWarning(lcGuide) << "guide" << logging::maskedAddress(m_current) << "not refreshed:" << why;
    // The next source first: the end of the work clears the status line,
    // which would take the line with it.
    startNext();
    if (report)
        emit message(tr("Guide %1 could not be refreshed (%2); the previous guide stays.").arg(name, why));
}
