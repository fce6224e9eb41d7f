#include "playlistlibrary.h"

#include "atomicfile.h"
#include "logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString SourcesKey = QStringLiteral("playlists/sources");

bool isWebAddress(const QString &address)
{
    return Fetch::isWebAddress(QUrl(address));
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
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &PlaylistLibrary::worker_finished);
}

PlaylistLibrary::~PlaylistLibrary()
{
    // A parse in flight owns only its own data; wait so it never outlives
    // the watcher it reports to.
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

bool PlaylistLibrary::add(const QString &given, QString *why)
{
    QString address = given.trimmed();
    if (address.startsWith(QStringLiteral("file:")))
        address = QUrl(address).toLocalFile();
    if (!isWebAddress(address)) {
        const QFileInfo info(address);
        if (!info.isFile()) {
            if (why)
                *why = QStringLiteral("not a playlist file or an http(s) address: %1").arg(logging::maskedAddress(given));
            return false;
        }
        address = info.absoluteFilePath();
    }
    if (m_addresses.contains(address)) {
        if (why)
            *why = QStringLiteral("already listed: %1").arg(logging::maskedAddress(address));
        return false;
    }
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
    for (const QString &a : m_addresses)
        m_queue.push_back({a, true});
    startNext();
}

void PlaylistLibrary::refreshAll()
{
    for (const QString &a : m_addresses)
        m_queue.push_back({a, false});
    startNext();
}

void PlaylistLibrary::refresh(const QString &address)
{
    m_queue.push_back({address, false});
    startNext();
}

bool PlaylistLibrary::busy() const
{
    return m_running || !m_queue.empty() ||
           std::any_of(m_keeping.begin(), m_keeping.end(), [](const QFuture<void> &f) { return !f.isFinished(); });
}

std::vector<PlaylistLibrary::ChannelsPtr> PlaylistLibrary::channels() const
{
    // Source order, whatever order their reads finished in.
    std::vector<ChannelsPtr> out;
    for (const QString &a : m_addresses) {
        for (const auto &c : m_channels)
            if (c.first == a && c.second)
                out.push_back(c.second);
    }
    return out;
}

const PlaylistLibrary::Extras *PlaylistLibrary::extrasFor(const QByteArray &address) const
{
    for (const ChannelsPtr &c : channels()) {
        const qsizetype row = c->firstRow.value(address, -1);
        if (row >= 0)
            return &c->extras[size_t(row)];
    }
    return nullptr;
}

void PlaylistLibrary::startNext()
{
    if (m_running)
        return;
    while (!m_queue.empty()) {
        m_current = m_queue.front();
        m_queue.erase(m_queue.begin());
        if (!m_addresses.contains(m_current.address))
            continue;
        m_running = true;
        const QString name = displayName(m_current.address);
        if (m_current.fromKeptCopy) {
            if (!QFileInfo::exists(keptPath(m_current.address))) {
                m_running = false;
                continue;
            }
            emit progress(QStringLiteral("Reading playlist %1").arg(name), -1);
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
                    emit progress(QStringLiteral("Downloading playlist %1").arg(displayName(m_current.address)),
                                  percent);
                });
            }
            emit progress(QStringLiteral("Downloading playlist %1").arg(name), -1);
            m_fetch->start(m_current.address);
        } else {
            emit progress(QStringLiteral("Reading playlist %1").arg(name), -1);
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
        emit message(QStringLiteral("Playlist %1 could not be refreshed (%2); using the saved copy.")
                         .arg(displayName(m_current.address), result.error));
        startNext();
        return;
    }
    emit progress(QStringLiteral("Reading playlist %1").arg(displayName(m_current.address)), -1);
    parseInBackground(m_current, result.body, false);
}

void PlaylistLibrary::parseInBackground(const Job &job, QByteArray bytes, bool readFile)
{
    const QString path = job.fromKeptCopy ? keptPath(job.address) : job.address;
    m_watcher.setFuture(QtConcurrent::run(&PlaylistLibrary::parseJob, job, std::move(bytes), readFile, path));
}

PlaylistLibrary::Outcome PlaylistLibrary::parseJob(const Job &job, QByteArray bytes, bool readFile,
                                                   const QString &filePath)
{
    Outcome out;
    out.address = job.address;
    out.fromKeptCopy = job.fromKeptCopy;
    if (readFile && !readBounded(filePath, &bytes, &out.error))
        return out;
    auto channels = std::make_shared<Channels>();
    channels->address = job.address;
    // Converted as read: a whole list of parsed entries never exists.
    channels->records.reserve(size_t(bytes.size() / 160));
    channels->extras.reserve(size_t(bytes.size() / 160));
    channels->firstRow.reserve(bytes.size() / 160);
    const m3u::Playlist playlist = m3u::read(bytes, baseOf(job.address), [&](m3u::Entry &&e) {
        channels->records.push_back(playlistrecords::toRecord(e));
        channels->extras.push_back({std::move(e.tvgId), std::move(e.tvgLogo), e.channelNumber, std::move(e.headers)});
        // The first row of an address wins.
        const QByteArray &address = channels->records.back()[1];
        if (!channels->firstRow.contains(address))
            channels->firstRow.insert(address, qsizetype(channels->records.size() - 1));
    });
    if (channels->records.empty()) {
        out.error = playlist.error;
        return out;
    }
    channels->guideAddresses = playlist.guideAddresses;
    channels->tvgShift = playlist.tvgShift;
    if (!job.fromKeptCopy)
        out.bytes = bytes;
    out.ok = true;
    out.channels = std::move(channels);
    return out;
}

void PlaylistLibrary::worker_finished()
{
    Outcome out = m_watcher.result();
    m_running = false;
    const QString name = displayName(out.address);
    if (!m_addresses.contains(out.address)) {
        // Removed while it was read: nothing of it stays.
        if (!out.fromKeptCopy) {
            waitForKeeping();
            QFile::remove(keptPath(out.address));
        }
        startNext();
        return;
    }
    if (!out.ok) {
        if (!out.fromKeptCopy) {
            qCWarning(lcCatalogue) << "playlist" << logging::maskedAddress(out.address) << "not read:" << out.error;
            emit message(QStringLiteral("Playlist %1 could not be read (%2); using the saved copy.").arg(name, out.error));
        }
        startNext();
        return;
    }
    if (!out.fromKeptCopy) {
        // Kept after the channels are out: the write ends with a sync to the
        // disk, which may take long. A failed write keeps the previous copy.
        const QString path = keptPath(out.address);
        m_keeping.append(QtConcurrent::run([path, bytes = out.bytes] {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QString error;
            if (!writeFileAtomically(path, bytes, &error))
                qCWarning(lcCatalogue) << "playlist copy not kept:" << error;
        }));
    }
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
