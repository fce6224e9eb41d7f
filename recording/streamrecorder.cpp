#include "recording/streamrecorder.h"

#include "platform/fetch.h"
#include "recording/recordingfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStorageInfo>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcRecording, "vistrel.recording", QtWarningMsg)

namespace {

constexpr int RoomCheckMs = 1000;
constexpr int MinPollMs = 1000;
constexpr int MaxPollMs = 10000;
constexpr qint64 Unbounded = qint64(1) << 50;
constexpr char SyncByte = 0x47;
constexpr int TsPacket = 188;
constexpr int MaxDroppedSegments = 3;

bool isPlaylistText(const QByteArray &head)
{
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\r' || head[i] == '\n' || head[i] == '\t'))
        ++i;
    return head.mid(i, 7) == "#EXTM3U";
}

// Why a request failed, in words for the viewer. Qt's text for an HTTP
// error quotes the address, and an account's address holds its password
// in the path: the status says the same without it.
QString reasonOf(const Fetch::Result &result)
{
    return result.status >= 300 ? QStringLiteral("HTTP status %1").arg(result.status) : result.error;
}

QString seconds(int ms)
{
    return QString::number((ms + 999) / 1000);
}

// Why one segment did not come, in the viewer's words.
QString segmentReason(const Fetch::Result &result, int silenceMs, int totalMs)
{
    using Failure = Fetch::Result::Failure;
    switch (result.failure) {
    case Failure::TooLarge:
        return StreamRecorder::tr("a part is larger than %1 MB").arg(StreamRecorder::MaxSegmentBytes / (1024 * 1024));
    case Failure::Redirect:
    case Failure::Address:
        return StreamRecorder::tr("a part was sent to an address other than http or https");
    case Failure::Silent:
    case Failure::NoResponse:
        return StreamRecorder::tr("a part sent nothing for %1 s").arg(seconds(silenceMs));
    case Failure::TooSlow:
        return StreamRecorder::tr("a part did not come within %1 s").arg(seconds(totalMs));
    default:
        return reasonOf(result);
    }
}

// Retrying cannot help these: the same answer comes again.
bool isLasting(const Fetch::Result &result)
{
    using Failure = Fetch::Result::Failure;
    return result.failure == Failure::TooLarge || result.failure == Failure::Redirect || result.failure == Failure::Address;
}

} // namespace

StreamRecorder::StreamRecorder(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<StreamRecorder::Source>();
    qRegisterMetaType<StreamRecorder::End>();
    // Members move with the recorder to its thread only as its children.
    for (QObject *member : std::initializer_list<QObject *>{&m_retryTimer, &m_pollTimer, &m_segmentRetryTimer, &m_roomTimer, &m_file})
        member->setParent(this);
    m_retryTimer.setSingleShot(true);
    m_pollTimer.setSingleShot(true);
    m_segmentRetryTimer.setSingleShot(true);
    m_roomTimer.setInterval(RoomCheckMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &StreamRecorder::connectStream);
    connect(&m_pollTimer, &QTimer::timeout, this, &StreamRecorder::loadPlaylist);
    connect(&m_segmentRetryTimer, &QTimer::timeout, this, &StreamRecorder::nextSegment);
    connect(&m_roomTimer, &QTimer::timeout, this, &StreamRecorder::checkRoom);
}

StreamRecorder::~StreamRecorder() = default;

void StreamRecorder::setRetries(int attempts, int pauseMs)
{
    m_attempts = std::max(0, attempts);
    m_pauseMs = std::max(0, pauseMs);
}

void StreamRecorder::setTimeout(int ms)
{
    m_timeoutMs = std::max(1, ms);
}

void StreamRecorder::start(const Source &source, const QString &path, int firstPart)
{
    if (m_running)
        return;
    m_source = source;
    m_path = path;
    m_files.clear();
    m_file.close();
    m_mode = Mode::Sniffing;
    m_playlistUrl.clear();
    m_queue.clear();
    m_lastSequence = -1;
    m_ended = false;
    m_lostSome = false;
    m_part = std::max(1, firstPart) - 1;
    m_failures = 0;
    m_droppedSegments = 0;
    m_lastProblem.clear();
    m_total = 0;
    m_running = true;
    m_roomTimer.start();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        finish(End::Failed, tr("The recordings folder cannot be made: %1").arg(folder));
        return;
    }
    // Said now and plainly: a folder on a read-only or pseudo file system
    // reports no free room, which is not a full disk.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vistrel-probe-XXXXXX")));
    if (!probe.open()) {
        finish(End::Failed, tr("The recordings folder cannot be written: %1 (%2)").arg(folder, probe.errorString()));
        return;
    }
    probe.remove();
    checkRoom();
    if (m_running)
        connectStream();
}

void StreamRecorder::stop()
{
    finish(End::Stopped, {});
}

Fetch *StreamRecorder::newFetch()
{
    auto *fetch = new Fetch(this);
    for (const auto &[name, value] : std::as_const(m_source.headers))
        fetch->setRawHeader(name, value);
    fetch->setConnectTimeout(m_timeoutMs);
    fetch->setInactivityTimeout(m_timeoutMs);
    return fetch;
}

// The stream's own address: an MPEG-TS stream or a playlist, told apart by
// what comes (servers label both in many ways).
void StreamRecorder::connectStream()
{
    if (!m_running)
        return;
    if (!m_playlistUrl.isEmpty()) {
        loadPlaylist();
        return;
    }
    if (!m_stream) {
        m_stream = newFetch();
        m_stream->setStreamed(true);
        m_stream->setTransferTimeout(0);
        m_stream->setMaxReplySize(Unbounded);
        connect(m_stream, &Fetch::received, this, &StreamRecorder::stream_received);
        connect(m_stream, &Fetch::finished, this, &StreamRecorder::stream_finished);
    }
    m_mode = Mode::Sniffing;
    m_sniffed.clear();
    m_stream->abort();
    m_stream->start(m_source.address);
}

void StreamRecorder::stream_received(const QByteArray &data)
{
    if (!m_running)
        return;
    if (m_mode == Mode::Bytes) {
        m_failures = 0;
        write(data);
        return;
    }
    m_sniffed += data;
    if (m_mode == Mode::Playlist) {
        if (m_sniffed.size() > MaxPlaylistBytes) {
            m_stream->abort();
            finish(End::Failed, tr("This stream cannot be recorded: its playlist is too large"));
        }
        return;
    }
    if (isPlaylistText(m_sniffed.left(64))) {
        m_mode = Mode::Playlist;
        return;
    }
    if (m_sniffed.size() <= TsPacket)
        return;
    if (m_sniffed[0] != SyncByte || m_sniffed[TsPacket] != SyncByte) {
        m_stream->abort();
        finish(End::Failed, tr("This stream cannot be recorded: it is not MPEG-TS"));
        return;
    }
    m_mode = Mode::Bytes;
    m_failures = 0;
    write(std::exchange(m_sniffed, {}));
}

void StreamRecorder::stream_finished(const Fetch::Result &result)
{
    if (!m_running)
        return;
    switch (m_mode) {
    case Mode::Playlist:
        if (result.failed) {
            brokeOff(reasonOf(result));
            return;
        }
        // Segments are named relative to where the playlist came from: a
        // redirect to a distribution server is common.
        takePlaylist(hlsplaylist::parse(std::exchange(m_sniffed, {}), result.finalUrl));
        return;
    case Mode::Sniffing:
        if (!m_sniffed.isEmpty() && m_sniffed[0] != SyncByte) {
            finish(End::Failed, tr("This stream cannot be recorded: it is not MPEG-TS"));
            return;
        }
        if (!m_sniffed.isEmpty()) // a short stream, but a stream
            write(std::exchange(m_sniffed, {}));
        break;
    case Mode::Bytes:
    case Mode::Segments:
        break;
    }
    // A live stream that ends has broken off, however politely.
    brokeOff(result.failed ? reasonOf(result) : tr("the stream ended"));
}

void StreamRecorder::brokeOff(const QString &error)
{
    if (!m_running)
        return;
    // Bytes of a stream are lost while it is away; a playlist that cannot
    // be read loses nothing unless its pieces go by meanwhile.
    if (m_mode != Mode::Segments)
        m_lostSome = true;
    if (++m_failures > m_attempts) {
        finish(End::Failed, tr("The stream broke off: %1").arg(error));
        return;
    }
    m_retryTimer.start(m_pauseMs);
}

void StreamRecorder::loadPlaylist()
{
    if (!m_running)
        return;
    if (!m_playlistFetch) {
        m_playlistFetch = newFetch();
        m_playlistFetch->setTransferTimeout(m_timeoutMs);
        m_playlistFetch->setMaxReplySize(MaxPlaylistBytes);
        connect(m_playlistFetch, &Fetch::finished, this, [this](const Fetch::Result &result) {
            if (!m_running)
                return;
            if (result.failed) {
                brokeOff(reasonOf(result));
                return;
            }
            takePlaylist(hlsplaylist::parse(result.body, result.finalUrl));
        });
    }
    if (!m_playlistFetch->isRunning())
        m_playlistFetch->start(m_playlistUrl.toString(QUrl::FullyEncoded));
}

void StreamRecorder::takePlaylist(const hlsplaylist::Playlist &playlist)
{
    if (!playlist.valid) {
        finish(End::Failed, tr("This stream cannot be recorded: its playlist cannot be read"));
        return;
    }
    if (playlist.isMaster()) {
        if (m_mode == Mode::Segments || !m_playlistUrl.isEmpty()) {
            finish(End::Failed, tr("This stream cannot be recorded: its playlist cannot be read"));
            return;
        }
        m_playlistUrl = hlsplaylist::best(playlist)->url;
        m_mode = Mode::Segments;
        loadPlaylist();
        return;
    }
    if (!playlist.unsupported.isEmpty()) {
        finish(End::Failed, tr("This stream cannot be recorded: %1").arg(playlist.unsupported));
        return;
    }
    if (m_playlistUrl.isEmpty())
        m_playlistUrl = QUrl(m_source.address);
    m_mode = Mode::Segments;
    m_failures = 0;
    const QList<hlsplaylist::Segment> &segments = playlist.segments;
    bool changed = false;
    if (!segments.isEmpty()) {
        const qint64 newest = segments.constLast().sequence;
        if (m_lastSequence < 0 || newest < m_lastSequence) {
            // From now on: the newest piece, or all of a stream that has
            // ended (a recording of something already whole). A stream
            // that starts its count again is a new stream.
            if (m_lastSequence >= 0)
                m_lostSome = true;
            if (playlist.ended && m_lastSequence < 0)
                m_queue = segments;
            else
                m_queue.append(segments.constLast());
            changed = true;
        } else {
            if (segments.constFirst().sequence > m_lastSequence + 1)
                m_lostSome = true; // pieces went by while the playlist could not be read
            for (const hlsplaylist::Segment &s : segments) {
                if (s.sequence > m_lastSequence) {
                    m_queue.append(s);
                    changed = true;
                }
            }
        }
        m_lastSequence = newest;
    }
    m_ended = playlist.ended;
    if (!m_ended) {
        // An unchanged playlist is asked again sooner, as players do.
        const double seconds = playlist.targetSeconds > 0 ? playlist.targetSeconds : 2;
        m_pollTimer.start(std::clamp(int(seconds * (changed ? 1000 : 500)), MinPollMs, MaxPollMs));
    }
    nextSegment();
}

void StreamRecorder::nextSegment()
{
    if (!m_running || (m_segmentFetch && m_segmentFetch->isRunning()) || m_segmentRetryTimer.isActive())
        return;
    if (m_queue.isEmpty()) {
        if (m_ended)
            finish(End::Finished, {});
        return;
    }
    if (!m_segmentFetch) {
        m_segmentFetch = newFetch();
        // A piece that trickles in forever holds up all after it.
        m_segmentFetch->setTransferTimeout(segmentTotalMs());
        m_segmentFetch->setMaxReplySize(MaxSegmentBytes);
        connect(m_segmentFetch, &Fetch::finished, this, [this](const Fetch::Result &result) {
            if (!m_running)
                return;
            if (result.failed) {
                if (!isLasting(result) && ++m_failures <= m_attempts) {
                    m_segmentRetryTimer.start(m_pauseMs);
                    return;
                }
                // A piece that never comes is left out; a stream whose
                // pieces all fail has gone.
                m_failures = 0;
                m_lostSome = true;
                m_lastProblem = segmentReason(result, m_timeoutMs, segmentTotalMs());
                qCWarning(lcRecording).noquote() << "a part was left out:" << m_lastProblem;
                if (!m_queue.isEmpty())
                    m_queue.removeFirst();
                if (++m_droppedSegments > MaxDroppedSegments) {
                    finish(End::Failed, tr("The stream broke off: %1").arg(m_lastProblem));
                    return;
                }
                nextSegment();
                return;
            }
            m_droppedSegments = 0;
            if (!result.body.isEmpty() && result.body[0] != SyncByte) {
                finish(End::Failed, tr("This stream cannot be recorded: it is not MPEG-TS"));
                return;
            }
            // A piece that failed and came on a later try lost nothing.
            m_failures = 0;
            if (!m_queue.isEmpty())
                m_queue.removeFirst();
            if (!write(result.body))
                return;
            nextSegment();
        });
    }
    m_segmentFetch->start(m_queue.constFirst().url.toString(QUrl::FullyEncoded));
}

bool StreamRecorder::write(const QByteArray &data)
{
    if (data.isEmpty())
        return true;
    if (m_lostSome && m_file.isOpen())
        m_file.close();
    m_lostSome = false;
    if (!m_file.isOpen()) {
        ++m_part;
        QString path = recordingfile::partPath(m_path, m_part);
        m_file.setFileName(path);
        // Never over another file: a name taken since is given a suffix.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            path = recordingfile::freePath(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
            m_file.setFileName(path);
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
                finish(End::Failed, tr("The recording cannot be written: %1").arg(m_file.errorString()));
                return false;
            }
        }
        m_files << path;
        emit fileStarted(path, m_part);
    }
    // Unbuffered: each piece is in the file once written, so a program
    // killed now leaves everything up to here.
    const qint64 written = m_file.write(data);
    if (written > 0)
        m_total += written;
    if (written != data.size()) {
        const QStorageInfo disk(QFileInfo(m_path).absolutePath());
        if (disk.bytesAvailable() < m_minimumFree)
            finish(End::DiskFull, tr("The disk is full: the recording stopped"));
        else
            finish(End::Failed, tr("The recording cannot be written: %1").arg(m_file.errorString()));
        return false;
    }
    return true;
}

void StreamRecorder::checkRoom()
{
    if (!m_running)
        return;
    QStorageInfo disk(QFileInfo(m_path).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < m_minimumFree)
        finish(End::DiskFull, tr("The disk is full: the recording stopped"));
}

void StreamRecorder::finish(End given, const QString &givenReason)
{
    if (!m_running)
        return;
    // An end that wrote nothing is no saved recording, whatever ended it.
    End end = given;
    QString reason = givenReason;
    if ((end == End::Finished || end == End::Stopped) && m_total == 0) {
        end = End::Failed;
        reason = m_lastProblem.isEmpty() ? tr("Nothing was recorded: the stream sent nothing")
                                         : tr("Nothing was recorded: %1").arg(m_lastProblem);
    }
    m_running = false;
    m_retryTimer.stop();
    m_pollTimer.stop();
    m_segmentRetryTimer.stop();
    m_roomTimer.stop();
    for (Fetch *f : {m_stream, m_playlistFetch, m_segmentFetch}) {
        if (f)
            f->abort();
    }
    m_file.close();
    emit ended(end, reason);
}
