/*
 * Keeps per-channel player choices in ChannelMemory under the channel's address and applies them
 * to the video surface: audio and subtitle track, aspect and deinterlacing. channelStarted must
 * come first for each opening. It sets the address, clears the applied flags and applies the
 * picture settings at once. Track choices wait for tracksChanged. User choices go through
 * chooseTrack, setAspect and setDeinterlacing, which both apply and store. fillMenu builds the
 * menu from the present tracks and settings, and a one-second timer refreshes the stream
 * information for the overlay and for an optional sink.
 */
#include "app/playercontrols.h"

#include "platform/logging.h"
#include "video/videosurface.h"

#include <QActionGroup>
#include <QLocale>
#include <QMenu>

namespace {

const QString AudioKey = QStringLiteral("audio");
const QString SubtitleKey = QStringLiteral("subtitles");
const QString AspectKey = QStringLiteral("aspect");
const QString DeinterlaceKey = QStringLiteral("deinterlace");

// A non-numeric, zero or negative value gives a dash; "2500000" gives "2.5 Mbit/s" and "128000"
// gives "128 kbit/s".
QString rate(const QString &bitsPerSecond)
{
    bool ok = false;
    const double bps = bitsPerSecond.toDouble(&ok);
    if (!ok || bps <= 0)
        return QStringLiteral("–");
    return bps >= 1e6 ? QStringLiteral("%1 Mbit/s").arg(bps / 1e6, 0, 'f', 1) : QStringLiteral("%1 kbit/s").arg(qRound(bps / 1e3));
}

} // namespace

// fillMenu pairs these by index with its own texts, so order and count must match there.
const QStringList &PlayerControls::aspects()
{
    static const QStringList list{QStringLiteral("auto"), QStringLiteral("16:9"), QStringLiteral("4:3"), QStringLiteral("fill")};
    return list;
}

const QStringList &PlayerControls::deinterlacing()
{
    static const QStringList list{QStringLiteral("auto"), QStringLiteral("on"), QStringLiteral("off")};
    return list;
}

PlayerControls::PlayerControls(VideoSurface *video, ChannelMemory *memory, QObject *parent)
    : QObject(parent)
    , m_video(video)
    , m_memory(memory)
{
    connect(video, &VideoSurface::tracksChanged, this, &PlayerControls::video_tracksChanged);
    // Runs all the time; the timeout returns early when neither the overlay nor the sink wants the
    // text.
    m_infoTimer.setInterval(1000);
    connect(&m_infoTimer, &QTimer::timeout, this, &PlayerControls::infoTimer_timeout);
    m_infoTimer.start();
}

void PlayerControls::channelStarted(const QByteArray &address)
{
    m_address = address;
    m_audioApplied = false;
    m_subtitleApplied = false;
    const QString aspect = m_memory->value(address, AspectKey);
    // A value outside the list, including the empty string stored for "auto", falls back to
    // "auto".
    m_aspect = aspects().contains(aspect) ? aspect : QStringLiteral("auto");
    const QString deinterlace = m_memory->value(address, DeinterlaceKey);
    m_deinterlace = deinterlacing().contains(deinterlace) ? deinterlace : QStringLiteral("auto");
    applyPicture();
}

// Tracks of a live stream may come a while after its start: a kept choice
// applies when the track it names is there, once per opening; until then
// the preferred languages decide (the player's own choice).
void PlayerControls::video_tracksChanged()
{
    // Nothing is done before a channel has started, or once both track types are settled for this
    // opening.
    if (m_address.isEmpty() || (m_audioApplied && m_subtitleApplied))
        return;
    const QList<tracklist::Track> tracks = m_video->tracks();
    struct Kept
    {
        QString type;
        QString key;
        // A reference, so setting it in the loop writes straight into m_audioApplied or
        // m_subtitleApplied.
        bool &applied;
    } kept[] = {{QStringLiteral("audio"), AudioKey, m_audioApplied}, {QStringLiteral("sub"), SubtitleKey, m_subtitleApplied}};
    for (const Kept &k : kept) {
        if (k.applied)
            continue;
        const tracklist::Choice choice = tracklist::Choice::fromString(m_memory->value(m_address, k.key));
        // With no kept choice the type is settled at once, and the player's own pick stands.
        if (choice.isEmpty()) {
            k.applied = true;
            continue;
        }
        const QList<tracklist::Track> ofType = tracklist::ofType(tracks, k.type);
        const int id = tracklist::find(ofType, choice);
        // The named track is not there yet, so the type stays unsettled and a later tracksChanged
        // tries again.
        if (id < 0)
            continue;
        k.applied = true;
        // The track is selected only if it is not already the selected one.
        const bool already = std::any_of(ofType.cbegin(), ofType.cend(), [id](const tracklist::Track &t) { return t.id == id && t.selected; });
        if (!already)
            m_video->selectTrack(k.type, id);
    }
}

void PlayerControls::chooseTrack(const QString &type, int id)
{
    m_video->selectTrack(type, id);
    if (m_address.isEmpty())
        return;
    const QString key = type == u"audio" ? AudioKey : SubtitleKey;
    tracklist::Choice choice;
    // An id of 0 or below stores "off". A matching track replaces the choice with one describing
    // that track; a positive id that matches nothing stores an empty choice.
    choice.off = id <= 0;
    const QList<tracklist::Track> tracks = tracklist::ofType(m_video->tracks(), type);
    for (const tracklist::Track &t : tracks) {
        if (t.id == id)
            choice = tracklist::choiceOf(tracks, t);
    }
    m_memory->setValue(m_address, key, choice.toString());
    (type == u"audio" ? m_audioApplied : m_subtitleApplied) = true;
}

void PlayerControls::toggleSubtitles()
{
    const QList<tracklist::Track> subs = tracklist::ofType(m_video->tracks(), QStringLiteral("sub"));
    if (subs.isEmpty()) {
        emit message(tr("This channel has no subtitles"));
        return;
    }
    // Any selected subtitle track counts as on, and turning it off goes through chooseTrack with
    // id 0, which stores "off".
    const bool on = std::any_of(subs.cbegin(), subs.cend(), [](const tracklist::Track &t) { return t.selected; });
    if (on) {
        chooseTrack(QStringLiteral("sub"), 0);
        return;
    }
    // The one kept for the channel, else the first.
    int id = tracklist::find(subs, tracklist::Choice::fromString(m_memory->value(m_address, SubtitleKey + QStringLiteral("-last"))));
    // No remembered track among those present (find gives 0 or below) falls back to the first
    // subtitle track.
    if (id <= 0)
        id = subs.first().id;
    chooseTrack(QStringLiteral("sub"), id);
    // Stored after chooseTrack, so "-last" names the track now shown.
    for (const tracklist::Track &t : subs) {
        if (t.id == id)
            m_memory->setValue(m_address, SubtitleKey + QStringLiteral("-last"), tracklist::choiceOf(subs, t).toString());
    }
}

void PlayerControls::setAspect(const QString &aspect)
{
    if (!aspects().contains(aspect))
        return;
    m_aspect = aspect;
    // "auto" is stored as empty, which channelStarted reads back as "auto".
    m_memory->setValue(m_address, AspectKey, aspect == u"auto" ? QString() : aspect);
    applyPicture();
}

void PlayerControls::setDeinterlacing(const QString &mode)
{
    if (!deinterlacing().contains(mode))
        return;
    m_deinterlace = mode;
    m_memory->setValue(m_address, DeinterlaceKey, mode == u"auto" ? QString() : mode);
    applyPicture();
}

void PlayerControls::applyPicture()
{
    // "fill" stretches the picture over the whole surface.
    m_video->setPlayerProperty(QStringLiteral("keepaspect"), m_aspect == u"fill" ? QStringLiteral("no") : QStringLiteral("yes"));
    // Only 16:9 and 4:3 override the shape; every other value gives "-1", which leaves the
    // stream's own shape.
    m_video->setPlayerProperty(QStringLiteral("video-aspect-override"),
                               m_aspect == u"16:9" || m_aspect == u"4:3" ? m_aspect : QStringLiteral("-1"));
    // This player decides nothing by itself: "auto" leaves the stream as it comes.
    m_video->setPlayerProperty(QStringLiteral("deinterlace"), m_deinterlace == u"on" ? QStringLiteral("yes") : QStringLiteral("no"));
}

void PlayerControls::fillMenu(QMenu &menu)
{
    const QList<tracklist::Track> tracks = m_video->tracks();
    struct Kind
    {
        QString type;
        QString title;
        QString none;
    } kinds[] = {{QStringLiteral("audio"), tr("Audio"), QString()}, {QStringLiteral("sub"), tr("Subtitles"), tr("Off")}};
    for (const Kind &k : kinds) {
        const QList<tracklist::Track> ofType = tracklist::ofType(tracks, k.type);
        QMenu *sub = menu.addMenu(k.title);
        sub->setEnabled(!ofType.isEmpty());
        // Parented to the submenu, so it goes with it; its checkable actions are exclusive.
        auto *group = new QActionGroup(sub);
        bool any = false;
        for (const tracklist::Track &t : ofType) {
            QAction *a = sub->addAction(tracklist::label(t), this, [this, type = k.type, id = t.id] { chooseTrack(type, id); });
            a->setCheckable(true);
            a->setChecked(t.selected);
            any = any || t.selected;
            group->addAction(a);
        }
        // Audio has no "none" text, so only subtitles get an Off entry, and only when there are
        // tracks; it is checked when no track is selected.
        if (!k.none.isEmpty() && !ofType.isEmpty()) {
            QAction *off = sub->addAction(k.none, this, [this, type = k.type] { chooseTrack(type, 0); });
            off->setCheckable(true);
            off->setChecked(!any);
            group->addAction(off);
        }
    }
    QMenu *picture = menu.addMenu(tr("Picture"));
    const QStringList aspectTexts{tr("Shape of the stream"), QStringLiteral("16:9"), QStringLiteral("4:3"), tr("Fill the picture")};
    auto *shapes = new QActionGroup(picture);
    // aspectTexts[i] relies on aspects() having the same length and order.
    for (int i = 0; i < aspects().size(); ++i) {
        QAction *a = picture->addAction(aspectTexts[i], this, [this, value = aspects()[i]] { setAspect(value); });
        a->setCheckable(true);
        a->setChecked(m_aspect == aspects()[i]);
        shapes->addAction(a);
    }
    picture->addSeparator();
    const QStringList deinterlaceTexts{tr("Deinterlace: as the stream comes"), tr("Deinterlace: on"), tr("Deinterlace: off")};
    auto *modes = new QActionGroup(picture);
    // deinterlaceTexts[i] relies on deinterlacing() having the same length and order.
    for (int i = 0; i < deinterlacing().size(); ++i) {
        QAction *a = picture->addAction(deinterlaceTexts[i], this, [this, value = deinterlacing()[i]] { setDeinterlacing(value); });
        a->setCheckable(true);
        a->setChecked(m_deinterlace == deinterlacing()[i]);
        modes->addAction(a);
    }
    QAction *info = menu.addAction(tr("Stream information"), this, &PlayerControls::toggleStreamInfo);
    info->setCheckable(true);
    info->setChecked(m_infoShown);
}

void PlayerControls::toggleStreamInfo()
{
    m_infoShown = !m_infoShown;
    if (m_infoShown)
        m_video->showInfo(streamInfo());
    else
        m_video->clearInfo();
}

QString PlayerControls::streamInfo() const
{
    if (!m_video->isShowingVideo())
        return tr("Nothing plays");
    auto p = [this](const char *name) { return m_video->playerProperty(QLatin1String(name)); };
    QStringList lines;
    // An empty property shows as "?" in the line below.
    const QString w = p("video-params/w"), h = p("video-params/h");
    QString fps = p("estimated-vf-fps");
    if (fps.isEmpty())
        fps = p("container-fps");
    lines << tr("Picture: %1×%2, %3 frames/s").arg(w.isEmpty() ? QStringLiteral("?") : w, h.isEmpty() ? QStringLiteral("?") : h,
                                                     fps.isEmpty() ? QStringLiteral("?") : QString::number(fps.toDouble(), 'f', 2));
    const QString hwdec = p("hwdec-current");
    lines << tr("Video: %1, %2, decoded by %3")
                 .arg(p("video-codec").section(QLatin1Char(' '), 0, 0), rate(p("video-bitrate")),
                      hwdec.isEmpty() || hwdec == u"no" ? tr("the processor") : hwdec);
    const QString audio = p("audio-codec-name");
    lines << (audio.isEmpty() ? tr("Audio: none") : tr("Audio: %1, %2").arg(audio, rate(p("audio-bitrate"))));
    const LiveBuffer::Cache &c = m_video->liveCache();
    const double ahead = p("demuxer-cache-duration").toDouble();
    lines << tr("Buffered: %1 s ahead, %2 s behind")
                 .arg(QString::number(ahead, 'f', 1), QString::number(c.valid() ? c.position - c.start : 0.0, 'f', 0));
    // Both drop counters added; an empty property counts as 0.
    lines << tr("Dropped frames: %1").arg(p("frame-drop-count").toLongLong() + p("decoder-frame-drop-count").toLongLong());
    lines << logging::maskedAddress(m_video->currentAddress());
    return lines.join(QLatin1Char('\n'));
}

void PlayerControls::infoTimer_timeout()
{
    // The sink gets the text only when it is set, m_infoWanted is set and that callback returns
    // true.
    const bool wanted = m_infoSink && m_infoWanted && m_infoWanted();
    if (!m_infoShown && !wanted)
        return;
    const QString text = streamInfo();
    if (m_infoShown)
        m_video->showInfo(text);
    if (wanted)
        m_infoSink(text);
}
