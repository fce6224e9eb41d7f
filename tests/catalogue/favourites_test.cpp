// The viewer's favourite marks: read, written, and never written over when
// the file on disk could not be read whole.
#include "catalogue/favourites.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(Favourites, MarksAreReadAndWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favourites"));
    Favourites missing(path);
    EXPECT_TRUE(missing.load());
    EXPECT_TRUE(missing.marks()->isEmpty());

    writeAll(path, "+ http://s/1\n- http://s/2\njunk\n");
    Favourites f(path);
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.marks()->value("http://s/1"), true);
    EXPECT_EQ(f.marks()->value("http://s/2", true), false);
    QString error;
    ASSERT_TRUE(f.set("http://s/3", true, &error)) << error.toStdString();
    Favourites again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.marks()->size(), 3);
}

// A file over the size read (thousands of marks, or garbage) gives no marks
// for this run, and a click on a favourite does not replace it with one mark.
TEST(Favourites, FileThatCannotBeReadWholeIsLeftAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favourites"));
    QByteArray big;
    for (int i = 0; big.size() <= 17 * 1024 * 1024; ++i)
        big += "+ http://s.example/live/" + QByteArray::number(i) + ".m3u8\n";
    writeAll(path, big);
    const QByteArray hash = QCryptographicHash::hash(big, QCryptographicHash::Sha1);

    Favourites f(path);
    QString why;
    EXPECT_FALSE(f.load(&why));
    EXPECT_FALSE(why.isEmpty());
    QString error;
    EXPECT_FALSE(f.set("http://s/new", true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("left as it is"))) << error.toStdString();
    EXPECT_EQ(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1), hash);
}
