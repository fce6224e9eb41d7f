#pragma once

#include "app/appsettings.h"
#include "catalogue/channellist.h"
#include "catalogue/channellistmodel.h"
#include "app/channeltuner.h"
#include "catalogue/channelsearch.h"
#include "platform/mpvplayer.h"
#include "app/outergeometry.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QSet>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class SplashWindow;
class UpdateWindow;
class VideoSurface;
class gxButtons_H;
class ChannelKeys;
class CommandTable;
class QAction;
class QMenu;
class SearchField;
class StatusLine;

// The main window: channel tables, the page of seven channel buttons, the
// country filter, the video surface, the volume display and the viewing
// modes. Geometry in its public state is in twips (15 per pixel).
class MainWindow : public QWidget
{
    Q_OBJECT

    // Declared first: the public table names below refer into it.
    ChannelList m_channels;

public:
    static constexpr int PanelWidth = 4545;     // twips

    explicit MainWindow(const AppSettings &settings = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs the load sequence; call once before show().
    void load();
    // Runs the unload sequence and ends the program.
    void unload();
    // The unload's saving steps for a termination signal: no message box
    // (a failed save goes to stderr), nothing that needs the display. The
    // caller ends the process right after.
    void terminateQuietly();

    // --- catalogue ------------------------------------------------------
    Q_INVOKABLE void loadChannelsFromFile();
    Q_INVOKABLE void saveToFile();
    Q_INVOKABLE void loadChannels(bool showFavorites = false);
    Q_INVOKABLE void wheelTurned(int keys, int rotation, int x, int y);
    void applyCountry();

    // --- other sources of channels (the viewer's playlists) -----------------
    // Rows every load appends after the catalogue file's; once the list has
    // been shown, a change reloads it at once with the selected country.
    void setChannelSources(std::vector<ChannelList::Source> sources);
    // The next list shown opens on this channel's page, if it holds it.
    void revealWhenListed(const QByteArray &address) { m_reveal = address; }
    // The playlists the panel's menu offers to remove: address and name.
    void setPlaylistSources(const QList<QPair<QString, QString>> &sources);
    // The guides the panel's menu offers to remove.
    void setGuideSources(const QStringList &addresses) { m_guideSources = addresses; }
    // One line over the panel's title: progress (empty: done) or, when
    // transient, a message shown for its time (see StatusLine).
    void setStatusText(const QString &text, bool transient = false);
    // Request headers a channel is played with, by its address (playlists).
    using StreamOptionsLookup = std::function<MpvPlayer::FileOptions(const QByteArray &address)>;
    void setStreamOptionsLookup(StreamOptionsLookup lookup) { m_streamOptions = std::move(lookup); }
    // Asked when the viewer closes the window: a question to confirm first
    // (recordings running), or empty to close at once.
    using CloseQuestion = std::function<QString()>;
    void setCloseQuestion(CloseQuestion question) { m_closeQuestion = std::move(question); }
    MpvPlayer::FileOptions streamOptionsFor(const QByteArray &address) const
    {
        return m_streamOptions ? m_streamOptions(address) : MpvPlayer::FileOptions{};
    }
    // What the guide says of a channel: a tool tip for its button, or the
    // banner's lines under its name (empty: nothing known).
    using GuideLines = std::function<QString(const QByteArray &address, const QString &title, bool banner)>;
    void setGuideLines(GuideLines lines) { m_guideLines = std::move(lines); }
    // The current channel's name and guide over the picture again.
    void showInfo();
    // The page's tool tips again (the guide changed).
    void refreshGuideTips();
    // The logo of a channel, shown on its button wherever it is on the page.
    void setChannelLogo(const QByteArray &address, const QImage &logo);

    // --- finding and switching channels ----------------------------------
    // Every way of changing channel goes through the tuner: the row is made
    // current (markedRow mirrors it), marked and started.
    // steps: +-1 the next/previous channel (rows of type "r" skipped, the
    // ends wrap), +-7 a page; start false only moves the mark (a held key).
    void zapBy(int steps, bool start = true);
    // How many channels are kept open beside the shown one (0..3: the next,
    // the previous, Backspace's).
    void setPreparedChannels(int n);
    void zapToRow(int row, bool start = true);
    // The channel playing before the current one; again toggles.
    void zapBack();
    // A channel by the number its label shows, or a one-line refusal.
    void zapToNumber(int number);
    void toggleMute();
    void openSearch();
    void closeSearch();
    bool isSearching() const;
    // The viewer's favourite marks, applied to every load and to the list
    // shown now.
    void setFavourites(ChannelList::Marks marks);
    void showFavouritesOnly(bool on);
    bool favouritesOnly() const { return m_favouritesOnly; }
    // Start the channel playing when the program last closed, once the
    // first list is shown (no start when it is gone).
    void setResumeAddress(const QByteArray &address) { m_resumeAddress = address; }
    QByteArray currentAddress() const { return m_tuner->currentAddress(); }
    QString currentTitle() const;
    // A row's title as the viewer reads it (without its country).
    static QString titleOf(const QByteArray &storedTitle);
    static QString titleOf(const Channel &channel) { return titleOf(channel.title); }
    // A channel by its address: marked where the list shows it, played
    // also when it does not (another country, a search).
    void playAddress(const QByteArray &address);
    // The channel last started, started again (after a stop).
    void playAgain();
    bool canZap() const;
    // Full screen on or off (the mode button's operation).
    void toggleFullScreen();
    // Entries the owner adds to the picture's menu (audio and subtitle
    // tracks, the picture's shape, stream information); also the menu the
    // tracks key opens over the picture.
    using MenuExtras = std::function<void(QMenu &menu)>;
    void setPictureMenuExtras(MenuExtras extras) { m_menuExtras = std::move(extras); }
    // The playing channel has an archive (the picture's menu offers "Watch
    // from the start"), and a programme of it plays from there (Backspace
    // and Live return to live television).
    void setArchiveState(bool offered, bool playing);
    // Whether the channel playing is being recorded (the menu's wording).
    void setRecordingState(bool recordingThisChannel) { m_recordingThis = recordingThisChannel; }
    // A finished recording in the picture; any channel change leaves it.
    void playRecording(const QString &file, const QString &title);
    bool archivePlaying() const { return m_archivePlaying; }

    // --- layout and modes -------------------------------------------------
    void escaped();
    void placeControls(double x, double y);
    void fitPictureToScreen();
    void showModeButtonsAwhile();
    void showVolume();

    // Outer window geometry in twips, frame included.
    int outerWidth() const;
    int outerHeight() const;
    int outerLeft() const;
    int outerTop() const;
    void setOuterWidth(int tw);
    void setOuterHeight(int tw);
    void setOuterLeft(int tw);
    void setOuterTop(int tw);

    // --- what tests and the owner read ----------------------------------
    // The channel list: every channel and the list shown.
    const ChannelList &channels() const { return m_channels; }
    // What the viewer can ask for: keys, menus and MPRIS run these.
    CommandTable *commands() const { return m_commands; }
    // Where "Add playlist file" opens (empty: the home folder).
    void setPlaylistFolder(const QString &folder) { m_playlistFolder = folder; }
    // The list shown, as a model every view of it shares.
    ChannelListModel *channelModel() const { return m_model; }
    VideoSurface *videoSurface() const { return m_videoSurface; }
    QPushButton *panelToggle() const { return m_panelToggle; }
    const QList<QLabel *> &numberLabels() const { return m_numberLabels; }
    const QList<gxButtons_H *> &channelButtons() const { return m_channelButtons; }
    const QList<gxButtons_H *> &volumeButtons() const { return m_volumeButtons; }
    const QList<gxButtons_H *> &modeButtons() const { return m_modeButtons; }
    gxButtons_H *applyCountryButton() const { return m_applyCountryButton; }
    QScrollBar *pageScroll() const { return m_pageScroll; }
    QComboBox *countrySelector() const { return m_countrySelector; }
    QLabel *volumeLabel() const { return m_volumeLabel; }
    QLabel *versionLabel() const { return m_versionLabel; }
    QTimer *updateTimer() const { return m_updateTimer; }
    QTimer *modeButtonsTimer() const { return m_modeButtonsTimer; }
    SplashWindow *splashWindow() const { return m_splashWindow; }
    UpdateWindow *updateWindow() const;
    // The row of the list shown that is marked current, as text ("" none).
    QString markedRow() const { return m_markedRow; }
    // The layout's outer size in twips, and the size it was designed at.
    int layoutWidth() const { return m_layoutWidth; }
    int layoutHeight() const { return m_layoutHeight; }
    int designWidth() const { return m_designWidth; }
    int designHeight() const { return m_designHeight; }
    bool skipsNextLayout() const { return m_skipLayout; }
    bool layoutReady() const { return m_layoutReady; }
    bool panelHidden() const { return m_panelHidden; }
    bool fullScreenOn() const { return m_fullScreenOn; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    bool extrasStripped() const { return m_extrasStripped; }

signals:
    // The unload finished; the program is about to end.
    void unloaded();
    // The first page of channels was shown (the first load finished).
    void channelListShown();
    // The page now shows these addresses (for logos and the like).
    void pageShown(const QList<QByteArray> &addresses);
    // From the channel panel's menu.
    void addPlaylistRequested(const QString &fileOrAddress);
    void addAccountRequested();
    void removePlaylistRequested(const QString &address);
    void playlistsWindowRequested();
    // A channel was started (by any means): for the player's widgets, the
    // last-channel setting and the guide.
    void channelStarted(const QByteArray &address, const QString &title);
    // Marks from the channel menu, for whoever keeps them.
    void favouriteChangeRequested(const QByteArray &address, bool favourite);
    void fullScreenChanged(bool on);
    // Keys for windows of their own.
    void guideRequested();
    void gridRequested();
    void addGuideRequested(const QString &fileOrAddress);
    void removeGuideRequested(const QString &address);
    void infoRequested();
    void preferencesRequested();
    // The archive: live television again, a move inside the programme
    // (seconds, negative: back), the running programme from its start.
    void liveRequested();
    void seekRequested(int seconds);
    // Space paused or resumed the picture.
    void pausedChanged(bool paused);
    void subtitlesToggleRequested();
    void streamInfoToggleRequested();
    void watchFromStartRequested();
    void recordRequested();
    void recordingsRequested();
    // The update stored a server's reply as the catalogue file.
    void catalogueReplyStored(const QByteArray &reply, const QUrl &from);

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void reload_finished();
    void panelToggle_clicked();
    void volumeTimer_timeout();
    void updateTimer_timeout();
    void modeButtonsTimer_timeout();
    void pageScroll_valueChanged(int value);
    void channelButton_clicked(int index);
    void volumeButton_clicked(int index);
    void modeButton_clicked(int index);
    void applyCountryButton_clicked();
    void videoSurface_reported();

private:
    void createControls();
    void saveAtClose();
    void setupChannelKeys();
    void connectCommands();
    void syncCommandStates();
    QAction *addCommand(QMenu &menu, const char *id, const QString &text = {});
    bool playingIsFavourite() const;
    QString captionOf(int row) const;
    bool isSourceRow(int row) const;
    void scrollToShow(int row);
    void showReplacedView(int firstRow);
    void tuner_currentChanged(int row);
    void followCurrent();
    void digitTimer_timeout();
    void showSearchResults(const QString &text);
    void moveSearchHighlight(int steps);
    void acceptSearch();
    void showKeys();
    void showPictureMenu(const QPoint &globalPos);
    void panelPeek_timeout();
    void loadFallbackRows();
    void markCurrent();
    void showFavouriteMarks();
    void showNoChannels(bool show);
    void placeEmptyState();
    void showPage();
    void showView();
    ChannelList::Filter currentFilter() const;
    QSet<QString> selectorItems() const;
    void showLogo(int k, const QImage &prepared);
    void restoreLayout();
    bool inChannelPanel(const QPoint &pos) const;
    QRect titleStrip() const;
    void layOutControls();
    void fullScreenClick();
    void alwaysOnTopClick();
    void stripExtrasClick();
    void syncFrame();
    void expectFrame(bool framed);
    QSize minimumOuterSize() const;
    void updateMinimumSize();
    void setOuterSize(int widthTw, int heightTw);

    AppSettings m_settings;
    OuterGeometry m_outer{this};
    bool m_unloading = false;
    QWidget *m_emptyState = nullptr;
    StreamOptionsLookup m_streamOptions;
    CloseQuestion m_closeQuestion;
    bool m_closeConfirmed = false;
    MenuExtras m_menuExtras;
    bool m_archiveOffered = false;
    bool m_recordingThis = false;
    bool m_archivePlaying = false;
    GuideLines m_guideLines;
    QStringList m_guideSources;
    // A list built on a worker for new sources (see setChannelSources).
    struct Reload
    {
        quint64 generation = 0;
        ChannelList list;
        QStringList countries;
        bool selectionGone = false;
    };
    QFutureWatcher<std::shared_ptr<Reload>> m_reload;
    quint64 m_loadGeneration = 0;
    // The layout as it was before full screen: every control's place and the
    // outer size the layout had then.
    struct LayoutSnapshot
    {
        QList<QPair<QPointer<QWidget>, QRect>> controls;
        int layoutWidth = 0;
        int layoutHeight = 0;
        QSize client;
    };
    LayoutSnapshot m_layoutBeforeFullScreen;
    // Controls the picture-alone full screen put away, and the pointer watch
    // that shows them at the right edge.
    QList<QPointer<QWidget>> m_pictureAlone;
    QTimer *m_panelPeek = nullptr;
    QElapsedTimer m_leftFullScreen;
    StatusLine *m_status = nullptr;
    bool m_listShown = false;
    QList<QPair<QString, QString>> m_playlistSources;
    QHash<QByteArray, QImage> m_logos; // prepared for the buttons, by address

    // The current channel is a channel, not a row: its address, marked on
    // the first row that has it wherever a rebuild puts it.
    class PictureSurface;
    std::unique_ptr<PictureSurface> m_surface;
    ChannelListModel *m_model = nullptr;
    ChannelTuner *m_tuner = nullptr; // what plays, what played before, what comes next
    QByteArray m_resumeAddress;
    QByteArray m_reveal;
    ChannelKeys *m_keys = nullptr;
    CommandTable *m_commands = nullptr;
    QString m_playlistFolder;
    QString m_digits;
    QTimer *m_digitTimer = nullptr;
    bool m_heldMoved = false;
    QTimer *m_heldTimer = nullptr;
    // A list that changes under typing re-aims the prepared players once
    // it settles, not per keystroke.
    QTimer *m_prepareTimer = nullptr;
    bool m_favouritesOnly = false;
    QList<QLabel *> m_stars;            // beside the numbers, made when first needed
    QLabel *m_favouritesLine = nullptr; // "Favourites only", under the selector
    // Search: the list shown before it (given back by Escape) and the
    // results, as rows of that list.
    SearchField *m_search = nullptr;
    ChannelSearch m_searchIndex;
    ChannelView m_viewBeforeSearch;
    std::shared_ptr<ChannelView::Rows> m_searchRows; // every channel, all groups
    int m_scrollBeforeSearch = 0;
    int m_highlight = -1;

    // Layout state: sizes in twips and the viewing modes.
    int m_layoutWidth = 0, m_layoutHeight = 0;
    int m_designWidth = 0, m_designHeight = 0;
    bool m_panelHidden = false;
    bool m_skipLayout = false;
    bool m_layoutReady = false;
    bool m_fullScreenOn = false;
    bool m_alwaysOnTop = false;
    bool m_extrasStripped = false;
    bool m_onTopHidPanel = false;
    std::array<int, 8> m_savedPlacement{};

    // Controls, named by role (object names keep the design table's keys).
    VideoSurface *m_videoSurface = nullptr;
    QFrame *m_topRule = nullptr;
    QFrame *m_splashFrame = nullptr;
    QLabel *m_splashPicture = nullptr;
    QPushButton *m_panelToggle = nullptr;
    QList<QLabel *> m_numberLabels;           // channel numbers, 0..6
    QList<gxButtons_H *> m_channelButtons; // channel buttons, 0..6
    QList<gxButtons_H *> m_volumeButtons; // "-" and "+"
    QList<gxButtons_H *> m_modeButtons; // full screen, on top, strip extras
    gxButtons_H *m_applyCountryButton = nullptr; // apply country
    QScrollBar *m_pageScroll = nullptr;
    QString m_markedRow;                 // the current channel's viewTable row
    QLabel *m_panelTitle = nullptr;
    QLabel *m_volumeCaption = nullptr;
    QLabel *m_volumeLabel = nullptr;
    QLabel *m_yearCaption = nullptr;
    QLabel *m_versionLabel = nullptr;
    QFrame *m_volumeRule = nullptr;
    QComboBox *m_countrySelector = nullptr;
    QTimer *m_volumeTimer = nullptr;
    QTimer *m_updateTimer = nullptr;
    QTimer *m_modeButtonsTimer = nullptr;
    SplashWindow *m_splashWindow = nullptr;
    QPointer<UpdateWindow> m_updateWindow;
};
