// The viewer's playlists end to end: the real application object, windows on
// the test display, a real player, HTTP on 127.0.0.1.
#include "app/application.h"
#include "app/mainwindow.h"
#include "update/updatewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const bool homeIsolated = isolateUserFolders();

QByteArray png(QColor colour)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

QByteArray playlist(const QString &base, const QByteArray &prefix, int channels)
{
    QByteArray m3u = "#EXTM3U\n";
    for (int i = 0; i < channels; ++i) {
        m3u += "#EXTINF:-1 tvg-id=\"" + prefix + QByteArray::number(i) + "\" group-title=\"" +
               (i % 2 ? "Kids" : "News") + "\" tvg-logo=\"" + base.toUtf8() + "/logo.png\"," + prefix + " " +
               QByteArray::number(i) + "\n";
        if (i == 0)
            m3u += "#EXTVLCOPT:http-user-agent=Vistrel-Test/1.0 (probe)\n";
        m3u += base.toUtf8() + "/" + prefix + QByteArray::number(i) + ".ts\n";
    }
    return m3u;
}

class PlaylistsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(homeIsolated);
        QSettings(QStringLiteral("vistrel"), QStringLiteral("vistrel")).remove(QStringLiteral("playlists"));
        // The working folder as the launcher leaves it.
        QFile::copy(sourceDir() + QStringLiteral("/assets/progress_bar.gif"), dir.file(QStringLiteral("progress_bar.gif")));
        server.serve("/logo.png", png(Qt::red));
    }

    std::unique_ptr<Application> start(const AppSettings &settings)
    {
        auto app = std::make_unique<Application>(settings, nullptr);
        app->start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->mainWindow()));
        return app;
    }

    static QStringList captions(MainWindow *f)
    {
        QStringList out;
        for (int i = 0; i < f->channels().viewCount; ++i)
            out << QString::fromUtf8(f->channels().viewTable[size_t(i)].title);
        return out;
    }

    WorkDir dir;
    MessageCatcher messages;
    LocalHttpServer server;
};

} // namespace

// The catalogue server answers a standard playlist: it fills the page and
// the selector lists its groups; its logos and request headers, which the
// catalogue file cannot carry, are kept beside it and outlive a restart
// with the server down.
TEST_F(PlaylistsEndToEnd, CatalogueServerAnsweringAPlaylist)
{
    dir.write(QStringLiteral("uninit.dll"), "\r\n");
    server.serve("/list.php?key=", playlist(server.base(), "srv", 9));
    AppSettings settings;
    settings.primary = server.base();
    {
        auto app = start(settings);
        MainWindow *f = app->mainWindow();
        ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 9; }, 15000)) << f->channels().viewCount;
        EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("srv 0;News"));
        EXPECT_GE(f->countrySelector()->findText(QStringLiteral("News")), 1);
        EXPECT_GE(f->countrySelector()->findText(QStringLiteral("Kids")), 1);
        EXPECT_TRUE(waitUntil([&] { return !f->channelButtons()[0]->Picture().isEmpty(); }, 10000));
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        QTest::mouseClick(f->channelButtons()[0], Qt::LeftButton);
        auto streamRequest = [&]() -> const LocalHttpServer::Request * {
            for (const auto &r : server.requests) {
                if (r.path == "/srv0.ts")
                    return &r;
            }
            return nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return streamRequest() != nullptr; }, 10000));
        EXPECT_EQ(streamRequest()->headers.value("user-agent"), "Vistrel-Test/1.0 (probe)");
    }
    server.stop();
    auto app = start(settings);
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->updateWindow() && !f->updateWindow()->isVisible() && f->channels().viewCount == 9; }, 20000)) << f->channels().viewCount;
    // The logo's address came from the kept reply (the picture from the cache).
    EXPECT_TRUE(waitUntil([&] { return !f->channelButtons()[0]->Picture().isEmpty(); }, 10000));
}

// --playlist with a file and an address: their union, each address once,
// after the catalogue's own channels; the first channel plays with its own
// user agent; logos reach the buttons.
TEST_F(PlaylistsEndToEnd, CommandLinePlaylistsUserAgentAndLogos)
{
    dir.write(QStringLiteral("uninit.dll"), "Own;Peru`http://127.0.0.1:9/own.ts``\r\n");
    server.serve("/web.m3u", playlist(server.base(), "web", 4));
    const QByteArray local = playlist(server.base(), "file", 3) + "#EXTINF:-1,Same as web 1\n" +
                             server.base().toUtf8() + "/web1.ts\n";
    dir.write(QStringLiteral("mine.m3u"), local);

    AppSettings settings;
    settings.playlists = {dir.file(QStringLiteral("mine.m3u")), server.base() + QStringLiteral("/web.m3u")};
    auto app = start(settings);
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 8; }, 20000)) << captions(f).join('|').toStdString();
    // web1.ts is listed by both: it appears once, where the first source has it.
    EXPECT_EQ(captions(f), (QStringList{"Own;Peru", "file 0;News", "file 1;Kids", "file 2;News", "Same as web 1",
                                        "web 0;News", "web 2;News", "web 3;Kids"}));

    // Logos: the page's playlist channels get a picture, the catalogue's own none.
    ASSERT_TRUE(waitUntil([&] { return !f->channelButtons()[1]->Picture().isEmpty(); }, 10000));
    EXPECT_TRUE(f->channelButtons()[0]->Picture().isEmpty());

    // The channel with a user-agent option is requested with it.
    QTest::mouseClick(f->channelButtons()[1], Qt::LeftButton);
    auto streamRequest = [&]() -> const LocalHttpServer::Request * {
        for (const auto &r : server.requests) {
            if (r.path == "/file0.ts")
                return &r;
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return streamRequest() != nullptr; }, 10000));
    EXPECT_EQ(streamRequest()->headers.value("user-agent"), "Vistrel-Test/1.0 (probe)");
    // The catalogue file keeps its own record only.
    app.reset();
    EXPECT_EQ(dir.read(QStringLiteral("uninit.dll")), QByteArray("Own;Peru`http://127.0.0.1:9/own.ts``\r\n"));
}

// A playlist added from the panel's menu survives a restart with its server down.
TEST_F(PlaylistsEndToEnd, AddedPlaylistSurvivesARestartWithTheServerDown)
{
    dir.write(QStringLiteral("uninit.dll"), "\r\n");
    server.serve("/added.m3u", playlist(server.base(), "add", 5));
    {
        auto app = start({});
        MainWindow *f = app->mainWindow();
        // No catalogue server: no update window, the list comes with the window.
        ASSERT_TRUE(waitUntil([&] { return f->isVisible(); }, 10000));
        EXPECT_EQ(f->updateWindow(), nullptr);
        emit f->addPlaylistRequested(server.base() + QStringLiteral("/added.m3u"));
        ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 15000));
    }
    server.stop();
    auto app = start({});
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 5; }, 15000));
    // A playlist's channel shows its name; its group is in the tip.
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("add 0"));
    EXPECT_TRUE(f->channelButtons()[0]->toolTip().contains(QLatin1String("News"))) << qPrintable(f->channelButtons()[0]->toolTip());
}

// A playlist added from the menu says how many channels it brought and turns
// the page to its first one, wherever the list puts it.
TEST_F(PlaylistsEndToEnd, AddedPlaylistIsAnnouncedAndShown)
{
    QByteArray own;
    for (int i = 0; i < 10; ++i)
        own += (own.isEmpty() ? "" : "}") + QByteArray("Own ") + QByteArray::number(i) + ";Peru`http://127.0.0.1:9/own" +
               QByteArray::number(i) + ".ts``";
    dir.write(QStringLiteral("uninit.dll"), own + "\r\n");
    server.serve("/five.m3u", playlist(server.base(), "five", 5));
    auto app = start({});
    MainWindow *f = app->mainWindow();
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 10; }, 10000));
    emit f->addPlaylistRequested(server.base() + QStringLiteral("/five.m3u"));
    ASSERT_TRUE(waitUntil([&] { return f->channels().viewCount == 15; }, 15000));
    QLabel *status = f->findChild<QLabel *>(QStringLiteral("statusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(waitUntil([&] { return status->isVisible() && status->toolTip() == QStringLiteral("Playlist added: 5 channels"); },
                          5000))
        << qPrintable(status->toolTip());
    // The last page starts at row 8: the new first channel is its third button.
    EXPECT_EQ(f->pageScroll()->value(), 8);
    EXPECT_EQ(f->channelButtons()[2]->Caption(), QStringLiteral("five 0"));
    // The catalogue's own records keep their "Title;Country".
    EXPECT_EQ(f->channelButtons()[0]->Caption(), QStringLiteral("Own 8;Peru"));
}
