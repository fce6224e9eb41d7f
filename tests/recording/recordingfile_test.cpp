// Recording file names: titles from playlists and panels cleaned of what
// file systems refuse, free names, parts.
#include "recording/recordingfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(RecordingFile, CleansTitles)
{
    // Forbidden punctuation, backslashes, control characters and direction overrides become single
    // spaces, and leading and trailing dots and spaces go. A title left empty becomes Channel,
    // non-Latin letters stay, and 300 characters are cut to 120.
    const struct
    {
        QString title;
        QString clean;
    } cases[] = {
        {QStringLiteral("BBC One HD"), QStringLiteral("BBC One HD")},
        {QStringLiteral("News/24: \"Live\" <UK>|*?"), QStringLiteral("News 24 Live UK")},
        {QStringLiteral("..hidden"), QStringLiteral("hidden")},
        {QStringLiteral("  trailing dots..  "), QStringLiteral("trailing dots")},
        {QStringLiteral("tab\tand\nnewline\x01"), QStringLiteral("tab and newline")},
        {QStringLiteral("a\\b"), QStringLiteral("a b")},
        {QStringLiteral(""), QStringLiteral("Channel")},
        {QStringLiteral("/////"), QStringLiteral("Channel")},
        {QStringLiteral("Первый канал"), QStringLiteral("Первый канал")},
        {QStringLiteral("bidi\u202Etxt.exe"), QStringLiteral("bidi txt.exe")},
        {QString(300, QLatin1Char('x')), QString(120, QLatin1Char('x'))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordingfile::cleanTitle(c.title), c.clean) << c.title.toStdString();

    // A cut never splits a character outside the basic plane.
    QString emoji;
    // Each repeat is one character stored as two UTF-16 units, so 70 of them make 140 units and
    // force a cut at 120.
    for (int i = 0; i < 70; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x93\xBA");
    const QString cut = recordingfile::cleanTitle(emoji);
    EXPECT_LE(cut.size(), 120);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    // A round trip through UTF-8 comes back equal only if no lone surrogate remains.
    EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut);
    // A lone half of a pair is not kept.
    EXPECT_EQ(recordingfile::cleanTitle(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")), QStringLiteral("a b"));
}

TEST(RecordingFile, NamesFreePathsAndParts)
{
    const QDateTime at(QDate(2026, 12, 14), QTime(20, 5), Qt::LocalTime);
    // The colon is dropped, the time's separator becomes a dash and .ts is added.
    EXPECT_EQ(recordingfile::fileName(QStringLiteral("News: 24"), at), QStringLiteral("News 24 2026-12-14 20-05.ts"));

    QTemporaryDir dir;
    const QString name = QStringLiteral("News 2026-12-14 20-05.ts");
    EXPECT_EQ(recordingfile::freePath(dir.path(), name), dir.filePath(name));
    // Once the plain name exists, freePath adds a counter starting at (2).
    QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(recordingfile::freePath(dir.path(), name), dir.filePath(QStringLiteral("News 2026-12-14 20-05 (2).ts")));
    QFile(dir.filePath(QStringLiteral("News 2026-12-14 20-05 (2).ts"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(recordingfile::freePath(dir.path(), name), dir.filePath(QStringLiteral("News 2026-12-14 20-05 (3).ts")));
    // A link to nothing still takes its name.
    QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("News 2026-12-14 20-05 (3).ts")));
    // A dangling link counts as taken because its name exists even though its target does not, so
    // (4) is next.
    EXPECT_EQ(recordingfile::freePath(dir.path(), name), dir.filePath(QStringLiteral("News 2026-12-14 20-05 (4).ts")));

    const QString first = dir.filePath(QStringLiteral("News 2026-12-14 20-05.ts"));
    // Part 1 is the first file itself; later parts put -partN before the extension, with every
    // digit kept for 12.
    EXPECT_EQ(recordingfile::partPath(first, 1), first);
    EXPECT_EQ(recordingfile::partPath(first, 2), dir.filePath(QStringLiteral("News 2026-12-14 20-05-part2.ts")));
    EXPECT_EQ(recordingfile::partPath(first, 12), dir.filePath(QStringLiteral("News 2026-12-14 20-05-part12.ts")));
}

} // namespace
