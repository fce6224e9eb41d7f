// Settings files that are not fit to read: a FIFO (reading it would wait
// for a writer forever) or one far too large. They are left untouched and
// the run goes on with defaults; good files beside them work as ever.
#include "app/channelmemory.h"
#include "app/settingsguard.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SettingsGuard, AFifoOrAHugeFileIsLeftAloneAndGoodOnesStillWork)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("vistrel"));
    QDir().mkpath(folder);
    const QString settingsPath = folder + QStringLiteral("/vistrel.conf");
    const QString statePath = folder + QStringLiteral("/state.conf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(settingsPath).constData(), 0600), 0);
    write(statePath, "[player]\nlastChannel=http://h/1\n");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());

    SettingsGuard guard;
    const QStringList lines = guard.protect(folder);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), settingsPath + QStringLiteral(" was not read (not a regular file): it is left as it is, "
                                                           "and this run uses defaults"));
    {
        // Read and written without waiting on the FIFO.
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        EXPECT_FALSE(settings.contains(QStringLiteral("player/hwdec")));
        settings.setValue(QStringLiteral("player/hwdec"), QStringLiteral("no"));
        settings.sync();
        // The good file is the real one, read and written in place.
        QSettings state(QStringLiteral("vistrel"), QStringLiteral("state"));
        EXPECT_EQ(state.value(QStringLiteral("player/lastChannel")).toString(), QStringLiteral("http://h/1"));
        state.setValue(QStringLiteral("player/lastChannel"), QStringLiteral("http://h/2"));
    }
    QFileInfo fifo(settingsPath);
    EXPECT_FALSE(fifo.isFile());
    EXPECT_TRUE(read(statePath).contains("http://h/2"));
}

TEST(SettingsGuard, SizesAreBounded)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("vistrel"));
    QDir().mkpath(folder);
    write(folder + QStringLiteral("/vistrel.conf"), "[player]\nhwdec=no\n");
    QFile state(folder + QStringLiteral("/state.conf"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    ASSERT_TRUE(state.resize(SettingsGuard::MaxStateBytes + 1));
    state.close();
    SettingsGuard guard;
    const QStringList lines = guard.protect(folder);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("state.conf was not read (larger than 1 MB)"))) << qPrintable(lines.first());
    SettingsGuard none;
    QFile::remove(folder + QStringLiteral("/state.conf"));
    EXPECT_TRUE(none.protect(folder).isEmpty());
}

// The per-channel choices are read when first asked, and a file not fit
// to read keeps them for the run only.
TEST(ChannelMemory, ReadsLazilyAndOnlyARegularFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("channels.conf"));
    {
        ChannelMemory memory(good);
        EXPECT_TRUE(memory.value("http://h/1", QStringLiteral("aspect")).isEmpty());
        memory.setValue("http://h/1", QStringLiteral("aspect"), QStringLiteral("16:9"));
    }
    EXPECT_EQ(ChannelMemory(good).value("http://h/1", QStringLiteral("aspect")), QStringLiteral("16:9"));

    const QString fifo = dir.filePath(QStringLiteral("fifo.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ChannelMemory memory(fifo);
    EXPECT_TRUE(memory.value("http://h/1", QStringLiteral("aspect")).isEmpty());
    memory.setValue("http://h/1", QStringLiteral("aspect"), QStringLiteral("4:3"));
    EXPECT_EQ(memory.value("http://h/1", QStringLiteral("aspect")), QStringLiteral("4:3"));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}
