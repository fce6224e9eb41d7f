#pragma once

// A live HLS channel on a test's server: the playlist names the newest few
// segments of a stream that moves on with the clock, as a live server's
// does. The segments come from scripts/make_live_channel.sh.
#include "localhttpserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>

namespace testsupport {

constexpr int SegmentSeconds = 2;
constexpr int WindowSegments = 4;

class LiveChannel
{
public:
    LiveChannel(LocalHttpServer &server, const QString &folder)
    {
        for (int i = 0;; ++i) {
            const QString name = QStringLiteral("seg%1.ts").arg(i, 3, 10, QLatin1Char('0'));
            QFile f(folder + QStringLiteral("/live/") + name);
            if (!f.open(QIODevice::ReadOnly))
                break;
            server.serve("/live/" + name.toUtf8(), f.readAll());
            m_segments = i + 1;
        }
        m_clock.start();
        server.setRoute([this, &server](const QByteArray &path) {
            // The same channel under other addresses too ("?two"): one
            // live clock for channels compared with each other.
            if (path.startsWith("/live/index.m3u8")) {
                if (down)
                    return QByteArray(); // 404: the server is away
                server.serve(path, playlist());
            } else if (path.startsWith("/live/seg")) {
                ++segmentRequests;
            }
            return path;
        });
    }

    QByteArray playlist() const
    {
        // Begins a window in, so the first playlist already holds a few.
        const int last = std::min(m_segments - 1, WindowSegments + int(m_clock.elapsed() / 1000 / SegmentSeconds));
        const int first = std::max(0, last - WindowSegments + 1);
        QByteArray m3u = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(SegmentSeconds)
                         + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + "\n";
        for (int i = first; i <= last; ++i)
            m3u += "#EXTINF:" + QByteArray::number(SegmentSeconds) + ".0,\nseg" + QByteArray::number(i).rightJustified(3, '0') + ".ts\n";
        return m3u;
    }

    int segmentRequests = 0;
    // While set, the playlist is not found (the stream drops).
    bool down = false;

private:
    int m_segments = 0;
    QElapsedTimer m_clock;
};

} // namespace testsupport
