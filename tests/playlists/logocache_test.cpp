#include "localhttpserver.h"
#include "playlists/logocache.h"
#include "testsupport.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

QImage halfTransparent()
{
    // Left half opaque red, right half fully transparent: 40 x 20.
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixelColor(x, y, Qt::red);
    return img;
}

} // namespace

TEST(LogoCache, FetchesKeepsOnDiskAndServesAgainWithoutNetwork)
{
    QTemporaryDir cache;
    LocalHttpServer server;
    server.serve("/logo.png", png(halfTransparent()));
    server.serve("/broken.png", "not a picture");
    const QString good = server.base() + QStringLiteral("/logo.png");
    const QString broken = server.base() + QStringLiteral("/broken.png");
    {
        LogoCache logos(cache.path());
        QSignalSpy ready(&logos, &LogoCache::ready);
        logos.request(good);
        logos.request(broken);
        logos.request(good); // asked twice, fetched once
        ASSERT_TRUE(waitUntil([&] { return ready.size() == 1; }, 10000));
        pump(300);
        EXPECT_EQ(ready.size(), 1); // the broken one emits nothing
        EXPECT_EQ(ready[0][0].toString(), good);
        EXPECT_EQ(ready[0][1].value<QImage>().size(), QSize(40, 20));
        EXPECT_FALSE(logos.filePath(good).isEmpty());
    }
    const int requestsBefore = int(server.requests.size());
    server.stop();
    LogoCache again(cache.path());
    QSignalSpy ready(&again, &LogoCache::ready);
    again.request(good);
    ASSERT_TRUE(waitUntil([&] { return ready.size() == 1; }, 5000));
    EXPECT_EQ(int(server.requests.size()), requestsBefore); // fresh on disk: not asked again
}

TEST(LogoCache, AnAddressIsAnsweredAsItWasWritten)
{
    // Spellings the URL parser rewrites: each logo is still found under the
    // address the playlist gave.
    QTemporaryDir cache;
    LocalHttpServer server;
    server.serve("/logo.png", png(halfTransparent()));
    const QString port = QString::number(QUrl(server.base()).port());
    const QStringList addresses = {
        QStringLiteral("http://LOCALHOST:%1/logo.png").arg(port),
        QStringLiteral("HTTP://127.0.0.1:%1/logo.png").arg(port),
        QStringLiteral("http://127.0.0.1:%1/log%6F.png").arg(port),
    };
    LogoCache logos(cache.path());
    QSignalSpy ready(&logos, &LogoCache::ready);
    for (const QString &a : addresses)
        logos.request(a);
    ASSERT_TRUE(waitUntil([&] { return ready.size() == addresses.size(); }, 10000));
    QStringList answered;
    for (const auto &r : ready)
        answered << r[0].toString();
    answered.sort();
    QStringList asked = addresses;
    asked.sort();
    EXPECT_EQ(answered, asked);
    for (const QString &a : addresses)
        EXPECT_FALSE(logos.filePath(a).isEmpty()) << a.toStdString();
}

TEST(LogoCache, RefusesPicturesPastTheLimits)
{
    QTemporaryDir cache;
    LocalHttpServer server;
    server.serve("/huge.png", png(QImage(LogoCache::MaxLogoSide + 1, 1, QImage::Format_Mono)));
    server.serve("/big.bin", QByteArray(LogoCache::MaxLogoBytes + 1, 'x'));
    LogoCache logos(cache.path());
    QSignalSpy ready(&logos, &LogoCache::ready);
    logos.request(server.base() + QStringLiteral("/huge.png"));
    logos.request(server.base() + QStringLiteral("/big.bin"));
    logos.request(QStringLiteral("file:///etc/hostname"));
    pump(1500);
    EXPECT_EQ(ready.size(), 0);
}

TEST(LogoCache, PreparedPictureSitsOnTheKeyColour)
{
    const QColor key(255, 0, 255);
    const QImage out = LogoCache::prepared(halfTransparent(), 32, key);
    ASSERT_EQ(out.size(), QSize(32, 32));
    // Aspect kept: 30 x 15 centred inside a one-pixel key border, so rows
    // above and below are key, and so is the top-left pixel.
    EXPECT_EQ(out.pixelColor(0, 0), key);
    EXPECT_EQ(out.pixelColor(16, 2), key);
    EXPECT_EQ(out.pixelColor(16, 29), key);
    EXPECT_EQ(out.pixelColor(4, 16), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(28, 16), key); // transparent became the key
    EXPECT_FALSE(out.hasAlphaChannel());
}

// Only raster pictures are decoded: an SVG logo, which could draw a local
// picture into the button, is refused whatever its address says; a JPEG
// logo is taken.
TEST(LogoCache, OnlyRasterFormatsAreDecoded)
{
    QTemporaryDir cache;
    const QString local = cache.filePath(QStringLiteral("local.png"));
    ASSERT_TRUE(halfTransparent().save(local, "PNG"));
    LocalHttpServer server;
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "width=\"40\" height=\"20\"><image xlink:href=\"" + local.toUtf8() +
                           "\" width=\"40\" height=\"20\"/></svg>";
    server.serve("/logo.png", svg); // an SVG behind a .png name
    server.serve("/logo.svg", svg);
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(halfTransparent().save(&b, "JPEG"));
    }
    server.serve("/logo.jpg", jpeg);
    LogoCache logos(cache.path());
    QSignalSpy ready(&logos, &LogoCache::ready);
    for (const char *name : {"/logo.png", "/logo.svg", "/logo.jpg"})
        logos.request(server.base() + QString::fromLatin1(name));
    ASSERT_TRUE(waitUntil([&] { return ready.size() == 1; }, 10000));
    pump(500);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready[0][0].toString(), server.base() + QStringLiteral("/logo.jpg"));
}
