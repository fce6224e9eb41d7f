#include "video/preparedplayers.h"

#include "platform/logging.h"

#include <QRegularExpression>
#include <algorithm>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// A hidden player reads this far ahead and no further: enough for the
// first seconds after the change, little for a metered connection.
const QString HiddenReadaheadSecs = QStringLiteral("4");
const QString HiddenMaxBytes = QStringLiteral("8MiB");

} // namespace

PreparedPlayers::PreparedPlayers(QWidget *surface, Factory factory)
    : QObject(surface)
    , m_surface(surface)
    , m_factory(std::move(factory))
{
    m_timer = new QTimer(this);
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &PreparedPlayers::timer_timeout);
}

PreparedPlayers::~PreparedPlayers()
{
    releaseAll();
}

void PreparedPlayers::setLimit(int n)
{
    m_limit = std::max(n, 0);
    if (m_limit == 0) {
        releaseAll();
        m_timer->stop();
        return;
    }
    setWanted(m_wanted);
}

// A server is its host and port: two servers on one machine are two.
QString PreparedPlayers::hostOf(const QString &address)
{
    const QUrl url(address);
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return port < 0 ? host : host + QLatin1Char(':') + QString::number(port);
}

int PreparedPlayers::httpStatus(const QString &logText)
{
    // The stream layer's words for a failed request, e.g.
    // "http: HTTP error 429 Too Many Requests".
    static const QRegularExpression re(QStringLiteral("HTTP error ([1-5][0-9][0-9])\\b"));
    const QRegularExpressionMatch m = re.match(logText);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

bool PreparedPlayers::isRefusal(int status)
{
    // Forbidden, too many requests, and the two that some servers send
    // for "this account is already watching".
    return status == 403 || status == 429 || status == 458 || status == 509;
}

void PreparedPlayers::noteLogLine(const QString &text)
{
    // The stream layer logs through the process's first player whichever
    // player asked, and without the address: the failure that follows
    // within a moment is the one it speaks of.
    if (const int status = httpStatus(text)) {
        m_httpStatus = status;
        m_httpStatusAt.start();
    }
}

int PreparedPlayers::recentHttpStatus() const
{
    return m_httpStatusAt.isValid() && m_httpStatusAt.elapsed() < RecentStatusMs ? m_httpStatus : 0;
}

void PreparedPlayers::setHostLimit(const QString &host, int n)
{
    if (n < 0)
        m_hostLimits.remove(host);
    else
        m_hostLimits.insert(host, n);
}

void PreparedPlayers::setWanted(const QList<Stream> &wanted)
{
    m_wanted.clear();
    QHash<QString, int> perHost;
    for (const Stream &s : wanted) {
        if (m_wanted.size() >= m_limit)
            break;
        const QString host = hostOf(s.address);
        const bool listed = std::any_of(m_wanted.cbegin(), m_wanted.cend(), [&](const Stream &w) { return w.address == s.address; });
        if (listed || s.address.isEmpty() || m_refusedHosts.contains(host) || m_refusedAddresses.contains(s.address))
            continue;
        if (perHost.value(host) >= m_hostLimits.value(host, m_limit))
            continue;
        ++perHost[host];
        m_wanted.append(s);
    }
    if (m_limit == 0)
        return;

    // Players already on a wanted stream keep it; the rest are free.
    QList<Stream> missing;
    std::vector<Slot *> free;
    for (const auto &slot : m_slots) {
        if (!m_wanted.contains(slot->stream))
            free.push_back(slot.get());
    }
    for (const Stream &w : std::as_const(m_wanted)) {
        const bool held = std::any_of(m_slots.begin(), m_slots.end(), [&](const auto &slot) { return slot->stream == w; });
        if (!held)
            missing.append(w);
    }
    for (const Stream &w : std::as_const(missing)) {
        Slot *slot = nullptr;
        if (!free.empty()) {
            slot = free.front();
            free.erase(free.begin());
        } else if (int(m_slots.size()) < m_limit) {
            slot = createSlot();
        }
        if (slot)
            aim(slot, w);
    }
    // What is left over is stopped, and beyond the limit let go (the
    // surface's own player is never let go: it is the window's one handle).
    for (Slot *slot : free) {
        if (int(m_slots.size()) > m_limit && slot->window) {
            releaseSlot(slot);
            continue;
        }
        stopSlot(slot);
    }
    if (!m_slots.empty())
        m_timer->start();
}

QWidget *PreparedPlayers::createWindow(QWidget *surface)
{
    auto *window = new QWidget(surface);
    window->setAttribute(Qt::WA_DontCreateNativeAncestors);
    window->setAttribute(Qt::WA_NativeWindow);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::black);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    // Pointer movement goes on up to the surface and the main window (which
    // bring the mode buttons back), as it does from the surface itself.
    window->setMouseTracking(true);
    window->setGeometry(surface->rect());
    window->hide();
    window->winId();
    return window;
}

PreparedPlayers::Slot *PreparedPlayers::createSlot()
{
    QWidget *window = createWindow(m_surface);
    MpvPlayer *player = m_factory(window);
    if (!player) {
        delete window;
        return nullptr;
    }
    auto slot = std::make_unique<Slot>();
    slot->player = player;
    slot->window = window;
    makeHidden(player);
    connectSlot(slot.get());
    m_slots.push_back(std::move(slot));
    return m_slots.back().get();
}

void PreparedPlayers::connectSlot(Slot *slot)
{
    MpvPlayer *player = slot->player;
    slot->check = std::make_unique<PlaylistCheck>();
    connect(slot->check.get(), &PlaylistCheck::tooLarge, this, [this, slot](const QString &address) {
        if (slot->stream.address != address)
            return;
        qCWarning(lcPlayer).noquote() << "not kept ready: its playlist is too large";
        m_refusedAddresses.insert(address);
        stopSlot(slot);
    });
    connect(player, &MpvPlayer::fileStarted, this, [slot](qint64 entryId) {
        if (slot->entryId == 0 && !slot->started)
            slot->entryId = entryId;
        if (entryId == slot->entryId && entryId > 0)
            slot->started = true;
    });
    connect(player, &MpvPlayer::playbackRestarted, this, [slot] {
        if (slot->state != State::Loading || !slot->started)
            return;
        slot->state = State::Ready;
        slot->since.start();
    });
    connect(player, &MpvPlayer::fileEnded, this,
            [this, slot](qint64 entryId, MpvPlayer::EndReason reason, int, qint64 insertedId) {
                if (entryId != slot->entryId || slot->entryId <= 0)
                    return;
                if (reason == MpvPlayer::EndReason::Redirect && insertedId > 0) {
                    slot->entryId = insertedId;
                    slot->started = false;
                    return;
                }
                if (reason == MpvPlayer::EndReason::Stop || reason == MpvPlayer::EndReason::Quit)
                    return;
                // Not used; tried again when it is next due. Refused by
                // the server just now: its host is left alone.
                const bool opening = slot->state == State::Loading;
                slot->state = State::Failed;
                slot->since.start();
                if (opening && isRefusal(recentHttpStatus())) {
                    refuseHost(hostOf(slot->stream.address),
                               QStringLiteral("the server refused another connection (HTTP %1)").arg(recentHttpStatus()));
                }
            });
    connect(player, &MpvPlayer::logMessage, this,
            [this](const QString &, const QString &, const QString &text) { noteLogLine(text); });
}

void PreparedPlayers::aim(Slot *slot, const Stream &stream)
{
    slot->stream = stream;
    slot->started = false;
    slot->state = State::Loading;
    slot->since.start();
    // Paused from the start: the first frame is decoded and shown (into a
    // hidden window), nothing after it.
    slot->player->setProperty(QStringLiteral("pause"), QStringLiteral("yes"));
    slot->entryId = slot->player->load(stream.address, stream.options);
    if (slot->entryId < 0)
        slot->state = State::Failed;
    else
        slot->check->check(stream.address, stream.options);
}

void PreparedPlayers::stopSlot(Slot *slot)
{
    if (slot->state != State::Idle)
        slot->player->stop();
    slot->check->cancel();
    slot->stream = {};
    slot->entryId = -1;
    slot->started = false;
    slot->state = State::Idle;
}

void PreparedPlayers::releaseSlot(Slot *slot)
{
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        if (it->get() != slot)
            continue;
        std::unique_ptr<Slot> owned = std::move(*it);
        m_slots.erase(it);
        disconnect(owned->player, nullptr, this, nullptr);
        // The player goes before the window it draws into (the surface's
        // own player, window null, goes too: the shown one is another).
        owned->player->release();
        delete owned->player;
        delete owned->window.data();
        return;
    }
}

void PreparedPlayers::releaseAll()
{
    while (!m_slots.empty()) {
        Slot *slot = m_slots.back().get();
        releaseSlot(slot);
    }
}

PreparedPlayers::Taken PreparedPlayers::take(const QString &address, const MpvPlayer::FileOptions &options)
{
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        Slot *slot = it->get();
        if (slot->stream != Stream { address, options } || slot->state != State::Ready)
            continue;
        if (slot->since.elapsed() > StaleMs)
            return {};
        Taken taken { slot->player, slot->window.data(), slot->entryId };
        disconnect(slot->player, nullptr, this, nullptr);
        m_slots.erase(it);
        return taken;
    }
    return {};
}

void PreparedPlayers::adopt(MpvPlayer *player, QWidget *window, const Stream &stream, qint64 entryId, bool showing)
{
    if (!player)
        return;
    makeHidden(player);
    player->setProperty(QStringLiteral("pause"), QStringLiteral("yes"));
    auto slot = std::make_unique<Slot>();
    slot->player = player;
    slot->window = window;
    const bool onDisk = m_shownCacheOnDisk == QLatin1String("yes");
    if (showing && !onDisk) {
        // Its picture is live now: ready as it is.
        slot->stream = stream;
        slot->entryId = entryId;
        slot->started = true;
        slot->state = State::Ready;
    } else {
        player->stop();
    }
    slot->since.start();
    if (window)
        window->hide();
    connectSlot(slot.get());
    m_slots.push_back(std::move(slot));
    // A pause buffer's file is let go with it: the channel is loaded again
    // into memory.
    if (showing && onDisk)
        aim(m_slots.back().get(), stream);
    m_timer->start();
}

bool PreparedPlayers::hasOpen(const QString &host) const
{
    for (const auto &slot : m_slots) {
        if (slot->state != State::Idle && hostOf(slot->stream.address) == host)
            return true;
    }
    return false;
}

bool PreparedPlayers::refuseHost(const QString &host, const QString &why)
{
    if (host.isEmpty())
        return false;
    const bool open = hasOpen(host);
    if (!m_refusedHosts.contains(host)) {
        m_refusedHosts.insert(host);
        const QString message = QStringLiteral("Channels of %1 are no longer prepared in advance: %2").arg(host, why);
        qCWarning(lcPlayer).noquote() << message;
        emit hostRefused(host, message);
    }
    for (const auto &slot : m_slots) {
        if (slot->state != State::Idle && hostOf(slot->stream.address) == host)
            stopSlot(slot.get());
    }
    m_wanted.removeIf([&](const Stream &s) { return hostOf(s.address) == host; });
    return open;
}

void PreparedPlayers::makeShown(MpvPlayer *player) const
{
    if (!m_shownReadahead.isEmpty()) {
        player->setProperty(QStringLiteral("demuxer-readahead-secs"), m_shownReadahead);
        player->setProperty(QStringLiteral("demuxer-max-bytes"), m_shownMaxBytes);
        player->setProperty(QStringLiteral("demuxer-max-back-bytes"), m_shownBackBytes);
    }
    player->setProperty(QStringLiteral("ao"), m_shownAo);
    // Its cache stays in memory: mpv moves a playing file's cache to disk
    // when told so. The surface places the next channel's buffer.
}

void PreparedPlayers::makeHidden(MpvPlayer *player)
{
    // Every player starts with the shown one's settings: the first one
    // seen tells what to give back.
    if (m_shownReadahead.isEmpty()) {
        m_shownReadahead = player->propertyString(QStringLiteral("demuxer-readahead-secs"));
        m_shownMaxBytes = player->propertyString(QStringLiteral("demuxer-max-bytes"));
        m_shownBackBytes = player->propertyString(QStringLiteral("demuxer-max-back-bytes"));
        m_shownAo = player->propertyString(QStringLiteral("ao"));
        m_shownCacheOnDisk = player->propertyString(QStringLiteral("cache-on-disk"));
    }
    // Kept ready in memory: a cache file keeps all a player reads, and a
    // few of them filled the disk under the shown one's pause buffer.
    player->setProperty(QStringLiteral("cache-on-disk"), QStringLiteral("no"));
    // What a shown player kept of the past for seeking back is let go.
    player->setProperty(QStringLiteral("demuxer-max-back-bytes"), QStringLiteral("0"));
    // The null output: the track stays chosen and in step with the picture,
    // but no stream of it reaches the sound server until it is shown.
    player->setProperty(QStringLiteral("ao"), QStringLiteral("null"));
    player->setProperty(QStringLiteral("demuxer-readahead-secs"), HiddenReadaheadSecs);
    player->setProperty(QStringLiteral("demuxer-max-bytes"), HiddenMaxBytes);
}

void PreparedPlayers::timer_timeout()
{
    // Stale pictures are loaded again; failed ones are tried again while
    // still wanted.
    for (const auto &slot : m_slots) {
        const bool due = slot->since.isValid() && slot->since.elapsed() > StaleMs;
        if (!due || (slot->state != State::Ready && slot->state != State::Failed))
            continue;
        if (m_wanted.contains(slot->stream))
            aim(slot.get(), slot->stream);
        else
            stopSlot(slot.get());
    }
}

void PreparedPlayers::setGeometry(const QRect &rect)
{
    for (const auto &slot : m_slots) {
        if (slot->window)
            slot->window->setGeometry(rect);
    }
}

QStringList PreparedPlayers::readyAddresses() const
{
    QStringList ready;
    for (const auto &slot : m_slots) {
        if (slot->state == State::Ready)
            ready << slot->stream.address;
    }
    return ready;
}

int PreparedPlayers::playerCount() const
{
    return int(m_slots.size());
}
