#pragma once

#include "app/appsettings.h"
#include "guide/guidewindow.h"
#include "app/lastchannel.h"
#include "app/userpreferences.h"
#include "playlists/m3ureader.h"
#include "playlists/playlistlibrary.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

class AccountDialog;
class ArchivePlayer;
class PictureArchive;
class PlayerControls;
class RecordingStore;
class Recordings;
class RecordingsWindow;
class ChannelMemory;
class AccountLibrary;
class ChannelMatcher;
class PasswordStore;
struct Account;
class Favourites;
class GridWindow;
class GuideLibrary;
class MainWindow;
class LogoCache;
class MprisService;
class PlaylistLibrary;
class PlaylistsWindow;
class PreferencesWindow;
class SingleInstance;
class TerminationSignals;

// Builds the program's windows and services and wires them together with
// typed signals, one concern per setup method: no window looks another up
// by name or calls it by a method's name.
class Application : public QObject
{
    Q_OBJECT
public:
    Application(const AppSettings &settings, SingleInstance *instance);
    ~Application() override;

    // Runs the main window's load sequence and shows it.
    void start();
    MainWindow *mainWindow() const { return m_main.get(); }

private:
    void setupShutdownConnections();
    void setupInstanceConnections();
    void setupSignalConnections();
    void setupPlaylistConnections();
    void setupAccountConnections();
    // The kept accounts with their passwords, and those of the command line.
    void loadAccounts();
    void addAccount(const Account &account);
    bool addAccountUrl(const QString &url, QString *why);
    void removeAccount(const QString &id);
    void openAccountDialog();
    // The Playlists window's Edit: the dialog filled with the account.
    void editAccount(const QString &id);
    void account_replaced(const QString &oldId, const Account &account);
    void keepAccountPassword(const Account &account);
    void showAccounts();
    // What a playlist or an account knows of a channel beyond its record.
    const PlaylistLibrary::Extras *extrasFor(const QByteArray &address) const;
    void setupLogoConnections();
    void setupChannelConnections();
    void setupMprisConnections();
    void setupGuideConnections();
    void setupArchiveConnections();
    void setupPlayerControlConnections();
    // A programme of a channel from the channel's archive; one line when
    // it cannot be.
    void watchArchive(const QByteArray &address, const GuideStore::Programme &programme);
    void watchFromStart();
    // Days of a channel's archive; 0 when it has none.
    int archiveDaysOf(const QByteArray &address) const;
    void setupRecordingConnections();
    void recordOrStop();
    void recordProgramme(const QByteArray &address, const GuideStore::Programme &programme, bool series);
    void showRecordingsWindow();
    // A channel of the list by address: its title as shown, else empty.
    QString channelTitleOf(const QByteArray &address) const;
    // The request headers a channel's source asks for (User-Agent, ...).
    QList<QPair<QByteArray, QByteArray>> requestHeadersFor(const QByteArray &address) const;
    void setupPreferenceConnections();
    void applyPreferences(const UserPreferences &preferences);
    void showGuideWindow();
    void showGridWindow();
    // The guide window's channel list: the shown list matched on a worker
    // thread, reported to guideMatch_finished().
    void matchGuideChannels();
    void guideMatch_finished();
    // The guide's channels by id and name, built once per guide.
    std::shared_ptr<const ChannelMatcher> guideMatcher();
    // The guide's id of a channel of the list, or empty.
    QString guideIdFor(const QByteArray &address, const QString &title);
    QString guideLines(const QByteArray &address, const QString &title, bool banner);
    void addPlaylist(const QString &address);
    void addGuide(const QString &address);
    void playlists_changed();
    void playlistGuides_changed();
    void showPlaylistSources();
    void showProgress(const QString &text, int percent);
    void showLine(const QString &line);
    void requestLogos();

    AppSettings m_settings;
    SingleInstance *m_instance;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<TerminationSignals> m_termination;
    PlaylistLibrary *m_playlists = nullptr;
    AccountLibrary *m_accounts = nullptr;
    PasswordStore *m_passwords = nullptr;
    QPointer<AccountDialog> m_accountDialog;
    bool m_accountsRefreshed = false;
    // An account the viewer just added, announced when its channels arrive.
    QString m_announceAccount;
    LogoCache *m_logos = nullptr;
    PlaylistsWindow *m_playlistsWindow = nullptr;
    QPointer<PreferencesWindow> m_preferencesWindow;
    UserPreferences::Defaults m_preferenceDefaults;
    UserPreferences m_preferences;
    std::unique_ptr<Favourites> m_favourites;
    LastChannel m_lastChannel;
    MprisService *m_mpris = nullptr;
    GuideLibrary *m_guide = nullptr;
    std::unique_ptr<PictureArchive> m_pictureArchive;
    ArchivePlayer *m_archive = nullptr;
    std::unique_ptr<ChannelMemory> m_channelMemory;
    PlayerControls *m_controls = nullptr;
    std::unique_ptr<RecordingStore> m_recordingStore;
    Recordings *m_recordings = nullptr;
    QPointer<RecordingsWindow> m_recordingsWindow;
    GuideWindow *m_guideWindow = nullptr;
    GridWindow *m_gridWindow = nullptr;
    // Shared with a match running on a worker; replaced when the guide changes.
    std::shared_ptr<const ChannelMatcher> m_matcher;
    QHash<QByteArray, QString> m_guideIds;
    QFutureWatcher<QList<GuideWindow::Channel>> m_guideMatch;
    // Channels on screen waiting for each logo.
    QHash<QString, QList<QByteArray>> m_logoUsers;
    QList<QByteArray> m_shownAddresses;
    // A playlist the viewer just added, announced when its channels arrive.
    QString m_announce;
};
