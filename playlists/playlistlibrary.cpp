#include "playlists/playlistlibrary.h"

#include "platform/atomicfile.h"
#include "catalogue/cataloguefile.h"
#include "platform/freedmemory.h"
#include "platform/logging.h"
#include "platform/sourceaddress.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace {

const QString SourcesKey = QStringLiteral("playlists/sources");
const QString CatalogueAddressKey = QStringLiteral("playlists/catalogueReplyAddress");

bool isWebAddress(const QString &address)
{
    return Fetch::isWebAddress(QUrl(address));
}

// A playlist as a whole: text, and either the "#EXTM3U" header or, for the
// headerless lists some servers give, at least half of the lines that are
// not comments being addresses.
bool looksLikePlaylist(const QByteArray &bytes)
{
    if (!cataloguefile::looksLikeText(bytes))
        return false;
    if (m3u::isPlaylist(bytes))
        return true;
    qsizetype lines = 0, addresses = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.isEmpty() || l.startsWith('#'))
            continue;
        ++lines;
        addresses += l.contains("://");
    }
    return addresses > 0 && addresses * 2 >= lines;
}

QUrl baseOf(const QString &address)
{
    return isWebAddress(address) ? QUrl(address) : QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
}

// Reads at most the reader's limit; a larger file is refused unread.
bool readBounded(const QString &path, QByteArray *bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    if (f.size() > m3u::MaxPlaylistBytes) {
        *error = QStringLiteral("the file is larger than %1 MB").arg(m3u::MaxPlaylistBytes / (1024 * 1024));
        return false;
    }
    *bytes = f.read(m3u::MaxPlaylistBytes + 1);
    if (bytes->size() > m3u::MaxPlaylistBytes) {
        *error = QStringLiteral("the file is larger than %1 MB").arg(m3u::MaxPlaylistBytes / (1024 * 1024));
        return false;
    }
    return true;
}

} // namespace

PlaylistLibrary::PlaylistLibrary(const QString &dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(dataDir)
{
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    m_addresses = settings.value(SourcesKey).toStringList();
    // Downloads a killed run left behind; a day old, so never one that
    // another running copy is writing.
    const QFileInfoList parts = QDir(m_dataDir + QStringLiteral("/playlists"))
                                    .entryInfoList({QStringLiteral("download-*.part")}, QDir::Files);
    for (const QFileInfo &part : parts)
        if (part.lastModified().secsTo(QDateTime::currentDateTime()) > 86400)
            QFile::remove(part.filePath());
    m_catalogueAddress = settings.value(CatalogueAddressKey).toString();
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &PlaylistLibrary::worker_finished);
}

PlaylistLibrary::~PlaylistLibrary()
{
    // A parse in flight owns only its own data; wait so it never outlives
    // the watcher it reports to.
    // (A taken result leaves no future to wait for.)
    if (m_watcher.isRunning())
        m_watcher.waitForFinished();
    waitForKeeping();
}

void PlaylistLibrary::waitForKeeping()
{
    for (QFuture<void> &f : m_keeping)
        f.waitForFinished();
    m_keeping.clear();
}

QString PlaylistLibrary::displayName(const QString &address)
{
    if (isWebAddress(address)) {
        const QUrl url(address);
        const QString file = url.fileName();
        return file.isEmpty() ? url.host() : file + QStringLiteral(" (") + url.host() + QLatin1Char(')');
    }
    return QFileInfo(address).fileName();
}

QString PlaylistLibrary::keptPath(const QString &address) const
{
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex();
    return m_dataDir + QStringLiteral("/playlists/") + QString::fromLatin1(hash) + QStringLiteral(".m3u");
}

QString PlaylistLibrary::catalogueCopyPath() const
{
    return m_dataDir + QStringLiteral("/playlists/catalogue.m3u");
}

void PlaylistLibrary::setCatalogueReply(const QByteArray &reply, const QUrl &from)
{
    ++m_catalogueGeneration;
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [](const Job &j) { return j.catalogue; }),
                  m_queue.end());
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    if (!m3u::isPlaylist(reply)) {
        // A catalogue of the own format carries everything itself.
        settings.remove(CatalogueAddressKey);
        m_catalogueAddress.clear();
        waitForKeeping();
        QFile::remove(catalogueCopyPath());
        if (m_catalogue) {
            m_catalogue.reset();
            emit extrasChanged();
        }
        return;
    }
    // The key in the query is not needed to resolve relative addresses.
    m_catalogueAddress = from.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    settings.setValue(CatalogueAddressKey, m_catalogueAddress);
    Job job;
    job.address = m_catalogueAddress;
    job.catalogue = true;
    job.bytes = reply;
    job.generation = m_catalogueGeneration;
    m_queue.insert(m_queue.begin(), job);
    startNext();
}

bool PlaylistLibrary::add(const QString &given, QString *why)
{
    const QString address = sourceaddress::newSource(given, m_addresses, QStringLiteral("playlist"), why);
    if (address.isEmpty())
        return false;
    m_addresses << address;
    save();
    refresh(address);
    return true;
}

void PlaylistLibrary::remove(const QString &address)
{
    if (!m_addresses.removeAll(address))
        return;
    save();
    waitForKeeping();
    QFile::remove(keptPath(address));
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [&](const Job &j) { return j.address == address; }),
                  m_queue.end());
    const auto before = m_channels.size();
    m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(),
                                    [&](const auto &c) { return c.first == address; }),
                     m_channels.end());
    if (m_channels.size() != before)
        emit changed();
}

void PlaylistLibrary::save()
{
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    settings.setValue(SourcesKey, m_addresses);
}

void PlaylistLibrary::loadKept()
{
    if (!m_catalogueAddress.isEmpty() && QFileInfo::exists(catalogueCopyPath())) {
        Job job;
        job.address = m_catalogueAddress;
        job.fromKeptCopy = true;
        job.catalogue = true;
        job.generation = m_catalogueGeneration;
        m_queue.push_back(job);
    }
    for (const QString &a : m_addresses)
        m_queue.push_back({a, true, false, {}, 0, {}});
    startNext();
}

void PlaylistLibrary::refreshAll()
{
    // Once per run: a playlist added at start (--playlist) is already on
    // its way and is not fetched and parsed a second time.
    for (const QString &a : m_addresses) {
        if (!m_refreshedThisRun.contains(a))
            refresh(a);
    }
    startNext();
}

void PlaylistLibrary::refresh(const QString &address)
{
    m_refreshedThisRun.insert(address);
    const bool queued = std::any_of(m_queue.begin(), m_queue.end(), [&](const Job &j) {
        return j.address == address && !j.fromKeptCopy && !j.catalogue;
    });
    if (!queued)
        m_queue.push_back({address, false, false, {}, 0, {}});
    startNext();
}

bool PlaylistLibrary::busy() const
{
    return m_running || !m_queue.empty() ||
           std::any_of(m_keeping.begin(), m_keeping.end(), [](const QFuture<void> &f) { return !f.isFinished(); });
}

const PlaylistLibrary::ChannelsPtr *PlaylistLibrary::channelsOf(const QString &address) const
{
    for (const auto &c : m_channels) {
        if (c.first == address && c.second)
            return &c.second;
    }
    return nullptr;
}

std::vector<PlaylistLibrary::ChannelsPtr> PlaylistLibrary::channels() const
{
    // Source order, whatever order their reads finished in.
    std::vector<ChannelsPtr> out;
    for (const QString &a : m_addresses) {
        if (const ChannelsPtr *c = channelsOf(a))
            out.push_back(*c);
    }
    return out;
}

const PlaylistLibrary::Extras *PlaylistLibrary::extrasFor(const QByteArray &address) const
{
    // The catalogue file's rows come first in the list.
    if (m_catalogue) {
        const qsizetype row = m_catalogue->firstRow.value(address, -1);
        if (row >= 0)
            return &m_catalogue->extras[size_t(row)];
    }
    // Source order as channels() gives it, without building that list on
    // every call (the guide window asks once per row).
    for (const QString &a : m_addresses) {
        const ChannelsPtr *c = channelsOf(a);
        const qsizetype row = c ? (*c)->firstRow.value(address, -1) : -1;
        if (row >= 0)
            return &(*c)->extras[size_t(row)];
    }
    return nullptr;
}

std::vector<PlaylistLibrary::GuideSource> PlaylistLibrary::guideSources() const
{
    std::vector<ChannelsPtr> all;
    if (m_catalogue)
        all.push_back(m_catalogue);
    for (ChannelsPtr &c : channels())
        all.push_back(std::move(c));
    std::vector<GuideSource> out;
    for (const ChannelsPtr &c : all) {
        const bool fromWeb = isWebAddress(c->address);
        for (const QByteArray &value : c->guideAddresses) {
            // A header may list several, comma-separated.
            for (const QByteArray &part : value.split(',')) {
                const QString given = QString::fromUtf8(part.trimmed());
                if (given.isEmpty())
                    continue;
                // Relative to the playlist, as its channels' addresses are.
                const QUrl url = baseOf(c->address).resolved(QUrl(given));
                // A playlist from the web names web guides only: never a
                // file of this computer.
                if (fromWeb && !Fetch::isWebAddress(url)) {
                    qCWarning(lcCatalogue) << "guide address of a web playlist ignored:"
                                           << logging::maskedAddress(given.left(200));
                    continue;
                }
                out.push_back({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded), c->tvgShift});
            }
        }
    }
    return out;
}

// The end of a failure line: what the viewer has instead.
QString PlaylistLibrary::keptCopyNote(const QString &address) const
{
    return channelsOf(address) ? tr("; using the saved copy.") : tr("; no saved copy yet.");
}

void PlaylistLibrary::startNext()
{
    if (m_running)
        return;
    while (!m_queue.empty()) {
        m_current = m_queue.front();
        m_queue.erase(m_queue.begin());
        if (m_current.catalogue) {
            m_running = true;
            parseInBackground(m_current, std::exchange(m_current.bytes, {}), m_current.fromKeptCopy);
            return;
        }
        if (!m_addresses.contains(m_current.address))
            continue;
        m_running = true;
        const QString name = displayName(m_current.address);
        if (m_current.fromKeptCopy) {
            if (!QFileInfo::exists(keptPath(m_current.address))) {
                m_running = false;
                continue;
            }
            emit progress(tr("Reading playlist %1").arg(name), -1);
            parseInBackground(m_current, {}, true);
        } else if (isWebAddress(m_current.address)) {
            if (!m_fetch) {
                m_fetch = new Fetch(this);
                m_fetch->setConnectTimeout(ConnectTimeoutMs);
                m_fetch->setTransferTimeout(0);
                m_fetch->setInactivityTimeout(InactivityTimeoutMs);
                m_fetch->setMaxReplySize(MaxDownloadBytes);
                connect(m_fetch, &Fetch::finished, this, &PlaylistLibrary::fetch_finished);
                connect(m_fetch, &Fetch::progress, this, [this](qint64 received, qint64 total) {
                    const int percent = total > 0 ? int(received * 100 / total) : -1;
                    emit progress(tr("Downloading playlist %1").arg(displayName(m_current.address)),
                                  percent);
                });
            }
            // Streamed to a file of its own beside the kept copies, never
            // held whole in memory; it becomes the kept copy when it reads
            // as a playlist.
            QDir().mkpath(m_dataDir + QStringLiteral("/playlists"));
            m_fetch->setBodyFile(m_dataDir + QStringLiteral("/playlists/download-%1.part")
                                                 .arg(QUuid::createUuid().toString(QUuid::Id128)));
            emit progress(tr("Downloading playlist %1").arg(name), -1);
            m_fetch->start(m_current.address);
        } else {
            emit progress(tr("Reading playlist %1").arg(name), -1);
            parseInBackground(m_current, {}, true);
        }
        return;
    }
    emit progress(QString(), 100);
}

void PlaylistLibrary::fetch_finished(const Fetch::Result &result)
{
    if (result.failed) {
        qCWarning(lcCatalogue) << "playlist" << logging::maskedAddress(m_current.address) << "not fetched:" << result.error;
        Outcome failed;
        failed.address = m_current.address;
        failed.error = result.error;
        m_running = false;
        emit message(tr("Playlist %1 could not be refreshed (%2)%3")
                         .arg(displayName(m_current.address), result.error, keptCopyNote(m_current.address)));
        freedmemory::release();
        startNext();
        return;
    }
    emit progress(tr("Reading playlist %1").arg(displayName(m_current.address)), -1);
    m_current.download = m_fetch->bodyFile();
    parseInBackground(m_current, {}, true);
}

void PlaylistLibrary::parseInBackground(const Job &job, QByteArray bytes, bool readFile)
{
    const QString path = job.catalogue         ? catalogueCopyPath()
                         : !job.download.isEmpty() ? job.download
                         : job.fromKeptCopy      ? keptPath(job.address)
                                                 : job.address;
    Job withDays = job;
    withDays.undeclaredArchiveDays = m_undeclaredArchiveDays;
    m_watcher.setFuture(QtConcurrent::run(&PlaylistLibrary::parseJob, withDays, std::move(bytes), readFile, path));
}

PlaylistLibrary::Outcome PlaylistLibrary::parseJob(const Job &job, QByteArray bytes, bool readFile,
                                                   const QString &filePath)
{
    Outcome out;
    out.job = job;
    out.address = job.address;
    out.fromKeptCopy = job.fromKeptCopy;
    if (readFile && !readBounded(filePath, &bytes, &out.error))
        return out;
    // Binary data or text that is no list never replaces a good copy.
    if (!looksLikePlaylist(bytes)) {
        out.error = QStringLiteral("not a playlist");
        return out;
    }
    auto channels = std::make_shared<Channels>();
    channels->address = job.address;
    // Converted as read: a whole list of parsed entries never exists.
    // Room for every entry at once: a guess from the size in bytes made the
    // tables grow by copying (and page faults) and keep up to twice the room
    // they need. Counting the entries costs a fraction of reading them.
    const qsizetype entries = std::max<qsizetype>(bytes.count("#EXTINF"), 1);
    channels->records.reserve(size_t(entries));
    channels->extras.reserve(size_t(entries));
    channels->firstRow.reserve(entries);
    const m3u::Playlist playlist = m3u::read(bytes, baseOf(job.address), [&](m3u::Entry &&e) {
        channels->records.push_back(playlistrecords::toRecord(e));
        ChannelExtras x{std::move(e.tvgId), std::move(e.tvgLogo), e.channelNumber, std::move(e.headers), 0, {}};
        if (e.catchup.declared()) {
            auto c = std::make_shared<CatchupDeclaration>();
            c->kind = e.catchup.kind;
            c->source = e.catchup.source;
            // A kind without days: real lists often leave them out and
            // mean the provider's usual few.
            c->days = e.catchup.days < 0 ? job.undeclaredArchiveDays : e.catchup.days;
            c->correctionHours = e.catchup.correction.toDouble();
            x.archiveDays = c->days;
            x.catchup = std::move(c);
        }
        channels->extras.push_back(std::move(x));
        // The first row of an address wins.
        const QByteArray &address = channels->records.back().address;
        if (!channels->firstRow.contains(address))
            channels->firstRow.insert(address, qsizetype(channels->records.size() - 1));
    });
    if (channels->records.empty()) {
        out.error = playlist.error;
        return out;
    }
    // Entries the count met that were no channel leave no room behind.
    channels->records.shrink_to_fit();
    channels->extras.shrink_to_fit();
    if (job.catalogue) {
        // Its records are the catalogue file's; only the lookup stays.
        std::vector<playlistrecords::Record>().swap(channels->records);
    }
    channels->guideAddresses = playlist.guideAddresses;
    channels->tvgShift = playlist.tvgShift;
    if (!job.fromKeptCopy && job.download.isEmpty())
        out.bytes = bytes;
    out.ok = true;
    out.channels = std::move(channels);
    return out;
}

// Kept after the channels are out: the write ends with a sync to the disk,
// which may take long. A failed write keeps the previous copy.
void PlaylistLibrary::keepCopy(const QString &path, const QByteArray &bytes)
{
    m_keeping.append(QtConcurrent::run([path, bytes] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        if (!writeFileAtomically(path, bytes, &error))
            qCWarning(lcCatalogue) << "playlist copy not kept:" << error;
    }).then([] { freedmemory::release(); }));
}

// A fetched body that read as a playlist takes the kept copy's place as it
// is: no second copy of it is written.
void PlaylistLibrary::keepDownload(const QString &download, const QString &path)
{
    m_keeping.append(QtConcurrent::run([download, path] {
        QString error;
        if (!moveFileAtomically(download, path, &error)) {
            qCWarning(lcCatalogue) << "playlist copy not kept:" << error;
            QFile::remove(download);
        }
    }).then([] { freedmemory::release(); }));
}

void PlaylistLibrary::worker_finished()
{
    // Taken, not copied: the watcher would hold the outcome (the file's
    // bytes, a removed source's channels) until the next parse.
    Outcome out = m_watcher.future().takeResult();
    m_running = false;
    // A download is kept only when it read as a playlist of a source still listed.
    const QString download = out.job.download;
    const auto dropDownload = [&download] {
        if (!download.isEmpty())
            QFile::remove(download);
    };
    if (out.job.catalogue) {
        if (out.job.generation == m_catalogueGeneration && out.ok) {
            if (!out.fromKeptCopy)
                keepCopy(catalogueCopyPath(), out.bytes);
            m_catalogue = std::move(out.channels);
            emit extrasChanged();
        }
        startNext();
        return;
    }
    const QString name = displayName(out.address);
    if (!m_addresses.contains(out.address)) {
        // Removed while it was read: nothing of it stays.
        dropDownload();
        if (!out.fromKeptCopy) {
            waitForKeeping();
            QFile::remove(keptPath(out.address));
        }
        startNext();
        return;
    }
    if (!out.ok) {
        dropDownload();
        freedmemory::release();
        if (!out.fromKeptCopy) {
            qCWarning(lcCatalogue) << "playlist" << logging::maskedAddress(out.address) << "not read:" << out.error;
            emit message(tr("Playlist %1 could not be read (%2)%3").arg(name, out.error, keptCopyNote(out.address)));
        }
        startNext();
        return;
    }
    if (!download.isEmpty())
        keepDownload(download, keptPath(out.address));
    else if (!out.fromKeptCopy)
        keepCopy(keptPath(out.address), out.bytes);
    bool replaced = false;
    for (auto &c : m_channels) {
        if (c.first == out.address) {
            c.second = out.channels;
            replaced = true;
        }
    }
    if (!replaced)
        m_channels.emplace_back(out.address, out.channels);
    qCDebug(lcCatalogue) << "playlist" << logging::maskedAddress(out.address) << "has"
                         << out.channels->records.size() << "channels";
    emit changed();
    startNext();
}
