#include "app/mainwindow.h"

#include "app/startuptrace.h"

#include "platform/bidi.h"
#include "catalogue/cataloguefile.h"
#include "app/channelkeys.h"
#include "app/commands.h"
#include "app/commandtable.h"
#include "app/searchfield.h"
#include "app/statusline.h"
#include "system/controlstyle.h"
#include "app/displaycheck.h"
#include "platform/freedmemory.h"
#include "system/keyboardhandler.h"
#include "system/mouse.h"
#include "system/topmost.h"
#include "system/typeahead.h"
#include "system/volumecontrol.h"
#include "about/splashwindow.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "controls/gxbuttons/gxdesigntable.h"
#include "platform/logging.h"
#include "playlists/logocache.h"
#include "platform/plaintext.h"
#include "playlists/playlistrecords.h"
#include "playlists/playlistswindow.h"
#include "platform/messagebox.h"
#include "video/livebuffer.h"
#include "video/videosurface.h"
#include "platform/twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace {

// Item 0 of the country selector, in the viewer's language (" All").
QString allCountries()
{
    return QCoreApplication::translate("MainWindow", " All");
}

// Design client area of the window, in twips.
constexpr int DesignWidth = 12000;
constexpr int DesignHeight = 6705;

// The vendor's page named in the fallback message.
const QString VendorAddress = QStringLiteral("https://vistrel.example/");

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips::toPx(left), twips::toPx(top), twips::toPx(width), twips::toPx(height));
}

QColor bgr(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void setLabelColour(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

QFont makeFont(const QString &family, double points, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

// The tuner's surface: the picture, with each channel's own request headers.
class MainWindow::PictureSurface : public TunerSurface
{
public:
    explicit PictureSurface(MainWindow *form) : m_form(form) {}
    void play(const Channel &channel) override
    {
        VideoSurface *picture = m_form->m_videoSurface;
        if (m_form->m_streamOptions)
            picture->setNextStreamOptions(m_form->m_streamOptions(channel.address));
        // The URL the bytes say: an 8-bit byte that is not UTF-8 stays that byte.
        picture->play(cataloguefile::address(channel.address));
    }
    int preparedLimit() const override { return m_form->m_videoSurface->preparedLimit(); }
    bool canPrepare() const override { return m_form->m_videoSurface->isShowingVideo(); }
    void prepare(const QList<Channel> &channels) override
    {
        QList<PreparedPlayers::Stream> wanted;
        for (const Channel &c : channels) {
            PreparedPlayers::Stream s;
            s.address = cataloguefile::address(c.address);
            if (m_form->m_streamOptions)
                s.options = m_form->m_streamOptions(c.address);
            wanted << s;
        }
        m_form->m_videoSurface->prepareChannels(wanted);
    }
    void showNote(const QString &text, int ms) override { m_form->m_videoSurface->showNote(text, ms); }

private:
    MainWindow *m_form;
};

MainWindow::MainWindow(const AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Vistrel"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setMouseTracking(true);
    resize(twips::toPx(DesignWidth), twips::toPx(DesignHeight));
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    m_outer.adoptWindowGeometry();

    createControls();
    m_surface = std::make_unique<PictureSurface>(this);
    m_model = new ChannelListModel(&m_channels.viewTable, this);
    m_tuner = new ChannelTuner(m_surface.get(), &m_channels.viewTable, this);
    m_commands = new CommandTable(this);
    commands::define(*m_commands);
    for (const char *id : {commands::FullScreen, commands::OnTop, commands::StripExtras, commands::FavouritesOnly})
        m_commands->action(QLatin1String(id))->setCheckable(true);
    connectCommands();
    connect(m_tuner, &ChannelTuner::currentChanged, this, &MainWindow::tuner_currentChanged);
    connect(m_tuner, &ChannelTuner::started, this, [this](const ListedChannel &channel) {
        showInfo();
        emit channelStarted(channel.address, titleOf(channel));
    });
    connect(m_tuner, &ChannelTuner::message, this, [this](const QString &line) { setStatusText(line, true); });
    connect(&m_reload, &QFutureWatcher<std::shared_ptr<Reload>>::finished, this, &MainWindow::reload_finished);

    m_volumeTimer = new QTimer(this);
    m_volumeTimer->setInterval(1000);
    connect(m_volumeTimer, &QTimer::timeout, this, &MainWindow::volumeTimer_timeout);
    m_volumeTimer->start();
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(1000);
    connect(m_updateTimer, &QTimer::timeout, this, &MainWindow::updateTimer_timeout);
    m_modeButtonsTimer = new QTimer(this);
    m_modeButtonsTimer->setInterval(3000);
    connect(m_modeButtonsTimer, &QTimer::timeout, this, &MainWindow::modeButtonsTimer_timeout);
}

MainWindow::~MainWindow()
{
    // The player goes first, while the X windows it draws into still exist.
    delete m_videoSurface;
    m_videoSurface = nullptr;
    // Top-level windows of their own, so not deleted as children.
    delete m_updateWindow;
    delete m_splashWindow;
}

void MainWindow::createControls()
{
    // The video surface first: sibling widgets created after a native child
    // become native too, so they stay visible above the video.
    m_videoSurface = new VideoSurface(this);
    m_videoSurface->setObjectName(QStringLiteral("videoSurface"));
    m_videoSurface->setAccessibleName(tr("Picture"));
    m_videoSurface->setGeometry(twipsRect(0, 0, 7455, 6690));
    connect(m_videoSurface, &VideoSurface::firstFrameShown, this, &MainWindow::videoSurface_reported);
    connect(m_videoSurface, &VideoSurface::playbackEnded, this, &MainWindow::videoSurface_reported);
    // The shown channel first; its neighbours once its picture is there.
    connect(m_videoSurface, &VideoSurface::firstFrameShown, this, [this] { m_tuner->prepareNeighbours(); });
    // Pointer movement over the picture reaches the window (the player takes
    // none), so the mode buttons can be brought back over the video too.
    m_videoSurface->setMouseTracking(true);

    m_topRule = new QFrame(this);
    m_topRule->setObjectName(QStringLiteral("Frame1"));
    m_topRule->setGeometry(twipsRect(0, 0, 7455, 15));
    m_topRule->setAutoFillBackground(true);
    m_topRule->setMouseTracking(true);
    m_topRule->installEventFilter(this);

    // The buttons' design values (style, captions, fonts, pictures) are data,
    // loaded the way a saved button is; geometry and tips stay here.
    const GxDesignTable design = GxDesignTable::load(QStringLiteral(":/design/mainwindow.buttons.json"));
    struct PictureButton { int top, height; const char *tip; };
    const PictureButton pictures[] = {
        {5745, 405, QT_TR_NOOP("Full Screen")},
        {6145, 285, QT_TR_NOOP("Always on Top")},
        {6420, 285, QT_TR_NOOP("Strip Extras")},
    };
    for (int i = 0; i < 3; ++i) {
        auto *b = gxCreateButton(this, design, QStringLiteral("gxButtons_H7_%1").arg(i),
                                 twipsRect(0, pictures[i].top, 435, pictures[i].height));
        b->setToolTip(tr(pictures[i].tip));
        b->setIndex(i);
        connect(b, &gxButtons_H::Click, this, [this, i] { modeButton_clicked(i); });
        m_modeButtons << b;
    }

    m_panelToggle = new QPushButton(QStringLiteral("....."), this);
    m_panelToggle->setObjectName(QStringLiteral("Command1"));
    m_panelToggle->setAccessibleName(tr("Show or hide the channel panel"));
    m_panelToggle->setGeometry(twipsRect(7390, 2580, 135, 1095));
    m_panelToggle->setFont(makeFont(QStringLiteral("Arial"), 8.25, true));
    m_panelToggle->setFocusPolicy(Qt::NoFocus);
    connect(m_panelToggle, &QPushButton::clicked, this, &MainWindow::panelToggle_clicked);

    const QFont terminal = makeFont(QStringLiteral("Terminal"), 9);
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        l->setGeometry(twipsRect(7560, 480 + 600 * i, 795, 495));
        l->setFont(terminal);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setLabelColour(l, bgr(0x808080));
        m_numberLabels << l;

        auto *b = gxCreateButton(this, design, QStringLiteral("gxButtons_H1_%1").arg(i),
                                 twipsRect(8370, 480 + 600 * i, 3135, 615));
        b->setIndex(i);
        connect(b, &gxButtons_H::Click, this, [this, i] { channelButton_clicked(i); });
        m_channelButtons << b;
        // A screen reader reads the number as the button's label.
        m_numberLabels[i]->setBuddy(b);
    }

    m_pageScroll = new QScrollBar(Qt::Vertical, this);
    m_pageScroll->setObjectName(QStringLiteral("VScroll1"));
    m_pageScroll->setAccessibleName(tr("Channel pages"));
    m_pageScroll->setGeometry(twipsRect(11520, 480, 255, 4215));
    m_pageScroll->setRange(0, 0);
    m_pageScroll->setSingleStep(1);
    m_pageScroll->setPageStep(7);
    connect(m_pageScroll, &QScrollBar::valueChanged, this, &MainWindow::pageScroll_valueChanged);

    auto whiteLabel = [this](const QString &text, const QRect &r, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(r);
        setLabelColour(l, Qt::white);
        return l;
    };
    m_panelTitle = whiteLabel(tr("Vistrel channels"), twipsRect(8940, 120, 1995, 255), "Label2");
    m_panelTitle->setAlignment(Qt::AlignCenter);
    m_yearCaption = whiteLabel(tr("Year:"), twipsRect(9060, 4800, 375, 255), "Label8");

    m_countrySelector = new QComboBox(this);
    m_countrySelector->setObjectName(QStringLiteral("Combo1"));
    m_countrySelector->setAccessibleName(tr("Country"));
    m_countrySelector->setGeometry(twipsRect(9460, 4740, 1460, 315));
    m_countrySelector->setPlaceholderText(tr("Select country"));
    m_countrySelector->setEditable(false);
    // Names with spaces typed in quick succession pick their item.
    new TypeAhead(m_countrySelector);

    m_applyCountryButton = gxCreateButton(this, design, QStringLiteral("gxButtons_H8"), twipsRect(10900, 4740, 430, 300));
    m_applyCountryButton->setToolTip(tr("Apply country"));
    connect(m_applyCountryButton, &gxButtons_H::Click, this, &MainWindow::applyCountryButton_clicked);

    m_versionLabel = whiteLabel(QStringLiteral("1.0"), twipsRect(7680, 5640, 315, 255), "ver");

    // A one-pixel line: it has end points but no Left of its own.
    m_volumeRule = new QFrame(this);
    m_volumeRule->setObjectName(QStringLiteral("Line1"));
    m_volumeRule->setGeometry(QRect(QPoint(twips::toPx(7620), twips::toPx(5580)),
                             QPoint(twips::toPx(11880), twips::toPx(5580))));
    m_volumeRule->setAutoFillBackground(true);
    QPalette lp = m_volumeRule->palette();
    lp.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    m_volumeRule->setPalette(lp);

    m_volumeCaption = whiteLabel(tr("Volume:"), twipsRect(8700, 5640, 855, 375), "Label3");
    m_volumeLabel = new QLabel(this);
    m_volumeLabel->setObjectName(QStringLiteral("Label4"));
    // Its name is the number it shows; what the number is, is its description.
    m_volumeLabel->setAccessibleDescription(tr("Volume"));
    m_volumeLabel->setGeometry(twipsRect(8700, 5940, 735, 495));
    m_volumeLabel->setFont(makeFont(QStringLiteral("Terminal"), 18));
    m_volumeLabel->setAlignment(Qt::AlignCenter);
    m_volumeLabel->setAutoFillBackground(true);
    QPalette vp = m_volumeLabel->palette();
    vp.setColor(QPalette::Window, QColor(192, 192, 192));
    vp.setColor(QPalette::WindowText, QColor(0, 192, 0));
    m_volumeLabel->setPalette(vp);
    m_volumeCaption->setBuddy(m_volumeLabel);

    const struct { int left, width; const char *tip; } volume[] = {
        {9735, 780, QT_TR_NOOP("Lower volume")},
        {10560, 1335, QT_TR_NOOP("Raise volume")},
    };
    for (int i = 0; i < 2; ++i) {
        auto *b = gxCreateButton(this, design, QStringLiteral("gxButtons_H2_%1").arg(i),
                                 twipsRect(volume[i].left, 5700, volume[i].width, 915));
        b->setToolTip(tr(volume[i].tip));
        b->setIndex(i);
        connect(b, &gxButtons_H::Click, this, [this, i] { volumeButton_clicked(i); });
        m_volumeButtons << b;
    }

    // Kept off the window to its left; its picture is never seen but moves
    // with the panel like every other control.
    m_splashFrame = new QFrame(this);
    m_splashFrame->setObjectName(QStringLiteral("Frame2"));
    m_splashFrame->setGeometry(twipsRect(-12000, 0, 7550, 6735));
    m_splashFrame->hide();
    m_splashPicture = new QLabel(m_splashFrame);
    m_splashPicture->setObjectName(QStringLiteral("Image1"));
    m_splashPicture->setPixmap(QPixmap(QStringLiteral(":/assets/splash.jpg")));
    m_splashPicture->setMouseTracking(true);
    m_splashPicture->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void MainWindow::load()
{
    m_splashWindow = new SplashWindow(m_versionLabel);
    m_splashWindow->show();
    // The splash must be painted before the slow steps below start.
    QCoreApplication::processEvents();

    m_layoutWidth = m_designWidth = outerWidth();
    m_layoutHeight = m_designHeight = outerHeight();

    Keyboardhandler::hookKeyboard(this);
    mouse::hookWheel(this);
    setupChannelKeys();
    // A double click on the picture toggles full screen.
    m_videoSurface->installEventFilter(this);
    // Once the selector's open list closes, picked or not, the keys go back
    // to the channels: only a pick changes the country.
    m_countrySelector->view()->window()->installEventFilter(this);
    // The wheel pages the list over the country selector too, but picks no
    // country there (see eventFilter).
    m_countrySelector->installEventFilter(this);

    for (auto *b : m_channelButtons)
        b->setCaptionAlign(0);

    m_countrySelector->addItem(allCountries());
    m_countrySelector->setCurrentIndex(0);

    m_videoSurface->loadSettings(QCoreApplication::applicationDirPath() + QStringLiteral("/v.swf"));

    for (auto *b : m_channelButtons)
        b->setEnabled(false);

    // The splash steps let pending window events run, as the start-up order requires.
    QCoreApplication::processEvents();
    m_splashWindow->hide();

    // Without a catalogue server there is nothing to update: the stored
    // catalogue is listed with the window, no update window in between.
    if (m_settings.primary.isEmpty() && m_settings.fallback.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            if (m_listShown || m_unloading)
                return;
            loadChannelsFromFile();
            loadChannels(false);
        });
        return;
    }
    m_updateTimer->start();
}

void MainWindow::unload()
{
    if (m_unloading)
        return;
    m_unloading = true;
    // An update still waiting for a server must not write after this.
    if (m_updateWindow)
        m_updateWindow->abortUpdate();

    saveAtClose();
    Keyboardhandler::unhookKeyboard();
    mouse::unhookWheel();
    // The player stops while every window it draws into still exists: the
    // windows are hidden next, and a hidden window may lose its X window.
    if (MpvPlayer *player = m_videoSurface->player())
        player->release();

    // Whoever runs the program ends it here (see main), update window and
    // all, at once.
    emit unloaded();
}

// Every record of the catalogue file is saved whatever country is applied:
// the file is loaded again with all countries, then written. The playlists'
// rows are never saved, so the last load leaves them out; with a list of
// millions the close would otherwise load them all once more.
void MainWindow::saveAtClose()
{
    m_channels.setSources({});
    m_countrySelector->setCurrentIndex(0);
    applyCountry();
    loadChannels(false);
    saveToFile();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const QString question = m_closeConfirmed || !m_closeQuestion ? QString() : m_closeQuestion();
    if (!question.isEmpty()) {
        // Answered later, without a nested loop: Yes closes again.
        event->ignore();
        MessageBox::ask(this, question, tr("Stop and close"), [this](bool yes) {
            if (!yes)
                return;
            m_closeConfirmed = true;
            close();
        });
        return;
    }
    unload();
    event->accept();
}

void MainWindow::volumeTimer_timeout()
{
    showVolume();
}

void MainWindow::updateTimer_timeout()
{
    m_updateTimer->stop();
    if (!m_updateWindow) {
        m_updateWindow = new UpdateWindow(CatalogueServers{m_settings.primary, m_settings.fallback, m_settings.key});
        // A server may answer with a standard playlist instead of a catalogue.
        m_updateWindow->setReplyConverter(&playlistrecords::catalogueFromReply);
        connect(m_updateWindow, &UpdateWindow::replyStored, this, &MainWindow::catalogueReplyStored);
        // The stored file first, then its first page.
        connect(m_updateWindow, &UpdateWindow::loadRequested, this, [this] {
            loadChannelsFromFile();
            loadChannels(false);
        });
    }
    m_updateWindow->show();
}

void MainWindow::showVolume()
{
    m_volumeLabel->setText(QString::number(volumeControl::getVolume()));
}

void MainWindow::terminateQuietly()
{
    if (m_unloading)
        return;
    m_unloading = true;
    if (m_updateWindow)
        m_updateWindow->abortUpdate();
    // Nobody may be at the screen, and the screen may be gone: what would be
    // a message box goes to stderr. The program ends next, so the handler
    // stays.
    MessageBox::setHandler([](const MessageBox::Message &m) {
        std::fprintf(stderr, "vistrel: %s\n", qPrintable(m.text));
    });

    saveAtClose();
    // The key watcher's own X connection is left to the process end: closing
    // it on a dead server ends the process with an I/O error.
    mouse::unhookWheel();
    // Neither the player's release nor unloaded() (whose handler hides the
    // windows): with the X server gone or frozen both wait for answers that
    // never come. The caller ends the process, which ends the player too.
}

// ---------------------------------------------------------------------------
// Catalogue

void MainWindow::loadChannelsFromFile()
{
    // The load replaces the list a search was made in.
    closeSearch();
    for (int k = 0; k < 7; ++k)
        m_channelButtons[k]->setEnabled(true);

    // A load of its own supersedes a list still being built elsewhere.
    ++m_loadGeneration;
    QStringList countries;
    const auto state = m_channels.loadFile(QString::fromLatin1(cataloguefile::FileName), currentFilter(),
                                           selectorItems(), &countries);
    if (state == ChannelList::FileState::Missing)
        loadFallbackRows();
    m_countrySelector->addItems(countries);

    for (int k = m_channels.masterCount; k < 7; ++k)
        m_channelButtons[k]->setEnabled(false);
}

void MainWindow::loadFallbackRows()
{
    // The rows themselves come with the load; this is the word that goes with them.
    MessageBox::show(tr("Vistrel is running in debug mode, if you believe this shouldn't be the case "
                        "please reinstall the program from ") + VendorAddress);
}

void MainWindow::saveToFile()
{
    QString error;
    switch (m_channels.save(QString::fromLatin1(cataloguefile::FileName), &error)) {
    case ChannelList::SaveResult::Saved:
        break;
    case ChannelList::SaveResult::FileMissing:
        MessageBox::show(tr("Unable to update your favorites. User file not found."));
        break;
    case ChannelList::SaveResult::NotSaved:
        MessageBox::show(tr("Unable to update your favorites. ") + error);
        break;
    }
}

void MainWindow::applyCountry()
{
    loadChannelsFromFile();
    loadChannels(false);
}

void MainWindow::applyCountryButton_clicked()
{
    applyCountry();
}

// ---------------------------------------------------------------------------
// Page view

void MainWindow::loadChannels(bool showFavorites)
{
    m_countrySelector->setEnabled(true);
    m_applyCountryButton->setEnabled(true);

    m_pageScroll->setValue(0);

    // Favourites only, when asked for here or chosen from the menu.
    {
        const ChannelListModel::Reset reset(m_model);
        m_channels.buildView(showFavorites || m_favouritesOnly);
    }
    showView();
}

// The page of the view just built: scroll range, captions, first page.
void MainWindow::showView()
{
    // A channel asked to be revealed (a new playlist's first) opens its page
    // in the next list shown, if that list has it.
    int first = 0;
    if (const int row = m_channels.firstViewRow(std::exchange(m_reveal, {})); row >= 0)
        first = std::min(row, ChannelList::lastPageStart(m_channels.viewCount));
    {
        // The range shrinks before the captions are set; the value is already 0.
        const QSignalBlocker block(m_pageScroll);
        m_pageScroll->setMaximum(ChannelList::lastPageStart(m_channels.viewCount));
        m_pageScroll->setValue(first);
    }

    for (int k = 0; k < 7; ++k) {
        const int row = first + k;
        m_channelButtons[k]->setCaption(row < m_channels.viewCount ? captionOf(row) : QString());
        m_channelButtons[k]->setTag(QString::number(row));
        m_numberLabels[k]->setText(QString::number(row + 1));
    }
    showNoChannels(m_channels.viewCount == 0 && m_channels.catalogueEmpty);
    if (m_channels.viewCount > 0)
        startuptrace::mark("first-page");
    // The mark follows the current channel to wherever the rebuild put it.
    followCurrent();
    markCurrent();
    showPage();
    if (m_prepareTimer)
        m_prepareTimer->start();
    if (!m_listShown) {
        m_listShown = true;
        emit channelListShown();
        // The channel of the last run, if it is still listed.
        const QByteArray resume = std::exchange(m_resumeAddress, {});
        const int row = m_channels.firstViewRow(resume);
        if (row >= 0)
            zapToRow(row);
    }
}

// What the page's buttons show beyond their captions: logos, asked for by
// whoever keeps them for the rows on this page and the next.
void MainWindow::showPage()
{
    QList<QByteArray> addresses;
    const int first = m_pageScroll->value();
    for (int k = 0; k < 7; ++k) {
        const size_t row = size_t(first + k);
        const QByteArray address = row < m_channels.viewTable.size() ? m_channels.viewTable[row].address : QByteArray();
        showLogo(k, m_logos.value(address));
        if (!address.isEmpty())
            addresses << address;
    }
    for (int row = first + 7; row < first + 14 && size_t(row) < m_channels.viewTable.size(); ++row)
        addresses << m_channels.viewTable[size_t(row)].address;
    refreshGuideTips();
    emit pageShown(addresses);
}

void MainWindow::setChannelLogo(const QByteArray &address, const QImage &logo)
{
    // Prepared for the button: the picture's top-left pixel is its key colour.
    const QImage prepared = LogoCache::prepared(logo, 24, QColor(255, 0, 255));
    // Kept for the pages the viewer comes back to, within a bound.
    if (m_logos.size() >= LogoCache::MaxMemoryEntries)
        m_logos.clear();
    m_logos.insert(address, prepared);
    const int first = m_pageScroll->value();
    for (int k = 0; k < 7; ++k) {
        const size_t row = size_t(first + k);
        if (row < m_channels.viewTable.size() && m_channels.viewTable[row].address == address)
            showLogo(k, prepared);
    }
}

// A prepared logo on channel button k (24 x 24 pixels), or no picture.
void MainWindow::showLogo(int k, const QImage &prepared)
{
    if (prepared.isNull()) {
        m_channelButtons[k]->setPicture(GxPicture());
        return;
    }
    m_channelButtons[k]->setPictureSize(1);
    m_channelButtons[k]->setPicture(GxPicture(prepared, GxPicture::Type::Bitmap));
}

void MainWindow::setChannelSources(std::vector<ChannelList::Source> sources)
{
    m_channels.setSources(sources);
    // Before the first load nothing is shown yet; that load takes them.
    if (!m_listShown || m_unloading)
        return;
    // A playlist of any size arrives while the viewer watches: the list is
    // built on a worker with the selected country, as a load would, and put
    // in place at once when done. A load of the window's own meanwhile wins.
    const ChannelList::Filter filter = currentFilter();
    const QSet<QString> known = selectorItems();
    const quint64 generation = ++m_loadGeneration;
    const QString path = QFileInfo(QString::fromLatin1(cataloguefile::FileName)).absoluteFilePath();
    m_reload.setFuture(QtConcurrent::run([sources = std::move(sources), filter, known, path, generation,
                                          marks = m_channels.favourites(), favouritesOnly = m_favouritesOnly] {
        auto r = std::make_shared<Reload>();
        r->generation = generation;
        r->list.setSources(sources);
        r->list.setFavourites(marks);
        r->list.loadFile(path, filter, known, &r->countries);
        // The group applied came only from a source that is gone: the list
        // falls back to every channel rather than showing none.
        if (!filter.fillMode && !filter.allSelected && !r->list.presentCountries.contains(filter.selected)) {
            ChannelList::Filter all = filter;
            all.allSelected = true;
            r->countries.clear();
            r->list.loadFile(path, all, known, &r->countries);
            r->selectionGone = true;
        }
        r->list.buildView(favouritesOnly);
        return r;
    }));
}

void MainWindow::reload_finished()
{
    const std::shared_ptr<Reload> r = m_reload.future().takeResult();
    if (!r || r->generation != m_loadGeneration || m_unloading)
        return;
    closeSearch();
    {
        const ChannelListModel::Reset reset(m_model);
        m_channels = std::move(r->list);
    }
    // The previous list's rows were just freed, the worker's scratch before.
    freedmemory::release();
    m_countrySelector->addItems(r->countries);
    // Groups of a removed source leave the selector (the first item is "All").
    for (int i = m_countrySelector->count() - 1; i > 0; --i) {
        if (!m_channels.presentCountries.contains(m_countrySelector->itemText(i)) && m_countrySelector->itemText(i) != m_countrySelector->currentText())
            m_countrySelector->removeItem(i);
    }
    if (r->selectionGone) {
        const int gone = m_countrySelector->currentIndex();
        m_countrySelector->setCurrentIndex(0);
        if (gone > 0)
            m_countrySelector->removeItem(gone);
    }
    for (int k = 0; k < 7; ++k)
        m_channelButtons[k]->setEnabled(k < m_channels.masterCount);
    {
        const QSignalBlocker block(m_pageScroll);
        m_pageScroll->setValue(0);
    }
    showView();
    markCurrent();
}

QSet<QString> MainWindow::selectorItems() const
{
    QSet<QString> items;
    for (int i = 0; i < m_countrySelector->count(); ++i)
        items.insert(m_countrySelector->itemText(i));
    return items;
}

ChannelList::Filter MainWindow::currentFilter() const
{
    ChannelList::Filter filter;
    filter.fillMode = m_countrySelector->count() < 2;
    filter.selected = m_countrySelector->currentText();
    // Item 0, whatever language it is written in.
    filter.allSelected = m_countrySelector->currentIndex() <= 0;
    return filter;
}

void MainWindow::setPlaylistSources(const QList<QPair<QString, QString>> &sources)
{
    m_playlistSources = sources;
}

void MainWindow::setStatusText(const QString &text, bool transient)
{
    if (!m_status)
        m_status = new StatusLine(this);
    m_status->setStrip(titleStrip());
    if (transient)
        m_status->showMessage(text);
    else if (text.isEmpty())
        m_status->clearProgress();
    else
        m_status->setProgress(text);
}

// The panel's title line, from the numbers' column to the scroll bar's
// right edge: where the status line and the search field sit over it.
QRect MainWindow::titleStrip() const
{
    const QRect title = m_panelTitle->geometry();
    return QRect(m_numberLabels[0]->x(), title.y(), m_pageScroll->geometry().right() - m_numberLabels[0]->x(), title.height());
}

bool MainWindow::inChannelPanel(const QPoint &pos) const
{
    return !m_panelHidden && pos.x() >= m_numberLabels[0]->x() - 4;
}

// Over the picture: the viewing modes and the playing channel's commands,
// so a viewer who stripped the frame and hid the panel always has a way back.
void MainWindow::showPictureMenu(const QPoint &globalPos)
{
    using namespace commands;
    syncCommandStates();
    QMenu menu(this);
    addCommand(menu, FullScreen);
    if (!m_fullScreenOn) {
        addCommand(menu, OnTop);
        addCommand(menu, StripExtras);
        menu.addAction(m_panelHidden ? tr("Show channel panel") : tr("Hide channel panel"), this,
                       &MainWindow::panelToggle_clicked);
    }
    menu.addSeparator();
    if (!m_tuner->playing().address.isEmpty()) {
        addCommand(menu, Favourite, playingIsFavourite() ? tr("Remove from favourites") : tr("Add to favourites"));
        addCommand(menu, Info, tr("What is on"));
        if (m_archiveOffered)
            addCommand(menu, WatchFromStart);
        // Pause where it can hold the picture (the pause buffer, an
        // archive); Live where the picture is not.
        if (m_archivePlaying || m_videoSurface->backBufferMinutes() > 0 || m_videoSurface->isPaused())
            addCommand(menu, Pause, m_videoSurface->isPaused() ? tr("Play") : tr("Pause"));
        if (m_archivePlaying || m_videoSurface->isPaused() || m_videoSurface->behindLive() >= LiveBuffer::LiveMarginSeconds)
            addCommand(menu, Live);
        addCommand(menu, Record, m_recordingThis ? tr("Stop recording") : tr("Record"));
        if (m_menuExtras) {
            menu.addSeparator();
            m_menuExtras(menu);
        }
    }
    addCommand(menu, Guide);
    addCommand(menu, Recordings);
    addCommand(menu, Mute, m_videoSurface->isMuted() ? tr("Sound on") : tr("Mute"));
    menu.addAction(tr("Keys"), this, &MainWindow::showKeys);
    addCommand(menu, Preferences);
    menu.exec(globalPos);
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_fullScreenOn || (m_videoSurface->geometry().contains(event->pos()) && !inChannelPanel(event->pos()))) {
        showPictureMenu(event->globalPos());
        return;
    }
    if (!inChannelPanel(event->pos()) || m_fullScreenOn) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    // A channel button: its own entries first.
    for (int k = 0; k < 7; ++k) {
        const int row = m_channelButtons[k]->Tag().toInt();
        if (!m_channelButtons[k]->geometry().contains(event->pos()) || !m_channelButtons[k]->isEnabled() || row < 0 ||
            row >= m_channels.viewCount)
            continue;
        const QByteArray address = m_channels.viewTable[size_t(row)].address;
        const bool favourite = m_channels.viewTable[size_t(row)].isFavourite();
        menu.addAction(favourite ? tr("Remove from favourites") : tr("Add to favourites"), this,
                       [this, address, favourite] { emit favouriteChangeRequested(address, !favourite); });
        menu.addSeparator();
    }
    using namespace commands;
    syncCommandStates();
    addCommand(menu, Search);
    addCommand(menu, FavouritesOnly);
    addCommand(menu, Grid);
    addCommand(menu, Guide);
    addCommand(menu, AddGuideAddress);
    QMenu *removeGuide = menu.addMenu(tr("Remove guide"));
    removeGuide->setEnabled(!m_guideSources.isEmpty());
    for (const QString &address : std::as_const(m_guideSources))
        removeGuide->addAction(plaintext::menuText(logging::maskedAddress(address)), this, [this, address] { emit removeGuideRequested(address); });
    menu.addSeparator();
    addCommand(menu, AddPlaylistFile);
    addCommand(menu, AddPlaylistAddress);
    addCommand(menu, AddAccount);
    QMenu *remove = menu.addMenu(tr("Remove playlist"));
    remove->setEnabled(!m_playlistSources.isEmpty());
    for (const auto &source : std::as_const(m_playlistSources)) {
        const QString address = source.first;
        remove->addAction(plaintext::menuText(source.second), this, [this, address] { emit removePlaylistRequested(address); });
    }
    menu.addSeparator();
    addCommand(menu, Playlists);
    menu.addSeparator();
    menu.addAction(tr("Keys"), this, &MainWindow::showKeys);
    addCommand(menu, Preferences);
    menu.exec(event->globalPos());
}

void MainWindow::showNoChannels(bool show)
{
    if (!show) {
        if (m_emptyState)
            m_emptyState->hide();
        return;
    }
    if (!m_emptyState) {
        // Over the picture, where a new viewer looks: what to do, and the
        // two ways to do it.
        m_emptyState = new QWidget(this);
        m_emptyState->setObjectName(QStringLiteral("emptyState"));
        m_emptyState->setAutoFillBackground(true);
        QPalette dark = m_emptyState->palette();
        dark.setColor(QPalette::Window, QColor(24, 24, 24));
        m_emptyState->setPalette(dark);
        auto *hint = new QLabel(tr("No channels yet. Add a playlist or a provider account to watch television "
                                     "(or start Vistrel with --primary ADDRESS, see vistrel --help)."),
                                  m_emptyState);
        hint->setObjectName(QStringLiteral("noChannels"));
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        setLabelColour(hint, Qt::white);
        auto *addPlaylist = new QPushButton(tr("Add playlist…"), m_emptyState);
        addPlaylist->setObjectName(QStringLiteral("emptyAddPlaylist"));
        auto *from = new QMenu(addPlaylist);
        from->addAction(m_commands->action(QLatin1String(commands::AddPlaylistFile)));
        from->addAction(m_commands->action(QLatin1String(commands::AddPlaylistAddress)));
        addPlaylist->setMenu(from);
        auto *addAccount = new QPushButton(tr("Add account…"), m_emptyState);
        addAccount->setObjectName(QStringLiteral("emptyAddAccount"));
        connect(addAccount, &QPushButton::clicked, m_commands->action(QLatin1String(commands::AddAccount)), &QAction::trigger);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(addPlaylist);
        buttons->addWidget(addAccount);
        buttons->addStretch();
        auto *layout = new QVBoxLayout(m_emptyState);
        layout->addStretch();
        layout->addWidget(hint);
        layout->addLayout(buttons);
        layout->addStretch();
    }
    placeEmptyState();
    m_emptyState->show();
    m_emptyState->raise();
}

// In the middle of the picture, whatever its size.
void MainWindow::placeEmptyState()
{
    if (!m_emptyState)
        return;
    const QRect picture = m_videoSurface->geometry();
    const QSize size(std::min(picture.width() - 16, 440), std::min(picture.height() - 16, 170));
    m_emptyState->setGeometry(QRect(picture.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void MainWindow::pageScroll_valueChanged(int value)
{
    for (int k = 0; k < 7; ++k) {
        const int row = value + k;
        m_channelButtons[k]->setCaption(size_t(row) < m_channels.viewTable.size() ? captionOf(row) : QString());
        m_channelButtons[k]->setTag(QString::number(row));
        m_numberLabels[k]->setText(QString::number(row + 1));
    }
    markCurrent();
    showPage();
}

// A star beside the number of each favourite on the page (never in the
// caption, which stays the record's title), and a line under the selector
// while only favourites are listed.
void MainWindow::showFavouriteMarks()
{
    for (int k = 0; k < 7; ++k) {
        const int row = m_channelButtons[k]->Tag().toInt();
        const bool favourite = row >= 0 && row < m_channels.viewCount && m_channels.viewTable[size_t(row)].isFavourite();
        if (!favourite) {
            if (k < m_stars.size())
                m_stars[k]->hide();
            continue;
        }
        while (m_stars.size() <= k) {
            const QRect number = m_numberLabels[m_stars.size()]->geometry();
            auto *star = new QLabel(QStringLiteral("\u2605"), this);
            star->setObjectName(QStringLiteral("favouriteMark_%1").arg(m_stars.size()));
            star->setGeometry(number.x(), number.y(), 16, number.height());
            star->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            star->setAttribute(Qt::WA_TransparentForMouseEvents);
            setLabelColour(star, QColor(0xFF, 0xC8, 0x00));
            star->setToolTip(tr("Favourite"));
            star->hide();
            m_stars << star;
        }
        m_stars[k]->show();
        m_stars[k]->raise();
    }
    if (m_favouritesOnly && !m_favouritesLine) {
        const QRect combo = m_countrySelector->geometry();
        m_favouritesLine = new QLabel(tr("\u2605 Favourites only (right-click to show all)"), this);
        m_favouritesLine->setObjectName(QStringLiteral("favouritesOnlyLine"));
        m_favouritesLine->setGeometry(m_numberLabels[0]->x(), combo.bottom() + 4, m_pageScroll->geometry().right() - m_numberLabels[0]->x(),
                                      combo.height());
        m_favouritesLine->setAlignment(Qt::AlignCenter);
        m_favouritesLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        setLabelColour(m_favouritesLine, QColor(0xFF, 0xC8, 0x00));
    }
    if (m_favouritesLine)
        m_favouritesLine->setVisible(m_favouritesOnly);
}

void MainWindow::markCurrent()
{
    showFavouriteMarks();
    const QString highlight = isSearching() && m_highlight >= 0 ? QString::number(m_highlight) : QString();
    for (int k = 0; k < 7; ++k) {
        const bool current = m_channelButtons[k]->Tag() == m_markedRow;
        // Search results: the one Enter would play is yellow.
        const bool highlighted = !current && !highlight.isEmpty() && m_channelButtons[k]->Tag() == highlight;
        setLabelColour(m_numberLabels[k], bgr(current ? 0x80FF80 : highlighted ? 0x00FFFF : 0x808080));
    }
}

void MainWindow::channelButton_clicked(int index)
{
    m_tuner->tuneToRow(m_channelButtons[index]->Tag().toInt());
}

// A choice made a channel current: its row comes into sight and is marked.
void MainWindow::tuner_currentChanged(int row)
{
    if (row >= 0)
        scrollToShow(row);
    m_markedRow = row >= 0 ? QString::number(row) : QString();
    if (isSearching() && row >= 0)
        m_highlight = row;
    markCurrent();
}

void MainWindow::wheelTurned(int keys, int rotation, int x, int y)
{
    Q_UNUSED(keys);
    Q_UNUSED(x);
    Q_UNUSED(y);
    const int p = ChannelList::wheelTarget(m_pageScroll->value(), rotation, m_channels.viewCount);
    // A value outside the range is refused and the page stays.
    if (p >= m_pageScroll->minimum() && p <= m_pageScroll->maximum())
        m_pageScroll->setValue(p);
}

// The picture started or ended: in full screen the layout is made again.
void MainWindow::videoSurface_reported()
{
    if (m_fullScreenOn)
        fitPictureToScreen();
}

// ---------------------------------------------------------------------------
// Finding and switching channels

void MainWindow::setupChannelKeys()
{
    m_keys = new ChannelKeys(this, m_commands);
    connect(m_keys, &ChannelKeys::stepRequested, this, [this](int steps, bool held) {
        if (!held) {
            m_heldMoved = false;
            zapBy(steps, true);
            return;
        }
        // Held: the mark runs through the list; only where it stops plays.
        zapBy(steps, false);
        m_heldMoved = true;
        m_heldTimer->start();
    });
    auto startHeld = [this] {
        m_heldTimer->stop();
        if (!m_heldMoved)
            return;
        m_heldMoved = false;
        m_tuner->playCurrent();
    };
    connect(m_keys, &ChannelKeys::stepReleased, this, startHeld);
    m_prepareTimer = new QTimer(this);
    m_prepareTimer->setSingleShot(true);
    m_prepareTimer->setInterval(400);
    connect(m_prepareTimer, &QTimer::timeout, this, [this] { m_tuner->prepareNeighbours(); });
    m_heldTimer = new QTimer(this);
    m_heldTimer->setSingleShot(true);
    // Some keyboards send no release between repeats: the pause starts it.
    m_heldTimer->setInterval(600);
    connect(m_heldTimer, &QTimer::timeout, this, startHeld);

    m_digitTimer = new QTimer(this);
    m_digitTimer->setSingleShot(true);
    m_digitTimer->setInterval(1500);
    connect(m_digitTimer, &QTimer::timeout, this, &MainWindow::digitTimer_timeout);
    connect(m_keys, &ChannelKeys::digitTyped, this, [this](int digit) {
        if (m_digits.size() >= 7)
            return;
        m_digits += QString::number(digit);
        m_videoSurface->showNote(m_digits + QLatin1Char('_'), 0);
        setStatusText(tr("Channel ") + m_digits + QLatin1Char('_'));
        m_digitTimer->start();
    });
}

// What each command of the table does. Steps from the keyboard come as
// ChannelKeys::stepRequested (a held key only moves the mark); triggered
// from a menu or MPRIS they start at once.
void MainWindow::connectCommands()
{
    using namespace commands;
    const auto on = [this](const char *id, auto &&handler) {
        connect(m_commands->action(QLatin1String(id)), &QAction::triggered, this, handler);
    };
    on(PreviousChannel, [this] { zapBy(-1); });
    on(NextChannel, [this] { zapBy(1); });
    on(PageUp, [this] { zapBy(-7); });
    on(PageDown, [this] { zapBy(7); });
    on(FirstChannel, [this] { zapToRow(0); });
    on(LastChannel, [this] { zapToRow(m_channels.viewCount - 1); });
    on(PlayNumber, [this] {
        if (!m_digits.isEmpty())
            digitTimer_timeout();
    });
    on(Back, [this] {
        // From the archive, Backspace is the way back to live television.
        if (m_archivePlaying)
            emit liveRequested();
        else
            zapBack();
    });
    on(Pause, [this] {
        m_videoSurface->setPaused(!m_videoSurface->isPaused());
        emit pausedChanged(m_videoSurface->isPaused());
    });
    on(Live, [this] { emit liveRequested(); });
    on(Tracks, [this] {
        if (!m_menuExtras)
            return;
        // Over the picture's middle; it goes when closed.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        m_menuExtras(*menu);
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(m_videoSurface->mapToGlobal(m_videoSurface->rect().center()));
    });
    on(Subtitles, [this] { emit subtitlesToggleRequested(); });
    on(StreamInfo, [this] { emit streamInfoToggleRequested(); });
    on(WatchFromStart, [this] { emit watchFromStartRequested(); });
    on(Record, [this] { emit recordRequested(); });
    on(Recordings, [this] { emit recordingsRequested(); });
    on(SeekBack, [this] { emit seekRequested(-10); });
    on(SeekForward, [this] { emit seekRequested(10); });
    on(SeekBackMinute, [this] { emit seekRequested(-60); });
    on(SeekForwardMinute, [this] { emit seekRequested(60); });
    on(PlayAgain, [this] { playAgain(); });
    on(Stop, [this] { m_videoSurface->stopStream(); });
    on(FullScreen, [this] { toggleFullScreen(); });
    on(OnTop, [this] {
        if (!m_fullScreenOn)
            alwaysOnTopClick();
    });
    on(StripExtras, [this] {
        if (!m_fullScreenOn && !isMaximized())
            stripExtrasClick();
    });
    on(Mute, [this] { toggleMute(); });
    on(VolumeUp, [this] { volumeButton_clicked(1); });
    on(VolumeDown, [this] { volumeButton_clicked(0); });
    on(Search, [this] { openSearch(); });
    on(Favourite, [this] {
        const QByteArray address = m_tuner->playing().address;
        if (!address.isEmpty())
            emit favouriteChangeRequested(address, !playingIsFavourite());
    });
    on(FavouritesOnly, [this] { showFavouritesOnly(!m_favouritesOnly); });
    on(Guide, [this] { emit guideRequested(); });
    on(Grid, [this] { emit gridRequested(); });
    on(Info, [this] { emit infoRequested(); });
    on(AddGuideAddress, [this] {
        bool ok = false;
        const QString address = QInputDialog::getText(this, tr("Add guide address"),
                                                      tr("Address of an XMLTV guide (http or https, gzip or not):"),
                                                      QLineEdit::Normal, QString(), &ok).trimmed();
        if (ok && !address.isEmpty())
            emit addGuideRequested(address);
    });
    on(AddPlaylistFile, [this] {
        const QString file = PlaylistsWindow::askForFile(this, m_playlistFolder);
        if (!file.isEmpty())
            emit addPlaylistRequested(file);
    });
    on(AddAccount, [this] { emit addAccountRequested(); });
    on(AddPlaylistAddress, [this] {
        const QString address = PlaylistsWindow::askForAddress(this);
        if (!address.isEmpty())
            emit addPlaylistRequested(address);
    });
    on(Playlists, [this] { emit playlistsWindowRequested(); });
    on(Preferences, [this] { emit preferencesRequested(); });
    on(Quit, [this] { close(); });
}

// The playing channel's favourite mark: the viewer's when there is one,
// else the record's own (a catalogue's "1"), as the button's menu reads it.
bool MainWindow::playingIsFavourite() const
{
    const ListedChannel &playing = m_tuner->playing();
    const ChannelList::Marks &marks = m_channels.favourites();
    return marks && marks->contains(playing.address) ? marks->value(playing.address) : playing.isFavourite();
}

// A command in a menu: the table's action itself, or an entry of the
// moment's own text (a state the action cannot name) that runs it and
// shows its keys.
QAction *MainWindow::addCommand(QMenu &menu, const char *id, const QString &text)
{
    QAction *command = m_commands->action(QLatin1String(id));
    if (text.isEmpty()) {
        menu.addAction(command);
        return command;
    }
    QAction *entry = menu.addAction(text, command, &QAction::trigger);
    entry->setShortcuts(command->shortcuts());
    entry->setShortcutContext(Qt::WidgetShortcut);
    return entry;
}

void MainWindow::digitTimer_timeout()
{
    m_digitTimer->stop();
    const QString digits = std::exchange(m_digits, {});
    m_videoSurface->clearNote();
    setStatusText({});
    if (!digits.isEmpty())
        zapToNumber(digits.toInt());
}

void MainWindow::zapToNumber(int number)
{
    m_tuner->tuneToNumber(number);
}

bool MainWindow::canZap() const
{
    return m_model->rowCount() > 1;
}

void MainWindow::zapBy(int steps, bool start)
{
    m_tuner->step(steps, start);
}

void MainWindow::setPreparedChannels(int n)
{
    m_videoSurface->setPreparedLimit(std::clamp(n, 0, 3));
}

void MainWindow::zapToRow(int row, bool start)
{
    m_tuner->tuneToRow(row, start);
}

// The page follows so that the row stays in sight; otherwise the paging
// stays the viewer's.
void MainWindow::scrollToShow(int row)
{
    const int first = m_pageScroll->value();
    int page = first;
    if (row < first)
        page = row;
    else if (row > first + ChannelList::PageSize - 1)
        page = row - (ChannelList::PageSize - 1);
    page = std::clamp(page, m_pageScroll->minimum(), m_pageScroll->maximum());
    if (page != first)
        m_pageScroll->setValue(page);
}

// viewTable was replaced behind the page (search results, or the list
// they were found in): the range, the page from firstRow and the mark.
void MainWindow::showReplacedView(int firstRow)
{
    m_channels.viewCount = int(m_channels.viewTable.size());
    {
        const QSignalBlocker block(m_pageScroll);
        m_pageScroll->setMaximum(ChannelList::lastPageStart(m_channels.viewCount));
        m_pageScroll->setValue(std::min(firstRow, m_pageScroll->maximum()));
    }
    followCurrent();
    pageScroll_valueChanged(m_pageScroll->value());
    if (m_prepareTimer)
        m_prepareTimer->start();
}

void MainWindow::showInfo()
{
    const ListedChannel &playing = m_tuner->playing();
    if (playing.address.isEmpty())
        return;
    // The name (and what is on) over the bottom of the picture for a while.
    const QString title = bidi::isolate(titleOf(playing));
    const QString guide = m_guideLines ? m_guideLines(playing.address, title, true) : QString();
    m_videoSurface->showBanner(guide.isEmpty() ? title : title + QLatin1Char('\n') + guide);
}

void MainWindow::refreshGuideTips()
{
    const int first = m_pageScroll->value();
    for (int k = 0; k < 7; ++k) {
        const size_t row = size_t(first + k);
        QString tip;
        if (m_guideLines && row < m_channels.viewTable.size())
            tip = m_guideLines(m_channels.viewTable[row].address, titleOf(m_channels.viewTable[row]), false);
        if (isSourceRow(int(row))) {
            const QString group = cataloguefile::countryOf(m_channels.viewTable[row].title);
            if (!group.isEmpty())
                tip = tip.isEmpty() ? group : group + QLatin1Char('\n') + tip;
        }
        m_channelButtons[k]->setToolTip(plaintext::toolTip(tip));
    }
}

void MainWindow::setArchiveState(bool offered, bool playing)
{
    m_archiveOffered = offered;
    m_archivePlaying = playing;
}

void MainWindow::playRecording(const QString &file, const QString &title)
{
    m_videoSurface->playFile(file);
    setStatusText(tr("Recording: %1").arg(title));
}

void MainWindow::zapBack()
{
    m_tuner->back();
}

void MainWindow::playAddress(const QByteArray &address)
{
    m_tuner->playAddress(address, m_channels.otherRows);
}

QString MainWindow::titleOf(const QByteArray &storedTitle)
{
    return cataloguefile::decode(ChannelSearch::shownTitle(storedTitle));
}

// Whether a row of the view came from a playlist or an account rather than
// the catalogue file.
bool MainWindow::isSourceRow(int row) const
{
    if (row < 0 || size_t(row) >= m_channels.viewTable.size())
        return false;
    const ListedChannel &c = m_channels.viewTable[size_t(row)];
    if (c.listRow >= 0)
        return c.listRow >= m_channels.fileRows;
    for (const ChannelList::Source &source : m_channels.sources()) {
        if (source.firstRow && source.firstRow->contains(c.address))
            return true;
    }
    return false;
}

// A button's caption: "Title;Country" as the catalogue stores it, a
// right-to-left title and a left-to-right country each reading as written.
// A playlist's or an account's channel shows its name: its group (often
// long: "DE | Nachrichten") is in the selector and the tip.
QString MainWindow::captionOf(int row) const
{
    if (isSourceRow(row))
        return bidi::isolate(m_model->index(row).data(Qt::DisplayRole).toString());
    return bidi::isolateParts(m_model->index(row).data(ChannelListModel::CaptionRole).toString(), QLatin1Char(';'));
}

QString MainWindow::currentTitle() const
{
    return titleOf(m_tuner->playing());
}

// After any rebuild the mark goes where the current channel now is.
void MainWindow::followCurrent()
{
    m_tuner->followList();
    const int row = m_tuner->currentRow();
    m_markedRow = row >= 0 ? QString::number(row) : QString();
}

void MainWindow::playAgain()
{
    m_tuner->playAgain();
}

void MainWindow::toggleMute()
{
    const bool muted = !m_videoSurface->isMuted();
    m_videoSurface->setMuted(muted);
    m_videoSurface->showNote(muted ? tr("Muted") : tr("Sound on"), 2000);
    setStatusText(muted ? tr("Muted") : tr("Sound on"), true);
}

// F, a double click and the desktop's controls: the picture alone, the
// panel and volume controls out of the way until the pointer goes to the
// screen's right edge (the mode button keeps its own full screen).
void MainWindow::toggleFullScreen()
{
    if (m_fullScreenOn) {
        escaped();
        return;
    }
    fullScreenClick();
    m_pictureAlone.clear();
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && w != m_videoSurface && w->isVisible()) {
            m_pictureAlone.append(w);
            w->hide();
        }
    }
    if (!m_panelPeek) {
        m_panelPeek = new QTimer(this);
        m_panelPeek->setInterval(200);
        connect(m_panelPeek, &QTimer::timeout, this, &MainWindow::panelPeek_timeout);
    }
    m_panelPeek->start();
}

// While the picture is alone: the panel shows while the pointer is at the
// right edge or over the panel, and goes again when it leaves.
void MainWindow::panelPeek_timeout()
{
    if (!m_fullScreenOn || m_pictureAlone.isEmpty()) {
        m_panelPeek->stop();
        return;
    }
    const QPoint at = mapFromGlobal(QCursor::pos());
    QRect panel;
    for (const QPointer<QWidget> &w : std::as_const(m_pictureAlone))
        if (w)
            panel |= w->geometry();
    const bool shown = m_pictureAlone.first() && m_pictureAlone.first()->isVisible();
    const bool wanted = rect().contains(at) && (at.x() >= width() - 8 || (shown && panel.adjusted(-8, -8, 8, 8).contains(at)));
    if (wanted == shown)
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_pictureAlone)) {
        if (w) {
            w->setVisible(wanted);
            if (wanted)
                w->raise();
        }
    }
}

void MainWindow::setFavourites(ChannelList::Marks marks)
{
    m_channels.setFavourites(marks);
    if (!marks)
        return;
    // The list shown takes the marks at once; the next load takes them too.
    ChannelList::applyMarks(m_channels.masterTable, marks);
    ChannelList::applyMarks(m_channels.otherRows, marks);
    for (const auto &rows : {m_channels.viewTable.rows(), m_viewBeforeSearch.rows(), m_searchRows}) {
        if (rows)
            ChannelList::applyMarks(*rows, marks);
    }
    if (m_favouritesOnly && !isSearching()) {
        showFavouritesOnly(true);
    } else {
        m_model->marksChanged();
        showFavouriteMarks();
    }
}

void MainWindow::showFavouritesOnly(bool on)
{
    if (isSearching())
        closeSearch();
    m_favouritesOnly = on;
    {
        const QSignalBlocker block(m_pageScroll);
        m_pageScroll->setValue(0);
    }
    {
        const ChannelListModel::Reset reset(m_model);
        m_channels.buildView(on);
    }
    showView();
    markCurrent();
    if (on && m_channels.viewCount == 0)
        setStatusText(tr("No favourites yet: right-click a channel to add it"), true);
}

bool MainWindow::isSearching() const
{
    return m_search && m_search->isVisible();
}

void MainWindow::openSearch()
{
    if (!m_search) {
        m_search = new SearchField(this);
        connect(m_search, &QLineEdit::textChanged, this, &MainWindow::showSearchResults);
        connect(m_search, &SearchField::highlightMoved, this, &MainWindow::moveSearchHighlight);
        connect(m_search, &SearchField::accepted, this, &MainWindow::acceptSearch);
        connect(m_search, &SearchField::closed, this, &MainWindow::closeSearch);
    }
    if (!isSearching()) {
        // Over the panel's title; the list and page come back on Escape.
        m_viewBeforeSearch = m_channels.viewTable;
        m_scrollBeforeSearch = m_pageScroll->value();
        // Across all groups, whatever country or favourites the page shows.
        m_searchRows = m_channels.allRows();
        m_searchIndex.buildFromRows(*m_searchRows);
        m_highlight = -1;
        m_search->setGeometry(titleStrip());
        m_search->clear();
        m_search->show();
        m_search->raise();
    }
    m_search->setFocus();
    m_search->selectAll();
}

void MainWindow::showSearchResults(const QString &text)
{
    if (!isSearching())
        return;
    // Text cleared: the whole list searched, not the page left behind.
    {
        const ChannelListModel::Reset reset(m_model);
        m_channels.viewTable = ChannelView(m_searchRows, m_searchIndex.find(text));
    }
    m_highlight = m_channels.viewTable.empty() ? -1 : 0;
    showReplacedView(0);
}

void MainWindow::moveSearchHighlight(int steps)
{
    if (m_channels.viewCount <= 0)
        return;
    m_highlight = std::clamp(m_highlight + steps, 0, m_channels.viewCount - 1);
    scrollToShow(m_highlight);
    markCurrent();
}

void MainWindow::acceptSearch()
{
    if (m_channels.viewCount <= 0)
        return;
    zapToRow(std::max(m_highlight, 0));
}

void MainWindow::closeSearch()
{
    if (!isSearching())
        return;
    m_search->hide();
    {
        const ChannelListModel::Reset reset(m_model);
        m_channels.viewTable = std::move(m_viewBeforeSearch);
    }
    m_viewBeforeSearch = {};
    m_searchRows.reset();
    m_searchIndex.clear();
    m_highlight = -1;
    showReplacedView(m_scrollBeforeSearch);
    setFocus();
}

// The keys as the table has them now, and what no key setting changes.
void MainWindow::showKeys()
{
    QStringList lines;
    for (const QAction *a : m_commands->actions()) {
        if (a->shortcuts().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence &k : a->shortcuts())
            keys << k.toString(QKeySequence::NativeText);
        lines << keys.join(tr(" or ")) + QStringLiteral(": ") + m_commands->displayText(a->objectName());
    }
    lines << tr("Hold Up / Down to run through the list; the channel starts where you let go")
          << tr("0-9: a channel by its number")
          << tr("In search: Enter plays, Up / Down choose, Escape closes")
          << tr("Double click on the picture: full screen;  Escape leaves it")
          << tr("Keys can be changed in Preferences (Ctrl+,)");
    MessageBox::show(lines.join(QLatin1Char('\n')));
}

// Menus show the modes as they are now.
void MainWindow::syncCommandStates()
{
    using namespace commands;
    m_commands->action(QLatin1String(FullScreen))->setChecked(m_fullScreenOn);
    m_commands->action(QLatin1String(OnTop))->setChecked(m_alwaysOnTop);
    QAction *strip = m_commands->action(QLatin1String(StripExtras));
    strip->setChecked(m_extrasStripped);
    strip->setEnabled(!isMaximized());
    m_commands->action(QLatin1String(FavouritesOnly))->setChecked(m_favouritesOnly);
}

// ---------------------------------------------------------------------------
// Panel toggle

void MainWindow::panelToggle_clicked()
{
    const bool wasMaximised = isMaximized();
    if (wasMaximised)
        showNormal();

    m_skipLayout = true;
    m_panelHidden = !m_panelHidden;
    if (m_panelHidden) {
        // The size hint must let the window narrow before it is asked to.
        updateMinimumSize();
        setOuterWidth(outerWidth() - PanelWidth);
    } else {
        const int screenWidth = twips::fromPx(screen()->geometry().width());
        if (outerWidth() + PanelWidth > screenWidth) {
            m_skipLayout = false;
            setOuterWidth(outerWidth() - PanelWidth);
            m_skipLayout = true;
        }
        setOuterWidth(outerWidth() + PanelWidth);
        m_skipLayout = false;
        placeControls(0, 0);
        updateMinimumSize();
    }

    if (wasMaximised)
        showMaximized();
}

// ---------------------------------------------------------------------------
// Window geometry: the outer rectangle in twips, kept by OuterGeometry.

int MainWindow::outerWidth() const
{
    return m_outer.width();
}

int MainWindow::outerHeight() const
{
    return m_outer.height();
}

int MainWindow::outerLeft() const
{
    return m_outer.left();
}

int MainWindow::outerTop() const
{
    return m_outer.top();
}

void MainWindow::setOuterWidth(int tw)
{
    setOuterSize(tw, outerHeight());
}

void MainWindow::setOuterHeight(int tw)
{
    setOuterSize(outerWidth(), tw);
}

// A change of size raises the resize handling at once; no change, none.
void MainWindow::setOuterSize(int widthTw, int heightTw)
{
    if (m_outer.setOuterSize(widthTw, heightTw))
        layOutControls();
}

void MainWindow::setOuterLeft(int tw)
{
    m_outer.setLeft(tw);
}

void MainWindow::setOuterTop(int tw)
{
    m_outer.setTop(tw);
}

void MainWindow::syncFrame()
{
    const OuterGeometry::FrameChange change = m_outer.syncFrame();
    m_layoutWidth += change.dw;
    m_layoutHeight += change.dh;
    if (change.first) {
        m_designWidth += change.dw;
        m_designHeight += change.dh;
        updateMinimumSize();
    }
}

// In twips: the load size while the channel panel shows, else 2000 x 2000.
QSize MainWindow::minimumOuterSize() const
{
    return m_panelHidden ? QSize(2000, 2000) : QSize(m_designWidth, m_designHeight);
}

void MainWindow::updateMinimumSize()
{
    // The window manager keeps a dragged border above the minimum too, so the
    // snap back in moveThem is rarely needed.
    setMinimumSize(m_outer.clientMinimum(minimumOuterSize()));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncFrame();
    if (!m_outer.resized(m_layoutReady))
        return;
    // Just back from full screen and at the old size again: the old places,
    // whatever late reports of the screen's size laid out meanwhile.
    if (!m_fullScreenOn && m_leftFullScreen.isValid() && !m_leftFullScreen.hasExpired(2000) &&
        size() == m_layoutBeforeFullScreen.client) {
        restoreLayout();
        placeEmptyState();
        return;
    }
    layOutControls();
    placeEmptyState();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    syncFrame();
    m_outer.moved();
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_modeButtons[2]->setEnabled(!isMaximized());
}

void MainWindow::layOutControls()
{
    if (!m_videoSurface) // being destroyed
        return;
    m_modeButtons[2]->setEnabled(!isMaximized());
    const float dx = float(outerWidth()) - float(m_layoutWidth);
    const float dy = float(outerHeight()) - float(m_layoutHeight);
    m_layoutWidth = outerWidth();
    m_layoutHeight = outerHeight();
    if (m_layoutReady)
        placeControls(dx, dy);
    m_layoutReady = true;
}

void MainWindow::placeControls(double x, double y)
{
    if (m_skipLayout) {
        m_skipLayout = false;
        return;
    }

    // Minimum size; each change lays out at once, so the controls end up
    // shifted by the net change.
    const QSize min = minimumOuterSize();
    if (outerWidth() < min.width())
        setOuterWidth(min.width());
    if (outerHeight() < min.height())
        setOuterHeight(min.height());

    const int dx = twips::toPx(x);
    const int dy = twips::toPx(y);
    // A step the control refuses is skipped and the pass goes on: a size
    // below one pixel is refused (the video's native window would be
    // unmapped under the player).
    auto shift = [](QWidget *w, int ddx, int ddy, int dw = 0, int dh = 0) {
        const QRect g = w->geometry();
        if (g.width() + dw < 1 || g.height() + dh < 1)
            return;
        w->setGeometry(g.x() + ddx, g.y() + ddy, g.width() + dw, g.height() + dh);
    };

    // Everything follows the right edge but the video and the picture
    // buttons, which stay at the left. splashPicture lies inside splashFrame and counts
    // as a control of its own.
    QList<QWidget *> right;
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || w == m_volumeRule || w == m_videoSurface || m_modeButtons.contains(w))
            continue;
        right << w;
    }
    right << m_splashPicture;
    for (QWidget *w : right)
        shift(w, dx, 0);

    shift(m_videoSurface, 0, 0, dx, 0);
    shift(m_volumeRule, dx, 0);

    for (QWidget *w : {static_cast<QWidget *>(m_modeButtons[0]), static_cast<QWidget *>(m_modeButtons[1]),
                       static_cast<QWidget *>(m_modeButtons[2]), static_cast<QWidget *>(m_volumeButtons[0]),
                       static_cast<QWidget *>(m_volumeButtons[1]), static_cast<QWidget *>(m_volumeLabel),
                       static_cast<QWidget *>(m_volumeCaption)})
        shift(w, 0, dy);
    shift(m_volumeRule, 0, dy);

    // Centred on the outer height, not the client area.
    const int top = twips::toPx(outerHeight() / 2.0 - twips::fromPx(m_panelToggle->height()) / 2.0);
    m_panelToggle->move(m_panelToggle->x(), top);

    shift(m_videoSurface, 0, 0, 0, dy);
}

void MainWindow::fitPictureToScreen()
{
    const QRect screenRect = screen()->geometry();
    const float sw = float(twips::fromPx(screenRect.width()));
    const float sh = float(twips::fromPx(screenRect.height()));
    const QRect g = m_videoSurface->geometry();
    const float width = float(twips::fromPx(g.width()));
    const float height = float(twips::fromPx(g.height()));
    const float newHeight = width > 0 ? height * sw / width : height;
    const float newTop = sh / 2 - newHeight / 2;
    m_videoSurface->setGeometry(0, twips::toPx(newTop), twips::toPx(sw), twips::toPx(newHeight));
}

// ---------------------------------------------------------------------------
// Viewing modes

void MainWindow::showModeButtonsAwhile()
{
    if (m_fullScreenOn)
        return;
    m_modeButtons[2]->show();
    if (!m_extrasStripped) {
        m_modeButtons[0]->show();
        m_modeButtons[1]->show();
    }
    m_modeButtonsTimer->start();
}

void MainWindow::modeButtonsTimer_timeout()
{
    m_modeButtonsTimer->stop();
    for (auto *b : m_modeButtons)
        b->hide();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    showModeButtonsAwhile();
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && (watched == m_topRule || watched == m_splashPicture))
        showModeButtonsAwhile();
    if (m_countrySelector && watched == m_countrySelector->view()->window() && event->type() == QEvent::Hide) {
        QTimer::singleShot(0, this, [this] {
            if (m_countrySelector->hasFocus())
                setFocus();
        });
    }
    // A click on the picture takes the keys from whatever control had them.
    if (event->type() == QEvent::MouseButtonPress && watched == m_videoSurface)
        setFocus();
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_videoSurface) {
        toggleFullScreen();
        return true;
    }
    // The selector changes only when the user picks an item; the window's
    // wheel handling has already paged the list by then.
    if (event->type() == QEvent::Wheel && watched == m_countrySelector) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::modeButton_clicked(int index)
{
    switch (index) {
    case 0: fullScreenClick(); break;
    case 1: alwaysOnTopClick(); break;
    case 2: stripExtrasClick(); break;
    default: break;
    }
}

void MainWindow::expectFrame(bool framed)
{
    m_outer.expectFrame(framed);
}

void MainWindow::fullScreenClick()
{
    // A maximised window cannot be moved or resized: come back to the
    // normal placement first, as the panel toggle does.
    if (isMaximized()) {
        showNormal();
        // The restored placement must be applied before it is saved below.
        QCoreApplication::processEvents();
    }
    m_panelToggle->hide();
    for (auto *b : m_modeButtons)
        b->hide();

    const QRect v = m_videoSurface->geometry();
    m_savedPlacement = {outerTop(), outerLeft(), outerHeight(), outerWidth(), twips::fromPx(v.y()), twips::fromPx(v.x()),
                      twips::fromPx(v.height()), twips::fromPx(v.width())};
    // Every control's place, for the way back (see restoreLayout).
    m_layoutBeforeFullScreen.controls.clear();
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            m_layoutBeforeFullScreen.controls.append({w, w->geometry()});
    m_layoutBeforeFullScreen.controls.append({m_splashPicture, m_splashPicture->geometry()});
    m_layoutBeforeFullScreen.layoutWidth = m_layoutWidth;
    m_layoutBeforeFullScreen.layoutHeight = m_layoutHeight;
    m_layoutBeforeFullScreen.client = size();

    const QRect screenRect = screen()->geometry();
    auto coverScreen = [&] {
        setOuterTop(twips::fromPx(screenRect.y()));
        setOuterLeft(twips::fromPx(screenRect.x()));
        setOuterHeight(twips::fromPx(screenRect.height()));
        setOuterWidth(twips::fromPx(screenRect.width()));
    };
    coverScreen();
    fitPictureToScreen();

    expectFrame(false);
    mouse::setCaptionFrame(this, false);
    controlStyle::setSizingFrame(this, false);
    setWindowTitle(windowTitle());
    setTopMost(true, this);

    coverScreen();
    m_fullScreenOn = true;
    emit fullScreenChanged(true);
}

void MainWindow::escaped()
{
    // What the picture-alone mode put away comes back first.
    if (m_panelPeek)
        m_panelPeek->stop();
    for (const QPointer<QWidget> &w : std::exchange(m_pictureAlone, {}))
        if (w)
            w->show();
    if (m_fullScreenOn) {
        m_panelToggle->show();
        m_modeButtons[0]->show();
        m_modeButtons[1]->show();

        auto restore = [this] {
            setOuterTop(m_savedPlacement[0]);
            setOuterLeft(m_savedPlacement[1]);
            setOuterHeight(m_savedPlacement[2]);
            setOuterWidth(m_savedPlacement[3]);
        };
        restore();
        m_videoSurface->setGeometry(twips::toPx(m_savedPlacement[5]), twips::toPx(m_savedPlacement[4]),
                                     twips::toPx(m_savedPlacement[7]), twips::toPx(m_savedPlacement[6]));
        setTopMost(m_alwaysOnTop, this);
        expectFrame(true);
        mouse::setCaptionFrame(this, true);
        controlStyle::setSizingFrame(this, true);
        setWindowTitle(windowTitle());
        // No pending events are run here: the window manager's answers are
        // taken whenever they come (see Window geometry), while anything
        // else run now would find full screen half undone.
        restore();
        restoreLayout();
        m_leftFullScreen.start();
        // Late answers of the window manager to the full-screen requests
        // (a resize to the screen reported after the way back was asked
        // for) may still lay the panel out for the screen; once the window
        // is back at its old size, every control goes back to its old place.
        for (int ms : {250, 750, 1500})
            QTimer::singleShot(ms, this, [this] {
                if (!m_fullScreenOn && size() == m_layoutBeforeFullScreen.client)
                    restoreLayout();
            });
    }
    m_fullScreenOn = false;
    emit fullScreenChanged(false);
}

void MainWindow::restoreLayout()
{
    for (const auto &[w, g] : std::as_const(m_layoutBeforeFullScreen.controls))
        if (w)
            w->setGeometry(g);
    m_layoutWidth = m_layoutBeforeFullScreen.layoutWidth;
    m_layoutHeight = m_layoutBeforeFullScreen.layoutHeight;
}

void MainWindow::alwaysOnTopClick()
{
    const bool turnOn = !m_alwaysOnTop;
    const bool hideNow = !m_panelHidden && turnOn;
    m_alwaysOnTop = turnOn;
    if (hideNow || m_onTopHidPanel)
        panelToggle_clicked();
    m_onTopHidPanel = hideNow;
    setTopMost(m_alwaysOnTop, this);
}

void MainWindow::stripExtrasClick()
{
    expectFrame(m_extrasStripped);
    mouse::setCaptionFrame(this, m_extrasStripped);
    controlStyle::setSizingFrame(this, m_extrasStripped);
    if (!m_alwaysOnTop)
        alwaysOnTopClick();
    if (!m_panelHidden)
        panelToggle_clicked();
    for (auto *b : m_modeButtons)
        b->hide();
    const int s = m_extrasStripped ? 1 : -1;
    m_skipLayout = true;
    setOuterWidth(outerWidth() + 160 * s);
    m_skipLayout = true;
    setOuterHeight(outerHeight() + 385 * s);
    m_extrasStripped = !m_extrasStripped;
}

void MainWindow::volumeButton_clicked(int index)
{
    volumeControl::volumeButtonClick(index);
    showVolume();
}

UpdateWindow *MainWindow::updateWindow() const
{
    return m_updateWindow;
}
