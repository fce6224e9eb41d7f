#include "application.h"

#include "form1.h"
#include "logocache.h"
#include "logging.h"
#include "playlistlibrary.h"
#include "playlistswindow.h"
#include "singleinstance.h"
#include "startuptrace.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

Application::Application(const AppSettings &settings, SingleInstance *instance)
    : m_settings(settings)
    , m_instance(instance)
    , m_main(std::make_unique<Form1>(settings))
    , m_termination(std::make_unique<TerminationSignals>())
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vistrel");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistrel");
    m_playlists = new PlaylistLibrary(data, this);
    m_logos = new LogoCache(cache, this);
    setupShutdownConnections();
    setupInstanceConnections();
    setupSignalConnections();
    setupPlaylistConnections();
    setupLogoConnections();
}

Application::~Application() = default;

void Application::start()
{
    // The kept copies come first (no network needed); the first load of the
    // channel list takes whatever is parsed by then, and a later parse
    // reloads it.
    m_playlists->loadKept();
    for (const QString &p : std::as_const(m_settings.playlists)) {
        QString why;
        if (!m_playlists->add(p, &why) && !m_playlists->addresses().contains(p))
            std::fprintf(stderr, "vistrel: %s\n", qPrintable(why));
    }
    m_main->Form_Load();
    m_main->show();
    startuptrace::markFirstExpose(m_main->windowHandle());
}

// The unload ends the program itself, whatever windows are still open.
void Application::setupShutdownConnections()
{
    QApplication::setQuitOnLastWindowClosed(false);
    connect(m_main.get(), &Form1::unloaded, this, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        QCoreApplication::exit(0);
    });
}

// A second start asks this one to come to the front.
void Application::setupInstanceConnections()
{
    if (!m_instance)
        return;
    connect(m_instance, &SingleInstance::activationRequested, m_main.get(), [form = m_main.get()] {
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->show();
        form->raise();
        form->activateWindow();
    });
}

// Logout, Ctrl+C or a closed terminal: save as the unload does, without
// asking anyone, then end at once. The display may be gone already, so
// nothing that needs it is torn down.
void Application::setupSignalConnections()
{
    connect(m_termination.get(), &TerminationSignals::received, m_main.get(), [form = m_main.get()] {
        form->terminateQuietly();
        std::fflush(nullptr);
        std::_Exit(0);
    });
}

// The viewer's playlists feed the channel list; the panel's menu edits them.
void Application::setupPlaylistConnections()
{
    Form1 *form = m_main.get();
    connect(m_playlists, &PlaylistLibrary::changed, this, &Application::playlists_changed);
    showPlaylistSources();
    connect(m_playlists, &PlaylistLibrary::progress, form, [form](const QString &text, int percent) {
        form->setStatusText(text.isEmpty() || percent < 0 ? text : QStringLiteral("%1 … %2%").arg(text).arg(percent));
    });
    connect(m_playlists, &PlaylistLibrary::message, form, [form](const QString &line) {
        form->setStatusText(line, true);
    });
    auto add = [this, form](const QString &address) {
        QString why;
        if (!m_playlists->add(address, &why))
            form->setStatusText(why, true);
        showPlaylistSources();
    };
    connect(form, &Form1::addPlaylistRequested, this, add);
    auto remove = [this](const QString &address) {
        m_playlists->remove(address);
        showPlaylistSources();
    };
    connect(form, &Form1::removePlaylistRequested, this, remove);
    connect(form, &Form1::playlistsWindowRequested, this, [this, add, remove] {
        if (!m_playlistsWindow) {
            m_playlistsWindow = new PlaylistsWindow(m_main.get());
            connect(m_playlistsWindow, &PlaylistsWindow::addRequested, this, add);
            connect(m_playlistsWindow, &PlaylistsWindow::removeRequested, this, remove);
            connect(m_playlistsWindow, &PlaylistsWindow::refreshRequested, m_playlists, &PlaylistLibrary::refresh);
            showPlaylistSources();
        }
        m_playlistsWindow->show();
        m_playlistsWindow->raise();
        m_playlistsWindow->activateWindow();
    });
    form->setStreamOptionsLookup([this](const QByteArray &address) {
        MpvPlayer::FileOptions options;
        const PlaylistLibrary::Extras *extras = m_playlists->extrasFor(address);
        if (!extras)
            return options;
        for (const m3u::Header &h : extras->headers) {
            if (h.name == "User-Agent")
                options.userAgent = h.value;
            else if (h.name == "Referer")
                options.referrer = h.value;
            else
                options.headerFields << h.name + ": " + h.value;
        }
        return options;
    });
    connect(form, &Form1::catalogueReplyStored, m_playlists, &PlaylistLibrary::setCatalogueReply);
    // Refreshed once per run, after the first list is on screen.
    connect(form, &Form1::channelListShown, m_playlists, &PlaylistLibrary::refreshAll);
}

void Application::playlists_changed()
{
    std::vector<ChannelList::Source> sources;
    m_logoUsers.clear();
    for (const PlaylistLibrary::ChannelsPtr &c : m_playlists->channels()) {
        // Shares the parsed copy: the rows live as long as the list holds them.
        sources.emplace_back(ChannelList::SourceRows(c, &c->records), ChannelList::AddressIndex(c, &c->firstRow));
    }
    m_main->setChannelSources(std::move(sources));
}

void Application::showPlaylistSources()
{
    QList<QPair<QString, QString>> sources;
    for (const QString &a : m_playlists->addresses())
        sources.append({a, PlaylistLibrary::displayName(a)});
    m_main->setPlaylistSources(sources);
    if (m_playlistsWindow)
        m_playlistsWindow->setSources(m_playlists->addresses());
}

// Logos for the channels on the page and the next one, fetched in the
// background and shown as they arrive.
void Application::setupLogoConnections()
{
    connect(m_main.get(), &Form1::pageShown, this, [this](const QList<QByteArray> &addresses) {
        m_shownAddresses = addresses;
        requestLogos();
    });
    // The catalogue's playlist is read after its rows are on screen.
    connect(m_playlists, &PlaylistLibrary::extrasChanged, this, &Application::requestLogos);
    connect(m_logos, &LogoCache::ready, this, [this](const QString &logoAddress, const QImage &image) {
        for (const QByteArray &channel : m_logoUsers.value(logoAddress))
            m_main->setChannelLogo(channel, image);
    });
}

void Application::requestLogos()
{
    m_logos->clearPending();
    for (const QByteArray &a : std::as_const(m_shownAddresses)) {
        const PlaylistLibrary::Extras *extras = m_playlists->extrasFor(a);
        if (!extras || extras->tvgLogo.isEmpty())
            continue;
        const QString logo = QString::fromUtf8(extras->tvgLogo);
        QList<QByteArray> &channels = m_logoUsers[logo];
        if (!channels.contains(a))
            channels << a;
        m_logos->request(logo);
    }
}
