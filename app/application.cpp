/*
 * Builds the program's long-lived parts in the constructor (main window, playlist and account
 * libraries, password store, logo cache, favourites, guide) and then connects them through a fixed
 * series of setup methods, each wiring one area. start() must follow construction: it reads kept
 * playlists, accounts, favourites and preferences, then shows the window and begins due
 * recordings. Channel sources from playlists and accounts are merged in playlists_changed(), and
 * extras are looked up in that same order. Guide ids per channel address are cached in m_guideIds
 * and matched by a lazily built matcher, and both are reset whenever the guide changes. The guide
 * window's channel list is matched on a worker through m_guideMatch.
 */
#include "app/application.h"

#include "accounts/accountaddress.h"
#include "accounts/accountdialog.h"
#include "accounts/accountlibrary.h"
#include "accounts/accountsettings.h"
#include "accounts/passwordstore.h"

#include "app/channelmemory.h"
#include "app/picturearchive.h"
#include "app/playercontrols.h"
#include "catalogue/cataloguefile.h"
#include "catchup/archiveplayer.h"
#include "recording/recordings.h"
#include "recording/recordingswindow.h"
#include "video/streamaddress.h"
#include "platform/bidi.h"
#include "guide/channelmatcher.h"
#include "catalogue/favourites.h"
#include "platform/freedmemory.h"
#include "guide/guidelibrary.h"
#include "guide/guidewindow.h"
#include "guide/gridwindow.h"
#include "app/mainwindow.h"
#include "playlists/logocache.h"
#include "system/mprisservice.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/preferenceswindow.h"
#include "video/videosurface.h"
#include "platform/logging.h"
#include "platform/messagebox.h"
#include "playlists/playlistlibrary.h"
#include "playlists/playlistswindow.h"
#include "app/singleinstance.h"
#include "app/startuptrace.h"
#include "app/terminationsignals.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QListWidget>
#include <QLocale>
#include <QPromise>
#include <QSettings>
#include <QTimer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <cstdlib>

Application::Application(const AppSettings &settings, SingleInstance *instance)
    : m_settings(settings)
    , m_instance(instance)
    // The allocator's arenas are limited before the first window or worker
    // allocates anything (see freedmemory).
    , m_main((freedmemory::limitArenas(), std::make_unique<MainWindow>(settings)))
    , m_termination(std::make_unique<TerminationSignals>())
{
    // Playlists, accounts and favourites are kept under the data folder; logos and the pause
    // buffer go under the cache folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vistrel");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistrel");
    // These objects take this as parent, so Qt deletes them with the Application; favourites is
    // held by a unique_ptr instead.
    m_playlists = new PlaylistLibrary(data, this);
    m_accounts = new AccountLibrary(data, this);
    m_passwords = new PasswordStore(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vistrel"), this);
    m_logos = new LogoCache(cache, this);
    m_favourites = std::make_unique<Favourites>(data + QStringLiteral("/favourites"));
    m_guide = new GuideLibrary(this);
    // Order matters: m_recordings is created only in setupRecordingConnections(), yet
    // applyPreferences() and start() use it, so neither may run before this list has finished. The
    // guide sources are also filled in by playlistGuides_changed(), which the playlist and account
    // signals call.
    setupShutdownConnections();
    setupInstanceConnections();
    setupSignalConnections();
    setupPlaylistConnections();
    setupAccountConnections();
    setupLogoConnections();
    setupChannelConnections();
    setupMprisConnections();
    setupPreferenceConnections();
    setupGuideConnections();
    setupArchiveConnections();
    setupPlayerControlConnections();
    setupRecordingConnections();
}

// The recordings end (their rows say so) before the windows go.
Application::~Application()
{
    // Members such as m_main are destroyed before the QObject base deletes its children, so
    // without this delete the recordings would end after the main window is gone. Setting it to
    // null lets the close question see that none is left.
    delete m_recordings;
    m_recordings = nullptr;
}

void Application::start()
{
    // The kept copies come first (no network needed); the first load of the
    // channel list takes whatever is parsed by then, and a later parse
    // reloads it. They are read with the viewer's archive days already.
    {
        // Read in a scope of its own so that the kept playlists below are parsed with the viewer's
        // archive days and not the built-in value.
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        m_playlists->setUndeclaredArchiveDays(UserPreferences::load({}, settings).undeclaredArchiveDays);
    }
    m_playlists->loadKept();
    // Playlists from the command line; one that add() refuses only because it is already kept is
    // passed over silently.
    for (const QString &p : std::as_const(m_settings.playlists)) {
        QString why;
        if (!m_playlists->add(p, &why) && !m_playlists->addresses().contains(p))
            std::fprintf(stderr, "vistrel: %s\n", qPrintable(why));
    }
    // Password reads answer later from the event loop, so account channels arrive after this call
    // returns.
    loadAccounts();
    QString favouritesError;
    if (!m_favourites->load(&favouritesError)) {
        qCWarning(lcCatalogue) << "favourites not read:" << favouritesError;
        m_main->setStatusText(tr("Favourites not read (%1); the file is left as it is.").arg(favouritesError),
                              true);
    }
    m_main->setFavourites(m_favourites->marks());
    // Favourites and the last-channel memory are set before load(), so the first list can show
    // marks and resume at the remembered channel.
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    // Resuming is on unless the viewer's settings turn it off.
    if (settings.value(QStringLiteral("player/resumeLastChannel"), true).toBool())
        m_main->setResumeAddress(m_lastChannel.address());
    m_main->load();
    // The player settings file is read now: what it says is the default the
    // viewer's own choices are kept against.
    const MovieSettings &file = m_main->videoSurface()->movieSettings();
    // These values become the defaults that UserPreferences::load compares the viewer's saved
    // choices against.
    m_preferenceDefaults.hardwareDecoding = file.value(QStringLiteral("hwdec"));
    m_preferenceDefaults.networkTimeout = file.value(QStringLiteral("network-timeout")).toInt();
    m_preferenceDefaults.audioLanguages = file.value(QStringLiteral("alang"));
    m_preferenceDefaults.subtitleLanguages = file.value(QStringLiteral("slang"));
    QStringList ignored;
    // Keys that load() cannot use are gathered in ignored and reported together with the command
    // line's notices.
    applyPreferences(UserPreferences::load(m_preferenceDefaults, settings, &ignored));
    QStringList notices = m_settings.notices;
    if (!ignored.isEmpty())
        notices << tr("Settings that cannot be used were left out: %1").arg(ignored.join(QStringLiteral(", ")));
    m_main->show();
    // Said once; the status line shows the first, the log all.
    for (const QString &line : std::as_const(notices))
        qCWarning(lcApp).noquote() << line;
    if (!notices.isEmpty())
        m_main->setStatusText(notices.join(QStringLiteral("; ")), true);
    startuptrace::markFirstExpose(m_main->windowHandle());
    // What came due while the program was closed starts now, late.
    m_recordings->begin();
}

// The viewer's choices over the player settings file's.
void Application::applyPreferences(const UserPreferences &p)
{
    // Kept so that windows opened later (playlists, recordings, preferences) start from these
    // values.
    m_preferences = p;
    // No language chosen anywhere: the desktop's, as viewers expect.
    const QString audio = p.audioLanguages.isEmpty() ? UserPreferences::systemLanguages() : p.audioLanguages;
    // Each key overrides the player settings file value of the same name; the timeout is passed as
    // its number written as text.
    m_main->videoSurface()->applyUserSettings({{QStringLiteral("hwdec"), p.hardwareDecoding},
                                               {QStringLiteral("network-timeout"), QString::number(p.networkTimeout)},
                                               {QStringLiteral("alang"), audio},
                                               {QStringLiteral("slang"), p.subtitleLanguages}});
    m_main->setPreparedChannels(p.preparedChannels);
    // The pause buffer lives in a timeshift folder under the cache location.
    m_main->videoSurface()->setBackBuffer(p.backBufferMinutes, QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                                                   + QStringLiteral("/vistrel/timeshift"));
    m_main->setPlaylistFolder(p.playlistFolder);
    // These folders go to the live recordings object as well as to any window already open.
    m_recordings->setFolder(p.recordingFolderOrDefault());
    // Padding is set in minutes and passed on in seconds: 2 minutes before and 5 after become 120
    // and 300.
    m_recordings->setPadding(p.padBeforeMinutes * 60, p.padAfterMinutes * 60);
    m_playlists->setUndeclaredArchiveDays(p.undeclaredArchiveDays);
    if (m_recordingsWindow)
        m_recordingsWindow->setFolder(p.recordingFolderOrDefault());
    if (m_playlistsWindow)
        m_playlistsWindow->setPlaylistFolder(p.playlistFolder);
}

// Preferences (Ctrl+,): keys are the command table's own and are kept as
// soon as they change; the rest on OK or Apply.
void Application::setupPreferenceConnections()
{
    // The key table is read from settings before any window can open, so the preferences window
    // shows the saved keys.
    CommandTable *table = m_main->commands();
    {
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        table->load(settings);
    }
    // Every key change writes the whole table again.
    connect(table, &CommandTable::keysChanged, this, [table] {
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        table->save(settings);
    });
    connect(m_main.get(), &MainWindow::preferencesRequested, this, [this, table] {
        // Created only once; WA_DeleteOnClose frees it when the viewer closes it.
        if (!m_preferencesWindow) {
            m_preferencesWindow = new PreferencesWindow(table, m_preferences, m_main.get());
            m_preferencesWindow->setAttribute(Qt::WA_DeleteOnClose);
            // Saved against the defaults read in start() first, then applied to the running player
            // and windows.
            connect(m_preferencesWindow, &PreferencesWindow::applied, this, [this](const UserPreferences &p) {
                QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
                p.save(m_preferenceDefaults, settings);
                applyPreferences(p);
            });
        }
        m_preferencesWindow->show();
        m_preferencesWindow->raise();
        m_preferencesWindow->activateWindow();
    });
}

// The unload ends the program itself, whatever windows are still open.
void Application::setupShutdownConnections()
{
    // Closing the main window or any other window does not end the program; only the unloaded
    // signal below does.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(m_main.get(), &MainWindow::unloaded, this, [] {
        // Every top-level window is hidden first so none stays on screen while the event loop
        // stops.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        QCoreApplication::exit(0);
    });
}

// A second start hands over its playlists and guides and asks this one to
// come to the front.
void Application::setupInstanceConnections()
{
    // Without an instance object there is no second start to listen for.
    if (!m_instance)
        return;
    connect(m_instance, &SingleInstance::activationRequested, this, [this](const QStringList &arguments) {
        if (!arguments.isEmpty()) {
            // The program name is put in front because parse() takes an argument list in the same
            // shape as the one given at start.
            const AppSettings given = AppSettings::parse(QStringList{QStringLiteral("vistrel")} + arguments);
            for (const QString &p : given.playlists)
                addPlaylist(p);
            for (const QString &g : given.guides)
                addGuide(g);
            for (const QString &url : given.accounts) {
                QString why;
                if (!addAccountUrl(url, &why))
                    showLine(why);
            }
        }
        MainWindow *form = m_main.get();
        // Only the minimized bit is cleared, so a maximized or full-screen state is kept.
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
    // The main window is the context, so the handler runs on its thread from the event loop.
    connect(m_termination.get(), &TerminationSignals::received, m_main.get(), [form = m_main.get()] {
        form->terminateQuietly();
        std::fflush(nullptr);
        // std::_Exit runs no destructors and flushes no streams, so the fflush above is what
        // writes out any buffered output.
        std::_Exit(0);
    });
}

// The viewer's playlists feed the channel list; the panel's menu edits them.
void Application::setupPlaylistConnections()
{
    MainWindow *form = m_main.get();
    connect(m_playlists, &PlaylistLibrary::changed, this, &Application::playlists_changed);
    connect(m_playlists, &PlaylistLibrary::extrasChanged, this, &Application::playlistGuides_changed);
    showPlaylistSources();
    connect(m_playlists, &PlaylistLibrary::progress, this, &Application::showProgress);
    connect(m_playlists, &PlaylistLibrary::message, this, &Application::showLine);
    connect(form, &MainWindow::addPlaylistRequested, this, &Application::addPlaylist);
    // Shared by the main window's menu and the playlists window, so both refresh the source list
    // after a removal.
    auto remove = [this](const QString &address) {
        m_playlists->remove(address);
        showPlaylistSources();
    };
    connect(form, &MainWindow::removePlaylistRequested, this, remove);
    // The window is created on first use and kept; it gets its sources and account rows at
    // creation and through later updates.
    connect(form, &MainWindow::playlistsWindowRequested, this, [this, remove] {
        if (!m_playlistsWindow) {
            m_playlistsWindow = new PlaylistsWindow(m_main.get());
            m_playlistsWindow->setPlaylistFolder(m_preferences.playlistFolder);
            connect(m_playlistsWindow, &PlaylistsWindow::addRequested, this, &Application::addPlaylist);
            connect(m_playlistsWindow, &PlaylistsWindow::removeRequested, this, remove);
            connect(m_playlistsWindow, &PlaylistsWindow::refreshRequested, m_playlists, &PlaylistLibrary::refresh);
            connect(m_playlistsWindow, &PlaylistsWindow::addAccountRequested, this, &Application::openAccountDialog);
            connect(m_playlistsWindow, &PlaylistsWindow::removeAccountRequested, this, &Application::removeAccount);
            connect(m_playlistsWindow, &PlaylistsWindow::refreshAccountRequested, m_accounts, &AccountLibrary::refresh);
            connect(m_playlistsWindow, &PlaylistsWindow::editAccountRequested, this, &Application::editAccount);
            showPlaylistSources();
            showAccounts();
        }
        m_playlistsWindow->show();
        m_playlistsWindow->raise();
        m_playlistsWindow->activateWindow();
    });
    // Splits a channel's request headers for the player: User-Agent and Referer become their own
    // options, and every other header is passed as a "Name: value" line.
    form->setStreamOptionsLookup([this](const QByteArray &address) {
        MpvPlayer::FileOptions options;
        for (const auto &[name, value] : requestHeadersFor(address)) {
            if (name == "User-Agent")
                options.userAgent = value;
            else if (name == "Referer")
                options.referrer = value;
            else
                options.headerFields << name + ": " + value;
        }
        return options;
    });
    // The catalogue reply the main window keeps is handed to the playlist library.
    connect(form, &MainWindow::catalogueReplyStored, m_playlists, &PlaylistLibrary::setCatalogueReply);
    // Refreshed once per run, after the first list is on screen.
    connect(form, &MainWindow::channelListShown, m_playlists, &PlaylistLibrary::refreshAll);
}

// A playlist the viewer adds is announced with its size once read, and the
// page turns to its first channel.
void Application::addPlaylist(const QString &address)
{
    QString why;
    if (!m_playlists->add(address, &why)) {
        m_main->setStatusText(why, true);
        return;
    }
    // The new address is taken as the last one in the list; playlists_changed() announces it once
    // its channels arrive.
    m_announce = m_playlists->addresses().constLast();
    showPlaylistSources();
}

void Application::addGuide(const QString &address)
{
    QString why;
    if (!m_guide->add(address, &why))
        m_main->setStatusText(why, true);
    // The guide source list is shown again whether or not the add succeeded.
    m_main->setGuideSources(m_guide->ownSources());
}

void Application::playlists_changed()
{
    // Rebuilds the whole source list from both libraries on every change of either one.
    std::vector<ChannelList::Source> sources;
    // Logo users refer to rows of the old list; requestLogos() fills the map again for the page
    // that is shown.
    m_logoUsers.clear();
    // A source just added is announced with its size once its channels
    // arrive, and the page turns to its first one.
    auto addSources = [&](const std::vector<PlaylistLibrary::ChannelsPtr> &list, QString &announce,
                          const QString &one, const QString &many) {
        // The address matching announce is announced once, then announce is cleared so later
        // reloads stay quiet; a set with no records yet leaves it waiting. For 1234 records the
        // count is written in the locale's style, for example "1,234".
        for (const PlaylistLibrary::ChannelsPtr &c : list) {
            // Shares the parsed copy: the rows live as long as the list holds them.
            sources.emplace_back(ChannelList::SourceRows(c, &c->records), ChannelList::AddressIndex(c, &c->firstRow));
            if (c->address != announce || c->records.empty())
                continue;
            announce.clear();
            const qsizetype n = qsizetype(c->records.size());
            m_main->setStatusText(n == 1 ? one : many.arg(QLocale().toString(n)), true);
            m_main->revealWhenListed(c->records.front().address);
        }
    };
    addSources(m_playlists->channels(), m_announce, tr("Playlist added: 1 channel"), tr("Playlist added: %1 channels"));
    // Accounts after playlists: a channel both list keeps the playlist's row.
    addSources(m_accounts->channels(), m_announceAccount, tr("Account added: 1 channel"), tr("Account added: %1 channels"));
    // Moved, because the vector can be large and is not used again here.
    m_main->setChannelSources(std::move(sources));
    // The guide list depends on the same sources, so it is rebuilt with them.
    playlistGuides_changed();
}

// Every playlist's header names its guides, whatever brought the playlist
// (the viewer or the catalogue server).
void Application::playlistGuides_changed()
{
    QStringList guides;
    // A header's tvg-shift text is turned into a number of hours for that guide; an empty shift
    // leaves the guide as it is.
    for (const PlaylistLibrary::GuideSource &g : m_playlists->guideSources()) {
        guides << g.address;
        if (!g.tvgShift.isEmpty())
            m_guide->setShift(g.address, {g.tvgShift.toDouble(), {}});
    }
    // Each account's guide, asked for with the account's agent.
    for (const AccountLibrary::GuideSource &g : m_accounts->guideSources()) {
        guides << g.address;
        m_guide->setUserAgent(g.address, g.userAgent.toUtf8());
    }
    // Playlist guides and account guides are handed over together in one list.
    m_guide->setPlaylistGuides(guides);
}

// Provider accounts: channels beside the playlists, their status in the
// playlists window, their connection limits in the prepared channels.
void Application::setupAccountConnections()
{
    MainWindow *form = m_main.get();
    // An account change rebuilds the merged channel list in the same way as a playlist change.
    connect(m_accounts, &AccountLibrary::changed, this, &Application::playlists_changed);
    connect(m_accounts, &AccountLibrary::statusChanged, this, &Application::showAccounts);
    connect(m_accounts, &AccountLibrary::progress, this, &Application::showProgress);
    connect(m_accounts, &AccountLibrary::message, this, &Application::showLine);
    connect(m_accounts, &AccountLibrary::replaced, this, &Application::account_replaced);
    connect(form, &MainWindow::addAccountRequested, this, &Application::openAccountDialog);
    // Refreshed once per run, after the first list is on screen.
    connect(form, &MainWindow::channelListShown, this, [this] {
        // The flag also tells loadAccounts() whether an account whose password arrives late must
        // be refreshed by itself.
        if (m_accountsRefreshed)
            return;
        m_accountsRefreshed = true;
        m_accounts->refreshAll();
    });
}

void Application::loadAccounts()
{
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    for (const Account &kept : accountsettings::load(settings)) {
        // Each account is added only once its password has been read; kept is captured by value
        // because the answer comes later.
        m_passwords->read(AccountLibrary::idOf(kept), [this, kept](const QString &password) {
            Account a = kept;
            a.password = password;
            if (password.isEmpty())
                showLine(tr("No password is kept for %1: add the account again.").arg(a.user));
            m_accounts->add(a);
            // When the one-time refreshAll has already run, an account that arrives late would
            // otherwise never be refreshed in this run.
            if (m_accountsRefreshed)
                m_accounts->refresh(AccountLibrary::idOf(a));
        });
    }
    // Accounts from the command line are added after the kept ones, so a duplicate is seen as a
    // known account.
    for (const QString &url : std::as_const(m_settings.accounts)) {
        QString why;
        if (!addAccountUrl(url, &why))
            std::fprintf(stderr, "vistrel: %s\n", qPrintable(why));
    }
}

// An account given as one address (--account, here or from a second start).
bool Application::addAccountUrl(const QString &url, QString *why)
{
    Account a;
    if (!accountaddress::parseAccountUrl(url, &a, why))
        return false;
    const QString id = AccountLibrary::idOf(a);
    // A new account takes the full path: password kept, settings saved and the account refreshed.
    if (!m_accounts->contains(id)) {
        addAccount(a);
        return true;
    }
    // Typed on a command line: no question, but only a login that works
    // replaces the details the viewer has.
    for (const Account &known : m_accounts->accounts()) {
        // Nothing is done when the password and user agent are the same as the ones known.
        if (AccountLibrary::idOf(known) == id && (known.password != a.password || known.userAgent != a.userAgent))
            m_accounts->replaceAfterLogin(id, a);
    }
    return true;
}

void Application::keepAccountPassword(const Account &account)
{
    // The write may finish later; only a failure is reported, and the password stays in memory for
    // this run.
    m_passwords->write(AccountLibrary::idOf(account), account.password, [this](bool kept) {
        if (!kept)
            showLine(tr("The account's password could not be kept; it is used for this run only."));
    });
    // Logged at once, independent of the write result, whenever the file store is in use.
    if (!m_passwords->usesKeychain()) {
        qCInfo(lcApp).noquote() << "no secret store on the session bus: the account password is kept in"
                                << m_passwords->fallbackPath() << "(readable by this user only)";
    }
}

void Application::addAccount(const Account &account)
{
    const QString id = AccountLibrary::idOf(account);
    if (m_accounts->contains(id)) {
        // The question opens over the account dialog's parent when a dialog exists, else over the
        // main window.
        MessageBox::ask(m_accountDialog ? m_accountDialog->parentWidget() : m_main.get(),
                        tr("You already have the account %1. Replace its password and user agent?")
                            .arg(AccountLibrary::accountName(account)),
                        tr("Replace"), [this, id, account](bool yes) {
                            if (yes)
                                m_accounts->replaceAfterLogin(id, account);
                        });
        return;
    }
    // The password goes to its store, and only the account list goes to the settings; the refresh
    // then brings the channels, which playlists_changed() announces.
    keepAccountPassword(account);
    m_announceAccount = account.server;
    m_accounts->add(account);
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    accountsettings::save(settings, m_accounts->accounts());
    m_accounts->refresh(id);
}

void Application::account_replaced(const QString &oldId, const Account &account)
{
    const QString id = AccountLibrary::idOf(account);
    // A changed user or server gives a new id, so the password kept under the old id is removed
    // before the new one is written.
    if (id != oldId)
        m_passwords->remove(oldId);
    keepAccountPassword(account);
    // The saved list is rewritten from the library, which already holds the replacement.
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    accountsettings::save(settings, m_accounts->accounts());
    showLine(tr("Account %1 changed").arg(AccountLibrary::accountName(account)));
}

void Application::editAccount(const QString &id)
{
    // An id that matches no known account opens nothing.
    for (const Account &known : m_accounts->accounts()) {
        if (AccountLibrary::idOf(known) != id)
            continue;
        // The edit dialog opens over the playlists window when one exists; a new dialog is made
        // for each edit and deleted when closed.
        auto *dialog = new AccountDialog(m_playlistsWindow ? static_cast<QWidget *>(m_playlistsWindow) : m_main.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QStringLiteral("editAccountDialog"));
        dialog->setAccount(known);
        // The entered details go through the same login check as a command-line change, and they
        // keep the id the account had.
        connect(dialog, &AccountDialog::accountEntered, this,
                [this, id](const Account &account) { m_accounts->replaceAfterLogin(id, account); });
        dialog->show();
        return;
    }
}

void Application::removeAccount(const QString &id)
{
    // The password, the library entry and the saved list are removed in turn, so no stored
    // password is left for a removed account.
    m_passwords->remove(id);
    m_accounts->remove(id);
    QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
    accountsettings::save(settings, m_accounts->accounts());
}

void Application::openAccountDialog()
{
    if (!m_accountDialog) {
        // The parent is chosen once, when the dialog is created: the playlists window if it is
        // showing, else the main window.
        QWidget *parent = m_playlistsWindow && m_playlistsWindow->isVisible() ? static_cast<QWidget *>(m_playlistsWindow)
                                                                              : m_main.get();
        m_accountDialog = new AccountDialog(parent);
        m_accountDialog->setAttribute(Qt::WA_DeleteOnClose);
        // Entries from this dialog go through addAccount(), which asks before replacing a known
        // account.
        connect(m_accountDialog, &AccountDialog::accountEntered, this, &Application::addAccount);
    }
    m_accountDialog->show();
    m_accountDialog->raise();
    m_accountDialog->activateWindow();
}

void Application::showAccounts()
{
    QList<PlaylistsWindow::AccountRow> rows;
    for (const AccountLibrary::Status &s : m_accounts->statuses()) {
        // Each row holds the account id, "user@" with the server masked for display, and the
        // library's status line.
        rows.append({AccountLibrary::idOf(s.account),
                     s.account.user + QLatin1Char('@') + logging::maskedAddress(s.account.server),
                     AccountLibrary::statusLine(s)});
        // The shown stream is one connection; prepared ones take the rest.
        m_main->videoSurface()->setHostLimit(s.account.server,
                                             s.info.maxConnections > 0 ? s.info.maxConnections - 1 : -1);
    }
    if (m_playlistsWindow)
        m_playlistsWindow->setAccounts(rows);
    // Account statuses can change which account guides apply, so the guide list is rebuilt as
    // well.
    playlistGuides_changed();
}

const PlaylistLibrary::Extras *Application::extrasFor(const QByteArray &address) const
{
    // Playlists are asked first, so an address that both lists know gets the playlist's extras.
    if (const PlaylistLibrary::Extras *x = m_playlists->extrasFor(address))
        return x;
    return m_accounts->extrasFor(address);
}

// Long work in the status line over the panel: its text and how far it is.
void Application::showProgress(const QString &text, int percent)
{
    // For example "Reading" at 40 becomes "Reading … 40%"; an empty text or a negative percent is
    // shown as given.
    m_main->setStatusText(text.isEmpty() || percent < 0 ? text : QStringLiteral("%1 … %2%").arg(text).arg(percent));
}

// One line for the viewer, gone after a while.
void Application::showLine(const QString &line)
{
    m_main->setStatusText(line, true);
}

void Application::showPlaylistSources()
{
    QList<QPair<QString, QString>> sources;
    // The main window gets each address paired with its display name; the playlists window gets
    // the bare addresses.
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
    // The addresses of the page now shown replace the previous ones before logos are asked for.
    connect(m_main.get(), &MainWindow::pageShown, this, [this](const QList<QByteArray> &addresses) {
        m_shownAddresses = addresses;
        requestLogos();
    });
    // The catalogue's playlist is read after its rows are on screen.
    connect(m_playlists, &PlaylistLibrary::extrasChanged, this, &Application::requestLogos);
    // One logo file can serve several channels; each channel that asked for it receives the image.
    connect(m_logos, &LogoCache::ready, this, [this](const QString &logoAddress, const QImage &image) {
        for (const QByteArray &channel : m_logoUsers.value(logoAddress))
            m_main->setChannelLogo(channel, image);
    });
}

void Application::requestLogos()
{
    // Requests still pending for pages no longer shown are dropped before the new page's logos are
    // asked for.
    m_logos->clearPending();
    for (const QByteArray &a : std::as_const(m_shownAddresses)) {
        const PlaylistLibrary::Extras *extras = extrasFor(a);
        if (!extras || extras->tvgLogo.isEmpty())
            continue;
        const QString logo = QString::fromUtf8(extras->tvgLogo);
        // The logo address maps to every channel using it, so a single download reaches all of
        // them.
        QList<QByteArray> &channels = m_logoUsers[logo];
        if (!channels.contains(a))
            channels << a;
        m_logos->request(logo);
    }
}

// Favourite marks and the last channel, kept across runs.
void Application::setupChannelConnections()
{
    MainWindow *form = m_main.get();
    connect(form, &MainWindow::favouriteChangeRequested, this, [this, form](const QByteArray &address, bool favourite) {
        QString error;
        // When the favourite cannot be saved, the marks on screen are left unchanged.
        if (!m_favourites->set(address, favourite, &error)) {
            form->setStatusText(tr("Favourite not saved: ") + error, true);
            return;
        }
        // The marks shown are read back from the store after each successful change.
        form->setFavourites(m_favourites->marks());
    });
    connect(form, &MainWindow::channelStarted, this, [this](const QByteArray &address) {
        // Every channel started is remembered, so start() can resume it in the next run.
        m_lastChannel.remember(address);
    });
}

// Desktop media keys and the desktop's player controls. Without a session
// bus there are none, silently.
void Application::setupMprisConnections()
{
    // The service is created in any case; when start() fails no connections are made and the
    // desktop shows no controls.
    m_mpris = new MprisService(this);
    if (!m_mpris->start())
        return;
    MainWindow *form = m_main.get();
    VideoSurface *video = form->videoSurface();
    using Status = MprisService::Status;
    // The logo is passed as a local file path from the logo cache, or empty when the channel names
    // no logo.
    connect(form, &MainWindow::channelStarted, m_mpris, [this, form, video](const QByteArray &address, const QString &title) {
        const PlaylistLibrary::Extras *extras = extrasFor(address);
        const QString logo =
            extras && !extras->tvgLogo.isEmpty() ? m_logos->filePath(QString::fromUtf8(extras->tvgLogo)) : QString();
        m_mpris->setTrack({address, title, logo});
        m_mpris->setCanGoNext(form->canZap());
        m_mpris->setCanGoPrevious(form->canZap());
        m_mpris->setVolume(video->volume());
        m_mpris->setPlaybackStatus(Status::Playing);
    });
    connect(video, &VideoSurface::playbackEnded, m_mpris, [this] { m_mpris->setPlaybackStatus(Status::Stopped); });
    // Next and Previous need a list of two or more.
    connect(form->channelModel(), &QAbstractItemModel::modelReset, m_mpris, [this, form] {
        m_mpris->setCanGoNext(form->canZap());
        m_mpris->setCanGoPrevious(form->canZap());
    });
    // The desktop's buttons run the same commands as the keys and menus.
    const CommandTable *commandTable = form->commands();
    // Triggers the command table's action with that id, so the desktop buttons run exactly what
    // the keys and menus run.
    const auto run = [commandTable](const char *id) { commandTable->action(QLatin1String(id))->trigger(); };
    connect(m_mpris, &MprisService::nextRequested, form, [run] { run(commands::NextChannel); });
    connect(m_mpris, &MprisService::previousRequested, form, [run] { run(commands::PreviousChannel); });
    // Pause is applied directly to the video and the reported status is changed to match.
    connect(m_mpris, &MprisService::pauseRequested, form, [this, video] {
        video->setPaused(true);
        m_mpris->setPlaybackStatus(Status::Paused);
    });
    connect(m_mpris, &MprisService::playRequested, form, [this, video, run] {
        if (video->isPaused()) {
            video->setPaused(false);
            m_mpris->setPlaybackStatus(Status::Playing);
        } else {
            // After Stop: the current channel again, also one not in the
            // list shown (its row number would name another channel).
            run(commands::PlayAgain);
        }
    });
    connect(m_mpris, &MprisService::stopRequested, form, [this, run] {
        run(commands::Stop);
        m_mpris->setPlaybackStatus(Status::Stopped);
    });
    connect(m_mpris, &MprisService::volumeRequested, form, [this, video](double v) {
        video->setVolume(v);
        m_mpris->setVolume(video->volume());
    });
    // FullScreen toggles, so it is run only when the asked state differs from the current one; the
    // desktop is then told the actual state.
    connect(m_mpris, &MprisService::fullscreenRequested, form, [this, form, run](bool on) {
        if (on != form->fullScreenOn())
            run(commands::FullScreen);
        m_mpris->setFullscreen(form->fullScreenOn());
    });
    // Changes made through keys or menus are passed to the desktop too.
    connect(form, &MainWindow::fullScreenChanged, m_mpris, &MprisService::setFullscreen);
    connect(form, &MainWindow::pausedChanged, m_mpris,
            [this](bool paused) { m_mpris->setPlaybackStatus(paused ? Status::Paused : Status::Playing); });
    connect(m_mpris, &MprisService::raiseRequested, form, [form] {
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->show();
        form->raise();
        form->activateWindow();
    });
    // The close runs the unload, which saves.
    connect(m_mpris, &MprisService::quitRequested, form, [run] { run(commands::Quit); });
}

// The programme guide: its sources, what the buttons' tips and the banner
// say, and its refresh once the list is on screen.
void Application::setupGuideConnections()
{
    MainWindow *form = m_main.get();
    // Guides from the command line; one refused only because it is already known is passed over
    // silently.
    for (const QString &g : std::as_const(m_settings.guides)) {
        QString why;
        if (!m_guide->add(g, &why) && !m_guide->ownSources().contains(g))
            std::fprintf(stderr, "vistrel: %s\n", qPrintable(why));
    }
    form->setGuideSources(m_guide->ownSources());
    connect(m_guide, &GuideLibrary::progress, this, &Application::showProgress);
    connect(m_guide, &GuideLibrary::message, this, &Application::showLine);
    // A new guide invalidates both the matcher and the cached ids; they are rebuilt on the next
    // lookup.
    connect(m_guide, &GuideLibrary::changed, this, [this, form] {
        m_matcher.reset();
        m_guideIds.clear();
        form->refreshGuideTips();
        // A match of the old guide is of no use; an open window gets the new one.
        m_guideMatch.cancel();
        if (m_guideWindow && m_guideWindow->isVisible())
            matchGuideChannels();
    });
    // A finished worker match is handed to the guide window through guideMatch_finished().
    connect(&m_guideMatch, &QFutureWatcherBase::finished, this, &Application::guideMatch_finished);
    // An open guide window lists the channels of the list shown: it follows
    // a country, favourites or search once the list settles.
    auto *relist = new QTimer(this);
    // Each model reset restarts the 300 ms timer, so a burst of resets gives a single match once
    // the list is quiet.
    relist->setSingleShot(true);
    relist->setInterval(300);
    connect(form->channelModel(), &QAbstractItemModel::modelReset, relist, qOverload<>(&QTimer::start));
    connect(relist, &QTimer::timeout, this, [this] {
        if (m_guideWindow && m_guideWindow->isVisible())
            matchGuideChannels();
    });
    connect(form, &MainWindow::channelListShown, m_guide, &GuideLibrary::refreshAll);
    connect(form, &MainWindow::addGuideRequested, this, &Application::addGuide);
    connect(form, &MainWindow::removeGuideRequested, this, [this, form](const QString &address) {
        m_guide->remove(address);
        form->setGuideSources(m_guide->ownSources());
    });
    connect(form, &MainWindow::infoRequested, form, &MainWindow::showInfo);
    connect(form, &MainWindow::guideRequested, this, &Application::showGuideWindow);
    connect(form, &MainWindow::gridRequested, this, &Application::showGridWindow);
    // The main window asks for the now and next lines through guideLines().
    form->setGuideLines([this](const QByteArray &address, const QString &title, bool banner) {
        return guideLines(address, title, banner);
    });
    // Only ids already in the cache are passed on; no matching is done here, so unmatched or
    // not-yet-matched rows add nothing.
    connect(form, &MainWindow::pageShown, this, [this](const QList<QByteArray> &addresses) {
        QStringList ids;
        for (const QByteArray &a : addresses) {
            const QString id = m_guideIds.value(a);
            if (!id.isEmpty())
                ids << id;
        }
        m_guide->setShownChannels(ids);
    });
}

// Catch-up: programmes of channels with an archive, from the guide windows
// or the picture's menu; the keys move inside them and return to live.
void Application::setupArchiveConnections()
{
    MainWindow *form = m_main.get();
    // The picture archive is built on the main window and serves as the archive player's view.
    m_pictureArchive = std::make_unique<PictureArchive>(form);
    m_archive = new ArchivePlayer(m_pictureArchive.get(), this);
    // The archive flag shown depends on whether the current channel has archive days at all.
    connect(m_archive, &ArchivePlayer::activeChanged, form, [this, form](bool active) {
        form->setArchiveState(archiveDaysOf(form->currentAddress()) > 0, active);
    });
    connect(form, &MainWindow::channelStarted, this, [this, form](const QByteArray &address) {
        m_archive->channelChanged();
        form->setArchiveState(archiveDaysOf(address) > 0, false);
    });
    // Only the end of the stream the archive itself is showing counts as the archive's stream
    // ending.
    connect(form->videoSurface(), &VideoSurface::playbackEnded, this, [this](const QString &address, bool failed) {
        if (m_archive->isActive() && address == m_pictureArchive->shownAddress())
            m_archive->streamEnded(failed);
    });
    // The same keys move through the archive's programme or, on live
    // television, through what the pause buffer kept.
    VideoSurface *video = form->videoSurface();
    connect(form, &MainWindow::liveRequested, this, [this, video] {
        if (m_archive->isActive())
            m_archive->goLive();
        else
            video->returnToLive();
    });
    connect(form, &MainWindow::seekRequested, this, [this, video](int seconds) {
        if (m_archive->isActive())
            m_archive->seekBy(seconds);
        else
            video->seekLive(seconds);
    });
    connect(video, &VideoSurface::message, this, &Application::showLine);
    connect(form, &MainWindow::watchFromStartRequested, this, &Application::watchFromStart);
}

// Tracks, the picture's shape and stream information of the channel
// playing: in the picture's menu and on keys, kept per channel.
void Application::setupPlayerControlConnections()
{
    MainWindow *form = m_main.get();
    m_channelMemory = std::make_unique<ChannelMemory>();
    m_controls = new PlayerControls(form->videoSurface(), m_channelMemory.get(), this);
    form->setPictureMenuExtras([this](QMenu &menu) { m_controls->fillMenu(menu); });
    // Each channel start lets the controls restore what was kept for that channel.
    connect(form, &MainWindow::channelStarted, m_controls, [this](const QByteArray &address) { m_controls->channelStarted(address); });
    connect(form, &MainWindow::subtitlesToggleRequested, m_controls, &PlayerControls::toggleSubtitles);
    connect(form, &MainWindow::streamInfoToggleRequested, m_controls, &PlayerControls::toggleStreamInfo);
    connect(m_controls, &PlayerControls::message, this, &Application::showLine);
    // Stream information is sent only while the playlists window is visible, and is written into
    // that window.
    m_controls->setStreamInfoSink([this] { return m_playlistsWindow && m_playlistsWindow->isVisible(); },
                                  [this](const QString &text) { m_playlistsWindow->setStreamInfo(text); });
}

QList<QPair<QByteArray, QByteArray>> Application::requestHeadersFor(const QByteArray &address) const
{
    // An address with no extras gets an empty header list.
    QList<QPair<QByteArray, QByteArray>> headers;
    if (const PlaylistLibrary::Extras *extras = extrasFor(address)) {
        for (const m3u::Header &h : extras->headers)
            headers.append({h.name, h.value});
    }
    return headers;
}

QString Application::channelTitleOf(const QByteArray &address) const
{
    // The list shown is tried first; a channel playing but not listed there falls back to the
    // current title; anything else is empty.
    const ChannelListModel *model = m_main->channelModel();
    const int row = model->rowOf(address);
    if (row >= 0)
        return MainWindow::titleOf(model->channel(row));
    return address == m_main->currentAddress() ? m_main->currentTitle() : QString();
}

// Recording now (R) and from the guide; each recording copies its channel
// on a connection of its own, so it goes on whatever plays.
void Application::setupRecordingConnections()
{
    MainWindow *form = m_main.get();
    m_recordingStore = std::make_unique<RecordingStore>();
    m_recordings = new Recordings(m_recordingStore.get(), this);
    if (!m_recordingStore->isOpen())
        qCWarning(lcCatalogue) << "recordings list not opened:" << m_recordingStore->lastError();
    // The recording target is the normalised stream address; an address that is not playable gives
    // no target, so it cannot be recorded.
    m_recordings->setTargetLookup([this](const QByteArray &address) -> std::optional<Recordings::Target> {
        Recordings::Target target;
        target.streamAddress = StreamAddress::normalised(cataloguefile::address(address));
        if (!StreamAddress::isPlayable(target.streamAddress))
            return std::nullopt;
        target.headers = requestHeadersFor(address);
        // An account's channel: its recordings share the account's connections.
        if (m_accounts->extrasFor(address)) {
            const QUrl stream(target.streamAddress);
            for (const AccountLibrary::Status &s : m_accounts->statuses()) {
                const QUrl server(s.account.server);
                if (server.host() == stream.host() && server.port(80) == stream.port(80)
                    && stream.path().contains(QLatin1Char('/') + s.account.user + QLatin1Char('/'))) {
                    // Recordings of the same account share this key, so together they stay within
                    // the account's connection count.
                    target.limitKey = AccountLibrary::idOf(s.account);
                    target.connectionLimit = s.info.maxConnections;
                    break;
                }
            }
        }
        return target;
    });
    // Episodes of a series are taken from the guide over the next 14 days (1,209,600 seconds)
    // after from.
    m_recordings->setSeriesLookup([this](const QByteArray &address, const QString &title, qint64 from) {
        QList<Recordings::Programme> out;
        const QString id = guideIdFor(address, channelTitleOf(address));
        if (id.isEmpty())
            return out;
        constexpr qint64 Ahead = 14 * 86400;
        for (const GuideStore::Programme &p : m_guide->store().programmes(id, from, from + Ahead)) {
            // Only programmes whose title is exactly equal and that have not ended by from are
            // kept.
            if (p.title == title && p.stop > from)
                out.append({p.start, p.stop, p.title});
        }
        return out;
    });
    connect(m_guide, &GuideLibrary::changed, m_recordings, &Recordings::refreshSeries);
    // Closing would cut what records, or miss what is due within the hour.
    form->setCloseQuestion([this]() -> QString {
        if (!m_recordings)
            return {};
        if (const int running = m_recordings->activeCount(); running > 0)
            return running == 1 ? tr("A recording is running: stop it and close?")
                                : tr("%1 recordings are running: stop them and close?").arg(running);
        // Checked only when nothing is recording; due means within the next 3600 seconds.
        if (const int due = m_recordings->dueWithin(3600); due > 0)
            return due == 1 ? tr("A recording is due within the hour: close and miss it?")
                            : tr("%1 recordings are due within the hour: close and miss them?").arg(due);
        return {};
    });
    connect(m_recordings, &Recordings::message, this, &Application::showLine);
    connect(m_recordings, &Recordings::activeChanged, form->videoSurface(), &VideoSurface::setRecordingMark);
    // Keeps the window's record mark and any open recordings window in step with the recordings.
    auto syncState = [this, form] {
        form->setRecordingState(m_recordings->isRecording(form->currentAddress()));
        if (m_recordingsWindow)
            m_recordingsWindow->setRecordings(m_recordings->list());
    };
    connect(m_recordings, &Recordings::changed, this, syncState);
    connect(form, &MainWindow::channelStarted, this, syncState);
    connect(form, &MainWindow::recordRequested, this, &Application::recordOrStop);
    connect(form, &MainWindow::recordingsRequested, this, &Application::showRecordingsWindow);
}

void Application::recordOrStop()
{
    MainWindow *form = m_main.get();
    const QByteArray address = form->currentAddress();
    // Nothing is playing, so there is no address to record.
    if (address.isEmpty()) {
        showLine(tr("Choose a channel to record"));
        return;
    }
    // R toggles: a channel already being recorded is stopped.
    if (m_recordings->isRecording(address)) {
        m_recordings->stopChannel(address);
        return;
    }
    // What is on now, from the guide, names the recording.
    QString programme;
    // The id is looked up by the playing channel's address and title; an empty id leaves the
    // programme name empty.
    if (const QString id = guideIdFor(address, form->currentTitle()); !id.isEmpty()) {
        if (const auto on = m_guide->store().nowNext(id, QDateTime::currentSecsSinceEpoch()).now)
            programme = on->title;
    }
    QString why;
    if (!m_recordings->recordNow(address, form->currentTitle(), &why, programme))
        showLine(why);
}

void Application::recordProgramme(const QByteArray &address, const GuideStore::Programme &programme, bool series)
{
    // A channel not in the shown list and not playing gets the plain title "Channel".
    QString title = channelTitleOf(address);
    if (title.isEmpty())
        title = tr("Channel");
    QString why;
    // A series records every programme with this title on the channel; otherwise only this one
    // programme's start and stop.
    const bool done = series ? m_recordings->scheduleSeries(address, title, programme.title, &why)
                             : m_recordings->schedule(address, title, {programme.start, programme.stop, programme.title}, &why);
    if (!done) {
        showLine(why);
        return;
    }
    // Times are shown in local time as HH:mm, for example 20:00-21:15.
    const auto hm = [](qint64 t) { return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("HH:mm")); };
    showLine(series ? tr("Every \"%1\" on %2 will be recorded").arg(programme.title, title)
                    : tr("\"%1\" will be recorded, %2-%3").arg(programme.title, hm(programme.start), hm(programme.stop)));
}

void Application::showRecordingsWindow()
{
    MainWindow *form = m_main.get();
    if (!m_recordingsWindow) {
        m_recordingsWindow = new RecordingsWindow(form);
        m_recordingsWindow->setFolder(m_preferences.recordingFolderOrDefault());
        connect(m_recordingsWindow, &RecordingsWindow::playRequested, form, &MainWindow::playRecording);
        connect(m_recordingsWindow, &RecordingsWindow::stopRequested, m_recordings, &Recordings::stop);
        connect(m_recordingsWindow, &RecordingsWindow::removeRequested, m_recordings, &Recordings::remove);
        connect(m_recordingsWindow, &RecordingsWindow::removeSeriesRequested, m_recordings, &Recordings::removeSeries);
        // Centred on the main window only when created; afterwards it keeps where the viewer left
        // it.
        m_recordingsWindow->move(form->frameGeometry().center() - m_recordingsWindow->rect().center());
    }
    m_recordingsWindow->setRecordings(m_recordings->list());
    m_recordingsWindow->show();
    m_recordingsWindow->raise();
    m_recordingsWindow->activateWindow();
}

int Application::archiveDaysOf(const QByteArray &address) const
{
    const PlaylistLibrary::Extras *x = address.isEmpty() ? nullptr : extrasFor(address);
    // A channel counts as having an archive only when its extras declare catchup; otherwise it has
    // 0 days.
    return x && x->catchup ? x->archiveDays : 0;
}

void Application::watchArchive(const QByteArray &address, const GuideStore::Programme &programme)
{
    const PlaylistLibrary::Extras *x = extrasFor(address);
    if (!x || !x->catchup) {
        showLine(tr("This channel has no archive"));
        return;
    }
    // The programme's channel becomes the current one: live television
    // afterwards is that channel.
    MainWindow *form = m_main.get();
    // Switching here means live television, after the archive, resumes on this channel.
    if (form->currentAddress() != address)
        form->playAddress(address);
    QString why;
    // Where the guide came from decides whether a host its catchup-id
    // names may be asked.
    const archiveaddress::Programme wanted{programme.start, programme.stop, programme.catchupId,
                                           m_guide->store().sourceOf(programme.channel)};
    // The archive is asked for with the catalogue address of the channel and the catchup rule from
    // its extras.
    if (!m_archive->watch(cataloguefile::address(address), *x->catchup, wanted, programme.title, &why))
        showLine(why);
}

// The running programme of the playing channel, from its start.
void Application::watchFromStart()
{
    MainWindow *form = m_main.get();
    const QByteArray address = form->currentAddress();
    if (address.isEmpty())
        return;
    // Without archive days there is nothing to rewind to, so the guide is not consulted.
    if (archiveDaysOf(address) <= 0) {
        showLine(tr("This channel has no archive"));
        return;
    }
    const QString id = guideIdFor(address, form->currentTitle());
    // No guide id means no programme is found, which gives the same message as a guide that lacks
    // the current programme.
    const GuideStore::NowNext nn =
        id.isEmpty() ? GuideStore::NowNext{} : m_guide->store().nowNext(id, QDateTime::currentSecsSinceEpoch());
    if (!nn.now) {
        showLine(tr("The guide does not say what runs now on this channel"));
        return;
    }
    // The running programme goes through the same path as a programme picked in a guide window.
    watchArchive(address, *nn.now);
}

std::shared_ptr<const ChannelMatcher> Application::guideMatcher()
{
    // Built on first use from every guide channel's id and display names; a const shared_ptr lets
    // a worker keep using it after a guide change resets m_matcher.
    if (!m_matcher) {
        auto matcher = std::make_shared<ChannelMatcher>();
        for (const auto &c : m_guide->store().channels())
            matcher->add(c.id, c.displayNames);
        m_matcher = std::move(matcher);
    }
    return m_matcher;
}

QString Application::guideIdFor(const QByteArray &address, const QString &title)
{
    // Empty results are cached as well, so an unmatched address is not matched again until the
    // guide changes.
    const auto known = m_guideIds.constFind(address);
    if (known != m_guideIds.cend())
        return known.value();
    const std::shared_ptr<const ChannelMatcher> matcher = guideMatcher();
    QString id;
    // With an empty matcher no match is tried, and the empty id is cached.
    if (!matcher->isEmpty()) {
        const PlaylistLibrary::Extras *extras = extrasFor(address);
        // The playlist's tvg-id is tried together with the title; no tvg-id is passed as an empty
        // string.
        id = matcher->match(extras ? QString::fromUtf8(extras->tvgId) : QString(), QString(), title);
    }
    m_guideIds.insert(address, id);
    return id;
}

QString Application::guideLines(const QByteArray &address, const QString &title, bool banner)
{
    const QString id = guideIdFor(address, title);
    if (id.isEmpty())
        return {};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const GuideStore::NowNext nn = m_guide->store().nowNext(id, now);
    auto hm = [](qint64 t) { return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("HH:mm")); };
    QStringList lines;
    if (nn.now) {
        // Titles are isolated so that right-to-left text does not reorder the times around them.
        QString line =
            tr("Now: %1 (%2-%3)").arg(bidi::isolate(nn.now->title), hm(nn.now->start), hm(nn.now->stop));
        // The banner adds the minutes elapsed: start 20:00, stop 21:00 and now 20:25 give ", 25 of
        // 60 min". A programme with no length is left out.
        if (banner && nn.now->stop > nn.now->start) {
            line += tr(", %1 of %2 min")
                        .arg((now - nn.now->start) / 60)
                        .arg((nn.now->stop - nn.now->start) / 60);
        }
        lines << line;
    }
    if (nn.next)
        lines << tr("Next: %1 (%2)").arg(bidi::isolate(nn.next->title), hm(nn.next->start));
    // One line for now and one for next, each left out when the guide has none.
    return lines.join(QLatin1Char('\n'));
}

// The guide window opens at once on the current channel; its list of the
// shown channels that have a guide follows when matchGuideChannels() is done.
void Application::showGuideWindow()
{
    MainWindow *form = m_main.get();
    if (!m_guideWindow) {
        // Created once over the guide store, refreshed on guide and recording changes, and centred
        // on the main window at creation.
        m_guideWindow = new GuideWindow(&m_guide->store(), form);
        connect(m_guide, &GuideLibrary::changed, m_guideWindow, &GuideWindow::refresh);
        m_guideWindow->setRecordingLookup([this](const QByteArray &address, qint64 start, qint64 stop) {
            return m_recordings->marks(address, start, stop);
        });
        connect(m_recordings, &Recordings::changed, m_guideWindow, &GuideWindow::refresh);
        connect(m_guideWindow, &GuideWindow::channelActivated, form, &MainWindow::playAddress);
        connect(m_guideWindow, &GuideWindow::archiveRequested, this, &Application::watchArchive);
        connect(m_guideWindow, &GuideWindow::recordRequested, this,
                [this](const QByteArray &address, const GuideStore::Programme &p) { recordProgramme(address, p, false); });
        connect(m_guideWindow, &GuideWindow::recordSeriesRequested, this,
                [this](const QByteArray &address, const GuideStore::Programme &p) { recordProgramme(address, p, true); });
        // Centred on the main window, wherever that is, not at the screen's corner.
        m_guideWindow->move(form->frameGeometry().center() - m_guideWindow->rect().center());
    }
    const QString current =
        form->currentAddress().isEmpty() ? QString() : guideIdFor(form->currentAddress(), form->currentTitle());
    // Until the worker match finishes, an empty window lists just the playing channel so it is not
    // blank.
    if (!current.isEmpty() && m_guideWindow->channelList()->count() == 0)
        m_guideWindow->setChannels({{form->currentTitle(), current, form->currentAddress(), archiveDaysOf(form->currentAddress())}});
    // Nothing playing: the channel shown last time, if any.
    m_guideWindow->showChannel(current.isEmpty() ? m_guideWindow->guideId() : current, QDateTime::currentSecsSinceEpoch());
    m_guideWindow->show();
    m_guideWindow->raise();
    m_guideWindow->activateWindow();
    // The full list follows from the worker; a match already running is cancelled and started
    // again.
    matchGuideChannels();
}

// The grid: every channel of the list shown against time, opened on the
// playing channel at now. Its groups are the country selector's; choosing
// one applies it, and the rows follow the list.
void Application::showGridWindow()
{
    MainWindow *form = m_main.get();
    if (!m_gridWindow) {
        // The grid opens the guide store by its path.
        m_gridWindow = new GridWindow(m_guide->store().path(), form);
        GridView *view = m_gridWindow->view();
        view->setGuideIdLookup([this](const QByteArray &address, const QString &title) { return guideIdFor(address, title); });
        view->setArchiveLookup([this](const QByteArray &address) { return archiveDaysOf(address); });
        view->setRecordingLookup([this](const QByteArray &address, qint64 start, qint64 stop) {
            return m_recordings->marks(address, start, stop);
        });
        connect(m_recordings, &Recordings::changed, view, &GridView::recordingsChanged);
        // The grid shares the main window's channel model, so its rows follow the list shown.
        view->setModel(form->channelModel());
        connect(m_guide, &GuideLibrary::changed, view, &GridView::reload);
        connect(form, &MainWindow::channelStarted, view, [view](const QByteArray &address) { view->setPlayingAddress(address); });
        connect(m_gridWindow, &GridWindow::channelActivated, form, &MainWindow::playAddress);
        connect(m_gridWindow, &GridWindow::archiveRequested, this, &Application::watchArchive);
        connect(m_gridWindow, &GridWindow::recordRequested, this,
                [this](const QByteArray &address, const GuideStore::Programme &p) { recordProgramme(address, p, false); });
        connect(m_gridWindow, &GridWindow::recordSeriesRequested, this,
                [this](const QByteArray &address, const GuideStore::Programme &p) { recordProgramme(address, p, true); });
        connect(m_gridWindow, &GridWindow::channelGuideRequested, this, [this, form](const QByteArray &address) {
            form->playAddress(address);
            showGuideWindow();
        });
        connect(m_gridWindow, &GridWindow::favouriteRequested, this, [this, form](const QByteArray &address) {
            const Favourites::Marks marks = m_favourites->marks();
            // The favourite is flipped through the same signal the main window uses, so saving and
            // the shown marks work the same way.
            emit form->favouriteChangeRequested(address, !(marks && marks->value(address)));
        });
        connect(m_gridWindow, &GridWindow::groupChosen, form, [form](const QString &group) {
            QComboBox *selector = form->countrySelector();
            // An empty group means the selector's first entry; a group the selector does not list
            // is ignored.
            const int index = group.isEmpty() ? 0 : selector->findText(group);
            if (index < 0)
                return;
            selector->setCurrentIndex(index);
            form->applyCountry();
        });
        m_gridWindow->move(form->frameGeometry().center() - m_gridWindow->rect().center());
    }
    QStringList groups;
    const QComboBox *selector = form->countrySelector();
    // Entry 0 is left out, as it is the selector's no-group entry, which the grid shows as an
    // empty group.
    for (int i = 1; i < selector->count(); ++i)
        groups << selector->itemText(i);
    m_gridWindow->setGroups(groups, selector->currentIndex() > 0 ? selector->currentText() : QString());
    m_gridWindow->view()->setPlayingAddress(form->currentAddress());
    // Opens on the playing channel at the current time every time the grid is shown.
    m_gridWindow->view()->openAt(form->currentAddress());
    m_gridWindow->show();
    m_gridWindow->raise();
    m_gridWindow->activateWindow();
    m_gridWindow->view()->setFocus();
}

namespace {

// A row of the shown list as the match needs it: its title as stored, and
// either its guide id already known or the playlist's tvg-id to match by.
struct GuideCandidate
{
    // Held as bytes so that copying from the model shares the row's data and the decoding is left
    // to the worker.
    QByteArray title;
    QByteArray address;
    // Used only when known is true; an empty cached id is never put in a candidate.
    QString knownId;
    QByteArray tvgId;
    int archiveDays = 0;
    // Tells a cached id from a row that still has to be matched on the worker.
    bool known = false;
};

} // namespace

// One pass over the list here copies what the rows say (shared bytes); the
// titles are decoded and normalised on a worker: for 200,000 rows about half
// a second that the user interface no longer waits for.
void Application::matchGuideChannels()
{
    // A match already running belongs to an older list and is dropped.
    m_guideMatch.cancel();
    const std::shared_ptr<const ChannelMatcher> matcher = guideMatcher();
    // With no guide channels nothing can match, so the list is cleared at once and no worker is
    // started.
    if (matcher->isEmpty()) {
        m_guideWindow->setChannels({});
        return;
    }
    const ChannelListModel *model = m_main->channelModel();
    std::vector<GuideCandidate> rows;
    rows.reserve(size_t(model->rowCount()));
    for (int i = 0; i < model->rowCount(); ++i) {
        const ListedChannel &row = model->channel(i);
        GuideCandidate c;
        c.title = row.title;
        c.address = row.address;
        const auto known = m_guideIds.constFind(row.address);
        // A cached empty id means a known non-match, so the row is skipped here and never reaches
        // the worker.
        if (known != m_guideIds.cend() && known->isEmpty())
            continue;
        const PlaylistLibrary::Extras *extras = extrasFor(row.address);
        if (known != m_guideIds.cend()) {
            c.knownId = *known;
            c.known = true;
        } else if (extras) {
            c.tvgId = extras->tvgId;
        }
        c.archiveDays = extras && extras->catchup ? extras->archiveDays : 0;
        rows.push_back(std::move(c));
    }
    // The rows are moved into the task; the matcher is shared, so the task keeps it even if the
    // guide changes meanwhile.
    m_guideMatch.setFuture(QtConcurrent::run(
        [matcher, rows = std::move(rows)](QPromise<QList<GuideWindow::Channel>> &promise) {
            QList<GuideWindow::Channel> channels;
            for (size_t i = 0; i < rows.size(); ++i) {
                // Cancellation is checked every 4096 rows; a cancelled task returns without adding
                // a result.
                if (i % 4096 == 0 && promise.isCanceled())
                    return;
                const GuideCandidate &c = rows[i];
                const QString title = MainWindow::titleOf(c.title); // pure: safe off the user-interface thread
                // Ids matched on the worker are not put into m_guideIds; only the result list
                // carries them.
                const QString id = c.known ? c.knownId : matcher->match(QString::fromUtf8(c.tvgId), QString(), title);
                if (!id.isEmpty())
                    channels.append({title, id, c.address, c.archiveDays});
            }
            // The whole list is delivered as a single result, which guideMatch_finished() reads.
            promise.addResult(std::move(channels));
        }));
}

void Application::guideMatch_finished()
{
    // A cancelled or returned-early task has no result, so nothing from an older list reaches the
    // window.
    if (m_guideMatch.isCanceled() || m_guideMatch.future().resultCount() == 0)
        return;
    const QList<GuideWindow::Channel> channels = m_guideMatch.result();
    m_guideWindow->setChannels(channels);
    // Nothing playing: the first channel with a guide.
    if (m_guideWindow->guideId().isEmpty() && !channels.isEmpty())
        m_guideWindow->showChannel(channels.first().guideId, QDateTime::currentSecsSinceEpoch());
}
