#include "playlists/logocache.h"

#include "platform/atomicfile.h"
#include "platform/logging.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QImage decodeBounded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Raster formats only, told by their content: an SVG (or a format that
    // names other files) could draw local pictures into a logo.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    static const QList<QByteArray> Raster{"png", "jpeg", "jpg", "webp", "gif"};
    if (!Raster.contains(format))
        return {};
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(64); // MB: a hostile header cannot ask for more
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > LogoCache::MaxLogoSide || size.height() > LogoCache::MaxLogoSide))
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.width() > LogoCache::MaxLogoSide || image.height() > LogoCache::MaxLogoSide)
        return {};
    // Logos are shown small: keeping them small keeps the memory cache small.
    if (image.width() > 256 || image.height() > 256)
        image = image.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

LogoCache::LogoCache(const QString &cacheDir, QObject *parent)
    : QObject(parent)
    , m_dir(cacheDir + QStringLiteral("/logos"))
{
}

LogoCache::~LogoCache()
{
    for (auto &w : m_decoders)
        w->waitForFinished();
}

QString LogoCache::pathFor(const QString &address) const
{
    return m_dir + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString LogoCache::filePath(const QString &address) const
{
    const QString p = pathFor(address);
    return QFileInfo::exists(p) ? p : QString();
}

void LogoCache::request(const QString &address)
{
    if (address.isEmpty() || m_failed.contains(address) || m_inFlight.contains(address))
        return;
    const auto known = m_images.constFind(address);
    if (known != m_images.cend()) {
        emit ready(address, *known);
        return;
    }
    const QFileInfo file(pathFor(address));
    if (file.exists()) {
        QFile f(file.filePath());
        if (f.size() <= MaxLogoBytes && f.open(QIODevice::ReadOnly)) {
            m_inFlight.insert(address);
            decode(address, f.readAll());
            // Stale: shown from disk now, asked again once the decode is done.
            if (file.lastModified().secsTo(QDateTime::currentDateTime()) < RevalidateAfterSecs)
                return;
        }
    }
    if (!m_pending.contains(address))
        m_pending << address;
    startFetches();
}

void LogoCache::clearPending()
{
    m_pending.clear();
}

void LogoCache::startFetches()
{
    while (m_running < MaxConcurrentFetches && !m_pending.isEmpty()) {
        const QString address = m_pending.takeFirst();
        Fetch *fetch = m_idle.isEmpty() ? nullptr : m_idle.takeLast();
        if (!fetch) {
            fetch = new Fetch(this);
            fetch->setConnectTimeout(10000);
            fetch->setTransferTimeout(20000);
            fetch->setMaxReplySize(MaxLogoBytes);
            connect(fetch, &Fetch::finished, this,
                    [this, fetch](const Fetch::Result &r) { fetch_finished(fetch, r); });
        }
        ++m_running;
        m_inFlight.insert(address);
        // The result's address is the parsed one ("LOCALHOST" comes back
        // as "localhost"): the answer is filed under the address asked for.
        m_fetching.insert(fetch, address);
        if (!fetch->start(address))
            fetch_finished(fetch, {});
    }
}

void LogoCache::fetch_finished(Fetch *fetch, const Fetch::Result &result)
{
    --m_running;
    m_idle << fetch;
    const QString address = m_fetching.take(fetch);
    if (result.failed) {
        qCDebug(lcCatalogue) << "logo" << logging::maskedAddress(address) << "not fetched:" << result.error;
        m_inFlight.remove(address);
        if (!m_images.contains(address))
            m_failed.insert(address);
    } else {
        QDir().mkpath(m_dir);
        // A logo not kept is fetched again next time; it still shows now.
        writeFileAtomically(pathFor(address), result.body);
        decode(address, result.body);
    }
    startFetches();
}

void LogoCache::decode(const QString &address, const QByteArray &bytes)
{
    auto watcher = std::make_unique<QFutureWatcher<Decoded>>();
    QFutureWatcher<Decoded> *w = watcher.get();
    connect(w, &QFutureWatcher<Decoded>::finished, this, [this, w] {
        const Decoded d = w->result();
        m_inFlight.remove(d.address);
        if (!d.image.isNull()) {
            if (m_images.size() >= MaxMemoryEntries)
                m_images.clear();
            m_images.insert(d.address, d.image);
            emit ready(d.address, d.image);
        } else if (!m_images.contains(d.address)) {
            m_failed.insert(d.address);
        }
        // Dropped outside the handler of its own signal.
        for (auto it = m_decoders.begin(); it != m_decoders.end(); ++it) {
            if (it->get() == w) {
                it->release()->deleteLater();
                m_decoders.erase(it);
                break;
            }
        }
    });
    w->setFuture(QtConcurrent::run([address, bytes] { return Decoded{address, decodeBounded(bytes)}; }));
    m_decoders.push_back(std::move(watcher));
}

QImage LogoCache::prepared(const QImage &logo, int side, const QColor &key)
{
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(key);
    if (logo.isNull() || side <= 0)
        return out;
    // One pixel of key colour all round: the control takes its key from the
    // picture's top-left pixel, which must never be part of the logo.
    const int inner = std::max(1, side - 2);
    const QImage scaled = logo.scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&out);
    // Drawn over an opaque key-coloured square: partly transparent pixels
    // blend into the key, fully transparent ones become the key itself.
    p.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    return out;
}
