// The disk taken by this process's open files under a folder, removed
// ones included, as the player's cache files are.
#include "platform/openfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(OpenFiles, CountsRemovedFilesStillOpen)
{
    QTemporaryDir dir;
    QTemporaryDir other;
    EXPECT_EQ(openfiles::bytesUnder(dir.path()), 0);
    QFile cache(dir.filePath(QStringLiteral("cache")));
    ASSERT_TRUE(cache.open(QIODevice::ReadWrite));
    ::unlink(QFile::encodeName(cache.fileName()).constData()); // as the player does at once
    ASSERT_EQ(cache.write(QByteArray(3 * 1024 * 1024, 'x')), 3 * 1024 * 1024);
    cache.flush();
    QFile elsewhere(other.filePath(QStringLiteral("f")));
    ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly));
    elsewhere.write(QByteArray(1024 * 1024, 'y'));
    elsewhere.flush();
    const qint64 taken = openfiles::bytesUnder(dir.path());
    EXPECT_GE(taken, 3 * 1024 * 1024);
    EXPECT_LT(taken, 4 * 1024 * 1024);
    // A folder whose name begins the same is another folder.
    EXPECT_EQ(openfiles::bytesUnder(dir.path().chopped(1)), 0);
    cache.close();
    EXPECT_EQ(openfiles::bytesUnder(dir.path()), 0);
}
