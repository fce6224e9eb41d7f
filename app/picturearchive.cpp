/*
 * Connects the archive player to the main window's video surface. playArchive starts an archive
 * stream and records the address the surface then reports. That recorded address gates
 * streamPosition and canSeekStream, so any other stream playing reads as position -1 and not
 * seekable. playLive and clearArchiveState forget it. The state text comes from the static
 * stateLine and positionLine and is drawn over the picture with a fraction for the bar.
 */
#include "app/picturearchive.h"

#include "app/mainwindow.h"
#include "platform/bidi.h"
#include "video/livebuffer.h"
#include "video/videosurface.h"

#include <QCoreApplication>
#include <QDateTime>

PictureArchive::PictureArchive(MainWindow *window)
    : m_window(window)
    , m_video(window->videoSurface())
{
}

QString PictureArchive::stateLine(const State &s)
{
    // fromSecsSinceEpoch gives local time, so the hours shown are the viewer's own.
    auto hm = [](qint64 t) { return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("HH:mm")); };
    QString line = QCoreApplication::translate("PictureArchive", "Archive") + QStringLiteral(" · ") + hm(s.start);
    // The stop time is added only when it lies after the start; start and stop both 20:00 give
    // just "Archive · 20:00".
    if (s.stop > s.start)
        line += QLatin1Char('-') + hm(s.stop);
    if (!s.title.isEmpty())
        line += QStringLiteral(" · ") + bidi::isolate(s.title);
    return line;
}

QString PictureArchive::positionLine(qint64 position, qint64 length)
{
    return LiveBuffer::clockText(double(position)) + QStringLiteral(" / ") + LiveBuffer::clockText(double(length));
}

void PictureArchive::playArchive(const QString &address, bool channelHeaders)
{
    // The channel's own request headers go with its archive on its hosts.
    m_video->setNextStreamOptions(channelHeaders ? m_window->streamOptionsFor(m_window->currentAddress())
                                                 : MpvPlayer::FileOptions{});
    m_video->play(address);
    // Read back from the surface after play, so it compares equal with what currentAddress returns
    // later.
    m_shown = m_video->currentAddress();
}

void PictureArchive::playLive()
{
    m_shown.clear();
    m_window->playAgain();
}

double PictureArchive::streamPosition() const
{
    return m_video->currentAddress() == m_shown ? m_video->streamPosition() : -1;
}

bool PictureArchive::canSeekStream() const
{
    return m_video->currentAddress() == m_shown && m_video->canSeekStream();
}

void PictureArchive::seekStream(double seconds)
{
    m_video->seekStream(seconds);
}

void PictureArchive::showArchiveState(const State &s)
{
    // -1 when no bar is wanted or the length is zero or less; position 1800 of length 3600 gives
    // 0.5.
    const double fraction = s.bar && s.length > 0 ? double(s.position) / double(s.length) : -1;
    m_video->showPosition(stateLine(s), fraction, positionLine(s.position, s.length));
}

void PictureArchive::clearArchiveState()
{
    m_shown.clear();
    m_video->clearPosition();
}

void PictureArchive::showMessage(const QString &line)
{
    m_window->setStatusText(line, true);
    m_video->showNote(line, 5000);
}
