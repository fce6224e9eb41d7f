#include "platform/mpvplayer.h"

#include "platform/logging.h"

#include <QMetaObject>
#include <QtGlobal>
#include <dlfcn.h>
#include <vector>
// Types and constants only; the functions come from api().
#include <mpv/client.h>

namespace {

// The player's own messages, when asked for (VISTREL_MPV_LOG): on at info,
// since only those asked for are ever requested.
Q_LOGGING_CATEGORY(lcPlayerLog, "vistrel.mpv", QtInfoMsg)

// Properties whose changes are reported as signals; declared once here so
// observing and routing cannot drift apart.
enum class Observed : uint64_t { IdleActive = 1, VoConfigured, TrackList };

struct ObservedProperty {
    Observed id;
    const char *name;
    mpv_format format;
};

constexpr ObservedProperty kObserved[] = {
    { Observed::IdleActive, "idle-active", MPV_FORMAT_FLAG },
    { Observed::VoConfigured, "vo-configured", MPV_FORMAT_FLAG },
    // Only that it changed: the list is read when someone wants it.
    { Observed::TrackList, "track-list", MPV_FORMAT_NONE },
};

constexpr int64_t kStatusOverlayId = 1;

std::atomic_int g_handlesCreated { 0 };

bool flagValue(const mpv_event_property *p, bool fallback)
{
    if (p && p->format == MPV_FORMAT_FLAG && p->data)
        return *static_cast<int *>(p->data) != 0;
    return fallback;
}

MpvPlayer::EndReason toEndReason(int reason)
{
    switch (reason) {
    case MPV_END_FILE_REASON_EOF: return MpvPlayer::EndReason::Eof;
    case MPV_END_FILE_REASON_STOP: return MpvPlayer::EndReason::Stop;
    case MPV_END_FILE_REASON_QUIT: return MpvPlayer::EndReason::Quit;
    case MPV_END_FILE_REASON_ERROR: return MpvPlayer::EndReason::Error;
    case MPV_END_FILE_REASON_REDIRECT: return MpvPlayer::EndReason::Redirect;
    default: return MpvPlayer::EndReason::Unknown;
    }
}

// ASS override blocks start with '{' and escapes with '\'; status lines are
// plain text, so neither may reach the renderer as markup.
QByteArray assPlainText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    t.replace(QLatin1Char('{'), QLatin1Char('('));
    t.replace(QLatin1Char('}'), QLatin1Char(')'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\N"));
    return t.toUtf8();
}

template <typename F>
bool resolve(void *library, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

} // namespace

struct MpvPlayer::Api {
    decltype(&::mpv_client_api_version) client_api_version;
    decltype(&::mpv_error_string) error_string;
    decltype(&::mpv_create) create;
    decltype(&::mpv_set_option) set_option;
    decltype(&::mpv_set_option_string) set_option_string;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_observe_property) observe_property;
    decltype(&::mpv_request_log_messages) request_log_messages;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback;
    decltype(&::mpv_command) command;
    decltype(&::mpv_command_node) command_node;
    decltype(&::mpv_command_node_async) command_node_async;
    decltype(&::mpv_free_node_contents) free_node_contents;
    decltype(&::mpv_set_property_string) set_property_string;
    decltype(&::mpv_get_property_string) get_property_string;
    decltype(&::mpv_free) free;
    decltype(&::mpv_wait_event) wait_event;
    decltype(&::mpv_terminate_destroy) terminate_destroy;
};

const MpvPlayer::Api *MpvPlayer::api()
{
    static const Api *const loaded = []() -> const Api * {
        // Never closed: mpv's threads and atexit handlers may outlive any
        // one player.
        void *library = dlopen("libmpv.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!library)
            library = dlopen("libmpv.so", RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            qCWarning(lcPlayer, "libmpv could not be loaded: %s", dlerror());
            return nullptr;
        }
        static Api a;
#define VISTREL_MPV_RESOLVE(f) resolve(library, "mpv_" #f, a.f)
        const bool complete = VISTREL_MPV_RESOLVE(client_api_version) && VISTREL_MPV_RESOLVE(error_string) && VISTREL_MPV_RESOLVE(create) &&
            VISTREL_MPV_RESOLVE(set_option) && VISTREL_MPV_RESOLVE(set_option_string) &&
            VISTREL_MPV_RESOLVE(initialize) && VISTREL_MPV_RESOLVE(observe_property) &&
            VISTREL_MPV_RESOLVE(request_log_messages) && VISTREL_MPV_RESOLVE(set_wakeup_callback) &&
            VISTREL_MPV_RESOLVE(command) && VISTREL_MPV_RESOLVE(command_node) &&
            VISTREL_MPV_RESOLVE(command_node_async) && VISTREL_MPV_RESOLVE(free_node_contents) &&
            VISTREL_MPV_RESOLVE(set_property_string) && VISTREL_MPV_RESOLVE(get_property_string) &&
            VISTREL_MPV_RESOLVE(free) && VISTREL_MPV_RESOLVE(wait_event) && VISTREL_MPV_RESOLVE(terminate_destroy);
#undef VISTREL_MPV_RESOLVE
        if (!complete) {
            qCWarning(lcPlayer, "libmpv lacks a function this program needs");
            return nullptr;
        }
        // The structs and enums compiled in here must mean the same to the
        // library: same major version of the client API.
        if ((a.client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
            qCWarning(lcPlayer, "libmpv has client API %lu.%lu, this program needs %lu.x", a.client_api_version() >> 16,
                     a.client_api_version() & 0xffff, MPV_CLIENT_API_VERSION >> 16);
            return nullptr;
        }
        return &a;
    }();
    return loaded;
}

MpvPlayer::MpvPlayer(QObject *parent)
    : QObject(parent)
    , m_api(api())
{
    if (m_api)
        m_handle = m_api->create();
    if (m_handle)
        ++g_handlesCreated;
}

MpvPlayer::~MpvPlayer()
{
    release();
}

int MpvPlayer::handlesCreated()
{
    return g_handlesCreated.load();
}

bool MpvPlayer::setWindow(qint64 wid)
{
    if (!m_handle || m_running)
        return false;
    int64_t value = wid;
    return m_api->set_option(m_handle, "wid", MPV_FORMAT_INT64, &value) >= 0;
}

bool MpvPlayer::setOption(const QString &name, const QString &value)
{
    if (!m_handle || m_running)
        return false;
    return m_api->set_option_string(m_handle, name.toUtf8().constData(), value.toUtf8().constData()) >= 0;
}

bool MpvPlayer::start()
{
    if (!m_handle || m_running)
        return false;
    if (const int error = m_api->initialize(m_handle); error < 0) {
        qCWarning(lcPlayer) << "player did not start:" << m_api->error_string(error);
        return false;
    }
    m_running = true;
    for (const auto &p : kObserved)
        m_api->observe_property(m_handle, static_cast<uint64_t>(p.id), p.name, p.format);
    // Warnings carry the reasons a stream failed; finer ones only when echoed.
    m_api->request_log_messages(m_handle, m_logEcho.isEmpty() ? "warn" : m_logEcho.constData());
    m_api->set_wakeup_callback(m_handle, &MpvPlayer::wakeup, this);
    return true;
}

qint64 MpvPlayer::load(const QString &address)
{
    return load(address, FileOptions());
}

namespace {

mpv_node stringNode(const QByteArray &s)
{
    mpv_node n {};
    n.format = MPV_FORMAT_STRING;
    n.u.string = const_cast<char *>(s.constData());
    return n;
}

} // namespace

qint64 MpvPlayer::load(const QString &address, const FileOptions &options)
{
    if (!m_running)
        return -1;
    qCDebug(lcPlayer).noquote() << "loading" << logging::maskedAddress(address);
    const QByteArray url = address.toUtf8();

    // loadfile by named arguments: url, flags and a map of per-file options
    // whose values stay whole whatever characters they hold.
    std::vector<const char *> optionKeys;
    std::vector<mpv_node> optionValues;
    // This libmpv takes per-file options as strings only (a list node is
    // refused as an invalid parameter and nothing is loaded): the header
    // lines go as one list. Its parser reads a backslash before a comma as a
    // comma inside an item and leaves other backslashes alone, so a line
    // ending in one gets a space (trimmed by every HTTP server) before the
    // next separator.
    QByteArray headers;
    for (const QByteArray &h : options.headerFields) {
        QByteArray escaped = h;
        escaped.replace(',', "\\,");
        if (escaped.endsWith('\\'))
            escaped += ' ';
        headers += (headers.isEmpty() ? QByteArray() : QByteArray(",")) + escaped;
    }
    if (!options.userAgent.isEmpty()) {
        optionKeys.push_back("user-agent");
        optionValues.push_back(stringNode(options.userAgent));
    }
    if (!options.referrer.isEmpty()) {
        optionKeys.push_back("referrer");
        optionValues.push_back(stringNode(options.referrer));
    }
    if (!headers.isEmpty()) {
        optionKeys.push_back("http-header-fields");
        optionValues.push_back(stringNode(headers));
    }
    mpv_node_list optionList {int(optionValues.size()), optionValues.data(), const_cast<char **>(optionKeys.data())};

    const QByteArray replace("replace");
    const char *keys[] = {"name", "url", "flags", "options"};
    mpv_node values[4] = {stringNode(QByteArrayLiteral("loadfile")), stringNode(url), stringNode(replace), {}};
    values[3].format = MPV_FORMAT_NODE_MAP;
    values[3].u.list = &optionList;
    mpv_node_list commandList {options.isEmpty() ? 3 : 4, values, const_cast<char **>(keys)};
    mpv_node command {};
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &commandList;

    mpv_node result {};
    if (const int error = m_api->command_node(m_handle, &command, &result); error < 0) {
        qCWarning(lcPlayer).noquote() << "could not load" << logging::maskedAddress(address) << "-"
                                      << m_api->error_string(error);
        return -1;
    }
    qint64 id = 0;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = result.u.list;
        for (int i = 0; i < map->num; ++i) {
            if (qstrcmp(map->keys[i], "playlist_entry_id") == 0 && map->values[i].format == MPV_FORMAT_INT64)
                id = map->values[i].u.int64;
        }
    }
    m_api->free_node_contents(&result);
    return id;
}

void MpvPlayer::stop()
{
    if (!m_running)
        return;
    const char *args[] = { "stop", nullptr };
    m_api->command(m_handle, args);
}

bool MpvPlayer::seek(double seconds)
{
    if (!m_running)
        return false;
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    // Exact: an archive's position bar must land where it says.
    const char *args[] = { "seek", target.constData(), "absolute+exact", nullptr };
    return m_api->command(m_handle, args) >= 0;
}

bool MpvPlayer::setProperty(const QString &name, const QString &value)
{
    if (!m_running)
        return false;
    return m_api->set_property_string(m_handle, name.toUtf8().constData(), value.toUtf8().constData()) >= 0;
}

QString MpvPlayer::propertyString(const QString &name) const
{
    if (!m_running)
        return {};
    char *value = m_api->get_property_string(m_handle, name.toUtf8().constData());
    if (!value)
        return {};
    const QString out = QString::fromUtf8(value);
    m_api->free(value);
    return out;
}

bool MpvPlayer::showOsdText(const QString &text, const QString &detail)
{
    // Centred, white on a black outline; sizes are relative to res_y.
    QByteArray events = QByteArray("{\\an5\\fs48\\bord2\\1c&HFFFFFF&\\3c&H000000&}") + assPlainText(text);
    if (!detail.isEmpty())
        events += QByteArray("\\N{\\fs28\\1c&HC0C0C0&}") + assPlainText(detail);
    return setOverlay(kStatusOverlayId, events);
}

bool MpvPlayer::clearOsdText()
{
    return removeOverlay(kStatusOverlayId);
}

QByteArray MpvPlayer::assText(const QString &text)
{
    return assPlainText(text);
}

bool MpvPlayer::setOverlay(int id, const QByteArray &assEvents)
{
    if (!m_running || id <= 0)
        return false;
    // Asynchronous: a status line must not add a round trip to the core in
    // front of every channel switch or first frame. mpv runs a handle's
    // requests in order, so the text cannot overtake the load that follows.
    mpv_node values[5];
    char *keys[5] = { const_cast<char *>("name"), const_cast<char *>("id"), const_cast<char *>("format"),
                      const_cast<char *>("data"), const_cast<char *>("res_y") };
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char *>("osd-overlay");
    values[1].format = MPV_FORMAT_INT64;
    values[1].u.int64 = id;
    values[2].format = MPV_FORMAT_STRING;
    values[2].u.string = const_cast<char *>("ass-events");
    values[3].format = MPV_FORMAT_STRING;
    values[3].u.string = const_cast<char *>(assEvents.constData());
    values[4].format = MPV_FORMAT_INT64;
    values[4].u.int64 = 720;
    mpv_node_list list { 5, values, keys };
    mpv_node command;
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &list;
    return m_api->command_node_async(m_handle, 0, &command) >= 0;
}

bool MpvPlayer::removeOverlay(int id)
{
    if (!m_running || id <= 0)
        return false;
    // mpv insists on data even when removing the overlay.
    mpv_node values[4];
    char *keys[4] = { const_cast<char *>("name"), const_cast<char *>("id"), const_cast<char *>("format"),
                      const_cast<char *>("data") };
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char *>("osd-overlay");
    values[1].format = MPV_FORMAT_INT64;
    values[1].u.int64 = id;
    values[2].format = MPV_FORMAT_STRING;
    values[2].u.string = const_cast<char *>("none");
    values[3].format = MPV_FORMAT_STRING;
    values[3].u.string = const_cast<char *>("");
    mpv_node_list list { 4, values, keys };
    mpv_node command;
    command.format = MPV_FORMAT_NODE_MAP;
    command.u.list = &list;
    return m_api->command_node_async(m_handle, 0, &command) >= 0;
}

void MpvPlayer::release()
{
    if (!m_handle)
        return;
    // The callback runs on mpv's threads: it must be gone before the handle
    // is, or a late wakeup would post into a destroyed player.
    m_api->set_wakeup_callback(m_handle, nullptr, nullptr);
    mpv_handle *h = m_handle;
    m_handle = nullptr;
    m_running = false;
    // Blocks until mpv's video output has closed its child window, so the
    // host window outliving this call means no X errors at exit.
    m_api->terminate_destroy(h);
}

void MpvPlayer::wakeup(void *self)
{
    auto *player = static_cast<MpvPlayer *>(self);
    if (!player->m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents()
{
    m_drainPosted = false;
    // A slot may release the player while we are still draining.
    while (m_handle) {
        mpv_event *event = m_api->wait_event(m_handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto *e = static_cast<const mpv_event_start_file *>(event.data);
        emit fileStarted(e ? e->playlist_entry_id : 0);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        emit fileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackRestarted();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *e = static_cast<const mpv_event_end_file *>(event.data);
        if (e && e->reason == MPV_END_FILE_REASON_ERROR)
            qCWarning(lcPlayer) << "playback of entry" << e->playlist_entry_id
                                << "ended with an error:" << m_api->error_string(e->error);
        if (e)
            emit fileEnded(e->playlist_entry_id, toEndReason(e->reason), e->error, e->playlist_insert_id);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event);
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *m = static_cast<const mpv_event_log_message *>(event.data);
        if (m) {
            const QString text = QString::fromUtf8(m->text).trimmed();
            if (!m_logEcho.isEmpty())
                qCInfo(lcPlayerLog).noquote() << QStringLiteral("[%1] %2").arg(QString::fromUtf8(m->prefix), text);
            emit logMessage(QString::fromUtf8(m->level), QString::fromUtf8(m->prefix), text);
        }
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        emit shutdown();
        break;
    default:
        break;
    }
}

void MpvPlayer::handlePropertyChange(const mpv_event &event)
{
    const auto *p = static_cast<const mpv_event_property *>(event.data);
    switch (static_cast<Observed>(event.reply_userdata)) {
    case Observed::IdleActive:
        emit idleChanged(flagValue(p, true));
        break;
    case Observed::VoConfigured:
        emit videoOutputChanged(flagValue(p, false));
        break;
    case Observed::TrackList:
        emit tracksChanged();
        break;
    }
}
