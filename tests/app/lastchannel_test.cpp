// The last channel beside settings that grew large.
#include "app/lastchannel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(LastChannel, ChannelChangesNeverRewriteTheSettings)
{
    const QByteArray older = "http://old.example/live.ts";
    QString settingsFile;
    {
        QSettings settings(QStringLiteral("vistrel"), QStringLiteral("vistrel"));
        settings.setValue(QStringLiteral("player/lastChannel"), older);
        settings.setValue(QStringLiteral("notes/large"), QString(20 * 1024 * 1024, QLatin1Char('n')));
        settingsFile = settings.fileName();
    }
    QFile::remove(QSettings(QStringLiteral("vistrel"), QStringLiteral("state")).fileName());
    // An address an older version kept is where the viewer comes back to.
    EXPECT_EQ(LastChannel().address(), older);

    const QByteArray before = hashOf(settingsFile);
    const QByteArray addresses[] = {"http://a.example/1.ts", "http://a.example/2.ts", "http://a.example/2.ts"};
    for (const QByteArray &a : addresses) {
        LastChannel last;
        last.remember(a);
    }
    EXPECT_EQ(hashOf(settingsFile), before);
    EXPECT_EQ(LastChannel().address(), addresses[2]);

    // An absurd address is not kept; the last good one stays.
    LastChannel().remember(QByteArray(LastChannel::MaxAddressBytes + 1, 'x'));
    EXPECT_EQ(LastChannel().address(), addresses[2]);

    // An account's address holds its password: the file is the viewer's
    // alone, also one an earlier version left readable by others.
    const QString state = QSettings(QStringLiteral("vistrel"), QStringLiteral("state")).fileName();
    QFile::setPermissions(state, QFile::permissions(state) | QFile::ReadGroup | QFile::ReadOther);
    LastChannel().remember("http://panel/live/u/p%40ss/1.ts");
    EXPECT_EQ(QFile::permissions(state) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    LastChannel().remember("http://panel/live/u/p%40ss/2.ts");
    EXPECT_EQ(QFile::permissions(state) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions()) << "kept when rewritten";
}
