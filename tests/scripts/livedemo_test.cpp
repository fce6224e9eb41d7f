#include "catalogue/cataloguefile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// scripts/demo-servers.sh's vistrel_serve_demo in a shell of its own, as
// run.sh calls it; ending the shell stops its servers.
class Demo
{
public:
    Demo()
    {
        const QString script = QStringLiteral(
            ". \"$1/scripts/demo-servers.sh\"; pids=(); trap 'kill \"${pids[@]}\" 2>/dev/null' EXIT;"
            "trap 'exit 0' TERM; vistrel_serve_demo \"$2/live\" \"$2/demo.log\" || exit 1;"
            "echo \"CATALOGUE=$catalogue_base\"; sleep 100000 & pids+=($!); wait $!");
        // A process group of its own, so the encoders and servers end with it.
        m_proc.setChildProcessModifier([] { ::setsid(); });
        m_proc.start("bash", {"-c", script, "demo", sourceDir(), m_dir.path()});
        // Making the channels takes seconds; more on a loaded machine.
        waitUntil([&] {
            while (m_proc.canReadLine()) {
                const QByteArray line = m_proc.readLine().trimmed();
                if (line.startsWith("CATALOGUE="))
                    catalogue = QString::fromUtf8(line.mid(10));
            }
            return !catalogue.isEmpty() || m_proc.state() == QProcess::NotRunning;
        }, 240000);
    }
    ~Demo()
    {
        if (m_proc.processId() > 0)
            ::kill(-pid_t(m_proc.processId()), SIGTERM);
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
    QString folder() const { return m_dir.filePath("live"); }
    QString log() const
    {
        QFile f(m_dir.filePath("demo.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
    }

    QString catalogue; // the catalogue server's base address

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

QByteArray get(QNetworkAccessManager &net, const QUrl &url, int *status = nullptr)
{
    QNetworkReply *reply = net.get(QNetworkRequest(url));
    waitUntil([&] { return reply->isFinished(); }, 10000);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    reply->deleteLater();
    return body;
}

qint64 mediaSequence(const QByteArray &playlist)
{
    const auto m = QRegularExpression("#EXT-X-MEDIA-SEQUENCE:(\\d+)").match(QString::fromLatin1(playlist));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// What joins one MPEG-TS segment to the next: the first video timestamp
// (90 kHz) and, per PID, the first and last continuity counters.
struct TsEnds {
    qint64 firstPts = -1;
    std::map<int, std::pair<int, int>> counters;
    bool whole = true;
};

TsEnds tsEnds(const QByteArray &ts)
{
    TsEnds e;
    const auto *b = reinterpret_cast<const unsigned char *>(ts.constData());
    if (ts.isEmpty() || ts.size() % 188)
        e.whole = false;
    for (qsizetype at = 0; at + 188 <= ts.size(); at += 188) {
        const unsigned char *p = b + at;
        if (p[0] != 0x47) {
            e.whole = false;
            break;
        }
        const int pid = (p[1] & 0x1F) << 8 | p[2];
        const int control = p[3] >> 4 & 3;
        if (pid == 0x1FFF || !(control & 1))
            continue;
        auto it = e.counters.find(pid);
        if (it == e.counters.end())
            e.counters[pid] = {p[3] & 0x0F, p[3] & 0x0F};
        else
            it->second.second = p[3] & 0x0F;
        const int start = control & 2 ? 5 + p[4] : 4;
        const unsigned char *pes = p + start;
        if (e.firstPts < 0 && p[1] & 0x40 && start + 14 <= 188 && pes[0] == 0 && pes[1] == 0 && pes[2] == 1
            && (pes[3] & 0xF0) == 0xE0 && pes[7] & 0x80) {
            e.firstPts = qint64(pes[9] >> 1 & 7) << 30 | qint64(pes[10]) << 22 | qint64(pes[11] >> 1) << 15
                         | qint64(pes[12]) << 7 | pes[13] >> 1;
        }
    }
    return e;
}

} // namespace

TEST(LiveDemo, ManyChannelsInSeveralCountriesPlayingForever)
{
    Demo demo;
    ASSERT_FALSE(demo.catalogue.isEmpty()) << demo.log().toStdString();
    QNetworkAccessManager net;

    // The catalogue as the program fetches and reads it.
    int status = 0;
    QByteArray text = get(net, QUrl(demo.catalogue + "/list.php?key="), &status);
    ASSERT_EQ(status, 200);
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    const QList<QByteArray> records = cataloguefile::records(text);
    QSet<QString> countries;
    QList<QUrl> playlists;
    for (const QByteArray &r : records) {
        const QList<QByteArray> f = cataloguefile::fields(r);
        ASSERT_GE(f.size(), 4) << r.constData();
        countries.insert(cataloguefile::countryOf(f[0]));
        const QUrl url(cataloguefile::address(f[1]));
        EXPECT_EQ(url.host(), "127.0.0.1");
        EXPECT_TRUE(url.path().endsWith("/live.m3u8")) << f[1].constData();
        EXPECT_NE(f[2], "r");
        playlists.append(url);
    }
    EXPECT_GE(records.size(), 20);
    EXPECT_GE(countries.size(), 3);
    EXPECT_FALSE(countries.contains(QString()));
    ASSERT_FALSE(playlists.isEmpty());

    // A live playlist: no end, and a window that moves on with the clock.
    const QUrl live = playlists.first();
    const QByteArray first = get(net, live, &status);
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(first.startsWith("#EXTM3U"));
    EXPECT_FALSE(first.contains("#EXT-X-ENDLIST"));
    EXPECT_GE(first.count("#EXTINF:"), 3);
    const qint64 before = mediaSequence(first);
    ASSERT_GE(before, 0);
    pump(4500);
    const QByteArray second = get(net, live);
    EXPECT_GT(mediaSequence(second), before);
    EXPECT_FALSE(second.contains("#EXT-X-ENDLIST"));

    // Every segment from the start joins the one before it: timestamps and
    // counters run on across each wrap of the channel's short loop.
    QFile index(demo.folder() + live.path().section('/', 0, -2) + "/index.m3u8");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const int loop = int(index.readAll().count("#EXTINF:"));
    const qint64 last = mediaSequence(second) + second.count("#EXTINF:") - 1;
    ASSERT_GT(last, loop) << "the window has not reached a wrap";
    TsEnds previous;
    for (qint64 n = 0; n <= last; ++n) {
        SCOPED_TRACE(n);
        const QByteArray ts = get(net, live.resolved(QUrl(QString::number(n) + ".ts")), &status);
        ASSERT_EQ(status, 200);
        const TsEnds e = tsEnds(ts);
        ASSERT_TRUE(e.whole);
        ASSERT_GE(e.firstPts, 0);
        if (n > 0) {
            EXPECT_EQ(e.firstPts - previous.firstPts, 2 * 90000);
            for (const auto &[pid, cc] : e.counters) {
                SCOPED_TRACE(pid);
                ASSERT_TRUE(previous.counters.count(pid));
                EXPECT_EQ(cc.first, (previous.counters[pid].second + 1) % 16);
            }
        }
        previous = e;
    }
    // Nothing past what is on air.
    get(net, live.resolved(QUrl(QString::number(last + 1000) + ".ts")), &status);
    EXPECT_EQ(status, 404);
}

// The demo runs in folders of its own: the viewer's working folder, settings
// and caches are not touched, so a normal start after it lists no demo channel.
TEST(LiveDemo, RunsInFoldersOfItsOwn)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral(".config/pulse"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.remove(QString::fromLatin1(v));
    // The launcher as run.sh calls it, with a program that only says where it ran.
    env.insert(QStringLiteral("VISTREL_BIN"), QStringLiteral("/bin/pwd"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral(". \"$1/scripts/demo-servers.sh\"; vistrel_demo_folders \"$HOME/.cache/vistrel-demo/profile\";"
                                                  "\"$1/scripts/vistrel-launch.sh\"; echo \"CONFIG=$XDG_CONFIG_HOME\""),
             QStringLiteral("demo"), sourceDir()});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString profile = home.path() + QStringLiteral("/.cache/vistrel-demo/profile");
    EXPECT_TRUE(out.contains(profile + QStringLiteral("/data/vistrel\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("CONFIG=") + profile + QStringLiteral("/config"))) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/.local/share/vistrel")));
    // The viewer's sound settings are still found.
    EXPECT_TRUE(QFileInfo(profile + QStringLiteral("/config/pulse")).isSymLink());
}
