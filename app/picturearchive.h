#pragma once

#include "catchup/archiveplayer.h"

#include <QString>

class MainWindow;
class VideoSurface;

// The archive player's surface in the main window: the archive's stream
// plays in the video surface, live television is the tuner's current
// channel again, and the programme's place is drawn over the picture.
class PictureArchive : public ArchiveSurface
{
public:
    explicit PictureArchive(MainWindow *window);

    // The archive stream as the video surface names it (its reports carry
    // that form), empty when none plays.
    QString shownAddress() const { return m_shown; }
    // "Archive · 20:00-21:00 · Title", and the bar's "12:34 / 1:00:00".
    static QString stateLine(const State &state);
    static QString positionLine(qint64 position, qint64 length);

    void playArchive(const QString &address, bool channelHeaders) override;
    void playLive() override;
    double streamPosition() const override;
    bool canSeekStream() const override;
    void seekStream(double seconds) override;
    void showArchiveState(const State &state) override;
    void clearArchiveState() override;
    void showMessage(const QString &line) override;

private:
    MainWindow *m_window;
    VideoSurface *m_video;
    QString m_shown;
};
