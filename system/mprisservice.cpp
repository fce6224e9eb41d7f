#include "system/mprisservice.h"

#include "system/mprisplayeradaptor.h"
#include "system/mprisrootadaptor.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QLoggingCategory>
#include <QUrl>
#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcMpris, "vistrel.mpris", QtWarningMsg)

const char *const RootInterface = "org.mpris.MediaPlayer2";
const char *const PlayerInterface = "org.mpris.MediaPlayer2.Player";

// Titles come from playlists: keep them to one readable line of sane size.
constexpr int MaxTitleLength = 512;

QString cleanTitle(const QString &title)
{
    QString out;
    out.reserve(qMin(title.size(), MaxTitleLength));
    for (QChar c : title) {
        if (out.size() >= MaxTitleLength)
            break;
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
        out.append(c);
    }
    return out.trimmed();
}

} // namespace

QString MprisService::statusName(Status status)
{
    switch (status) {
    case Status::Playing:
        return QStringLiteral("Playing");
    case Status::Paused:
        return QStringLiteral("Paused");
    case Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

MprisService::MprisService(QObject *parent)
    : QObject(parent)
    , m_bus(QString())
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

MprisService::~MprisService()
{
    if (!m_started)
        return;
    m_bus.unregisterService(QLatin1String(ServiceName));
    m_bus.unregisterObject(QLatin1String(ObjectPath));
}

bool MprisService::start()
{
    return start(QDBusConnection::sessionBus());
}

bool MprisService::start(const QDBusConnection &bus)
{
    if (m_started)
        return true;
    if (!bus.isConnected()) {
        qCDebug(lcMpris) << "no session bus; media controls unavailable:" << bus.lastError().message();
        return false;
    }
    m_bus = bus;
    if (!m_bus.registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportAdaptors)) {
        qCDebug(lcMpris) << "media player object already registered on this connection";
        return false;
    }
    if (!m_bus.registerService(QLatin1String(ServiceName))) {
        qCDebug(lcMpris) << ServiceName << "is taken; media controls unavailable";
        m_bus.unregisterObject(QLatin1String(ObjectPath));
        return false;
    }
    m_started = true;
    return true;
}

QString MprisService::trackIdFor(const QByteArray &address)
{
    // Hex digits only, so the path is valid whatever bytes the address holds.
    const QByteArray hash = QCryptographicHash::hash(address, QCryptographicHash::Sha1).left(8).toHex();
    return QStringLiteral("/org/vistrel/channel/") + QString::fromLatin1(hash);
}

void MprisService::setTrack(const Track &track)
{
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackIdFor(track.address))));
    m.insert(QStringLiteral("xesam:title"), cleanTitle(track.title));
    if (!track.artFile.isEmpty() && QDir::isAbsolutePath(track.artFile))
        m.insert(QStringLiteral("mpris:artUrl"), QString::fromLatin1(QUrl::fromLocalFile(track.artFile).toEncoded()));
    if (m == m_metadata)
        return;
    const bool hadTrack = hasTrack();
    m_metadata = m;
    QVariantMap changed{{QStringLiteral("Metadata"), m_metadata}};
    if (!hadTrack) {
        changed.insert(QStringLiteral("CanPlay"), true);
        changed.insert(QStringLiteral("CanPause"), true);
    }
    publish(PlayerInterface, changed);
}

void MprisService::clearTrack()
{
    if (!hasTrack())
        return;
    m_metadata.clear();
    publish(PlayerInterface, {{QStringLiteral("Metadata"), m_metadata},
                              {QStringLiteral("CanPlay"), false},
                              {QStringLiteral("CanPause"), false}});
}

void MprisService::setPlaybackStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    publish(PlayerInterface, {{QStringLiteral("PlaybackStatus"), statusName(status)}});
}

void MprisService::setCanGoNext(bool can)
{
    if (can == m_canGoNext)
        return;
    m_canGoNext = can;
    publish(PlayerInterface, {{QStringLiteral("CanGoNext"), can}});
}

void MprisService::setCanGoPrevious(bool can)
{
    if (can == m_canGoPrevious)
        return;
    m_canGoPrevious = can;
    publish(PlayerInterface, {{QStringLiteral("CanGoPrevious"), can}});
}

void MprisService::setFullscreen(bool on)
{
    if (on == m_fullscreen)
        return;
    m_fullscreen = on;
    publish(RootInterface, {{QStringLiteral("Fullscreen"), on}});
}

void MprisService::setVolume(double volume)
{
    if (std::isnan(volume))
        return;
    volume = qBound(0.0, volume, 1.0);
    if (volume == m_volume)
        return;
    m_volume = volume;
    publish(PlayerInterface, {{QStringLiteral("Volume"), volume}});
}

void MprisService::busNext()
{
    if (m_canGoNext)
        emit nextRequested();
}

void MprisService::busPrevious()
{
    if (m_canGoPrevious)
        emit previousRequested();
}

void MprisService::busPlay()
{
    if (hasTrack() && m_status != Status::Playing)
        emit playRequested();
}

void MprisService::busPause()
{
    if (hasTrack() && m_status == Status::Playing)
        emit pauseRequested();
}

void MprisService::busPlayPause()
{
    if (!hasTrack())
        return;
    if (m_status == Status::Playing)
        emit pauseRequested();
    else
        emit playRequested();
}

void MprisService::busStop()
{
    if (m_status != Status::Stopped)
        emit stopRequested();
}

// Outside the range means its nearest end (a negative volume is silence);
// NaN means nothing.
void MprisService::busSetVolume(double volume)
{
    if (std::isnan(volume)) {
        qCDebug(lcMpris) << "refused a volume that is not a number";
        return;
    }
    emit volumeRequested(qBound(0.0, volume, 1.0));
}

void MprisService::busSetFullscreen(bool on)
{
    emit fullscreenRequested(on);
}

void MprisService::publish(const char *interface, const QVariantMap &changed)
{
    if (!m_started)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(ObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(interface) << changed << QStringList();
    m_bus.send(signal);
}
