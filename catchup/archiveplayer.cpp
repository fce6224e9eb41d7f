/*
 * Plays a programme from a channel's archive on an ArchiveSurface, and returns to live television
 * when the archive ends, fails or reaches now. watch checks the declaration and the archive
 * window, stores the channel and programme, and requests the programme from its start. request
 * builds each address through archiveaddress::build, with the programme's start moved by an
 * offset. A seek either moves within the current stream or requests a new address at a start the
 * kind can name, and a one-second timer keeps the surface's state display current. finish is the
 * only place that clears m_active.
 */
#include "catchup/archiveplayer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcArchive, "vistrel.catchup", QtWarningMsg)

} // namespace

ArchivePlayer::ArchivePlayer(ArchiveSurface *surface, QObject *parent)
    : QObject(parent)
    , m_surface(surface)
{
    // The position and a running programme's length move with the clock.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ArchivePlayer::showState);
}

QString ArchivePlayer::unavailableText()
{
    return QCoreApplication::translate("ArchivePlayer", "Archive unavailable for this programme");
}

qint64 ArchivePlayer::now() const
{
    // A set clock replaces the system's, and every decision here reads time through this.
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

bool ArchivePlayer::watch(const QString &liveAddress, const CatchupDeclaration &declaration,
                          const archiveaddress::Programme &programme, const QString &title, QString *why)
{
    const archiveaddress::Kind kind = archiveaddress::kindOf(QString::fromUtf8(declaration.kind));
    const qint64 t = now();
    auto refuse = [why](const QString &line) {
        if (why)
            *why = line;
        return false;
    };
    if (kind == archiveaddress::Kind::None || declaration.days <= 0)
        return refuse(tr("This channel has no archive"));
    // The start must lie within the archive's days and not in the future: with 7 days, a programme
    // that began more than 604800 seconds ago is refused.
    if (programme.start > t || programme.start < t - qint64(declaration.days) * 86400)
        return refuse(tr("This programme is not in the channel's archive"));

    m_live = liveAddress;
    m_kind = kind;
    m_source = QString::fromUtf8(declaration.source);
    m_times = {};
    m_times.correctionHours = declaration.correctionHours;
    m_times.zone = m_viewerZone;
    // The server's zone is used only when it is valid; otherwise the viewer's zone stays.
    if (!declaration.timeZone.isEmpty()) {
        const QTimeZone server(declaration.timeZone);
        if (server.isValid())
            m_times.zone = server;
    }
    m_programme = programme;
    m_title = title;
    m_precision = archiveaddress::startPrecision(kind, m_source);
    m_loggedProblem.clear();
    if (!request(0, why))
        return false;
    const bool was = m_active;
    m_active = true;
    m_barUntil = 0;
    m_tick.start();
    showState();
    // Emitted only when the player was not already active, so moving from one archive programme to
    // another sends nothing.
    if (!was)
        emit activeChanged(true);
    return true;
}

bool ArchivePlayer::request(qint64 offset, QString *why)
{
    archiveaddress::Programme from = m_programme;
    from.start = m_programme.start + offset;
    // An offset past a known stop would leave a stop before the start; it is marked unknown, so
    // build counts an hour from the new start.
    if (from.stop > 0 && from.stop <= from.start)
        from.stop = 0;
    m_times.now = now();
    QString problem;
    bool foreign = false;
    const QString address = archiveaddress::build(m_kind, m_live, m_source, from, m_times, &problem, &foreign);
    if (address.isEmpty()) {
        // Once, not at every seek of the same programme.
        if (problem != m_loggedProblem)
            qCWarning(lcArchive).noquote() << "no archive address:" << problem;
        m_loggedProblem = problem;
        if (why)
            *why = foreign ? tr("The guide sends this programme to another server: not asked for") : unavailableText();
        return false;
    }
    // The new stream begins this far into the programme, and position adds the surface's stream
    // position to it.
    m_offset = offset;
    m_address = address;
    // Another host learns nothing of the channel's private headers.
    m_surface->playArchive(address, !foreign);
    return true;
}

qint64 ArchivePlayer::length() const
{
    return archiveaddress::durationOf(m_programme, now());
}

qint64 ArchivePlayer::position() const
{
    if (!m_active)
        return 0;
    const double inStream = m_surface->streamPosition();
    // Clamped to 0 through length(), so a stream position beyond what can be watched so far shows
    // as the end.
    return std::clamp<qint64>(m_offset + (inStream > 0 ? qint64(inStream) : 0), 0, length());
}

void ArchivePlayer::seekBy(qint64 seconds)
{
    if (m_active)
        seekTo(position() + seconds);
}

void ArchivePlayer::seekTo(qint64 target)
{
    if (!m_active)
        return;
    const qint64 t = now();
    // The programme is running when its stop is unknown or still ahead; a seek to within
    // LiveMarginSeconds of now then leaves the archive.
    const bool running = m_programme.stop <= m_programme.start || m_programme.stop > t;
    // At now the programme is live television.
    if (running && m_programme.start + target >= t - LiveMarginSeconds) {
        goLive();
        return;
    }
    // Held one second short of the length.
    target = std::clamp<qint64>(target, 0, std::max<qint64>(0, length() - 1));
    m_barUntil = t + BarSeconds;
    // The current stream starts at m_offset, so a target at or after it is a seek of target minus
    // m_offset seconds within that stream.
    if (m_surface->canSeekStream() && target >= m_offset) {
        m_surface->seekStream(double(target - m_offset));
    } else if (m_precision > 0) {
        // Rounded down: the start the address can name at or before the
        // target, in the programme's own time.
        const qint64 at = m_programme.start + target;
        // With precision 60, start 1000 and target 130: at is 1130, which rounds down to 1080, so
        // offset 80 is requested.
        const qint64 offset = std::max<qint64>(0, at - at % m_precision - m_programme.start);
        QString why;
        if (!request(offset, &why)) {
            m_surface->showMessage(why);
            goLive();
            return;
        }
    } else if (m_surface->canSeekStream()) {
        m_surface->seekStream(double(target - m_offset));
    }
    showState();
}

void ArchivePlayer::goLive()
{
    if (!m_active)
        return;
    finish();
    m_surface->playLive();
}

void ArchivePlayer::channelChanged()
{
    // Ends the archive without calling playLive, unlike goLive.
    if (m_active)
        finish();
}

void ArchivePlayer::streamEnded(bool failed)
{
    if (!m_active)
        return;
    if (failed)
        m_surface->showMessage(unavailableText());
    // The end of what the archive had: live television goes on.
    goLive();
}

void ArchivePlayer::finish()
{
    m_active = false;
    m_tick.stop();
    m_address.clear();
    m_surface->clearArchiveState();
    // Emitted on every finish; each caller reaches it only while active.
    emit activeChanged(false);
}

void ArchivePlayer::showState()
{
    if (!m_active)
        return;
    ArchiveSurface::State s;
    s.title = m_title;
    s.start = m_programme.start;
    s.stop = m_programme.stop;
    s.length = length();
    s.position = position();
    // The bar stays shown until BarSeconds after the last seek.
    s.bar = now() < m_barUntil;
    m_surface->showArchiveState(s);
}
