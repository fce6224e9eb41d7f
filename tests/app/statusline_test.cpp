// The status line: messages are read for their time, whatever progress or
// other messages arrive meanwhile.
#include "app/statusline.h"
#include "platform/logging.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Line
{
    QWidget parent;
    StatusLine *line = new StatusLine(&parent);
    Line()
    {
        parent.resize(400, 40);
        line->setGeometry(0, 0, 400, 20);
        line->setTimes(400, 200);
        parent.show();
    }
};

} // namespace

// A failure followed at once by another source's progress and its end (a
// local file read in a moment) stays on screen for its time.
TEST(StatusLine, MessageOutlivesLaterProgressAndItsEnd)
{
    Line l;
    l.line->setProgress(QStringLiteral("Downloading playlist a.m3u"));
    l.line->showMessage(QStringLiteral("Playlist a.m3u could not be refreshed (HTTP 404)"));
    l.line->setProgress(QStringLiteral("Reading playlist b.m3u"));
    l.line->clearProgress();
    EXPECT_TRUE(l.line->isVisible());
    EXPECT_EQ(l.line->fullText(), QStringLiteral("Playlist a.m3u could not be refreshed (HTTP 404)"));
    QTRY_VERIFY(!l.line->isVisible());
}

// Two failures in a row are both shown, one after the other; progress still
// running when they are done comes back.
TEST(StatusLine, MessagesTakeTurnsThenProgressReturns)
{
    Line l;
    l.line->showMessage(QStringLiteral("first"));
    l.line->setProgress(QStringLiteral("Reading guide"));
    l.line->showMessage(QStringLiteral("second"));
    l.line->showMessage(QStringLiteral("second")); // the same line is read once
    EXPECT_EQ(l.line->fullText(), QStringLiteral("first"));
    QTRY_COMPARE(l.line->fullText(), QStringLiteral("second"));
    QTRY_COMPARE(l.line->fullText(), QStringLiteral("Reading guide"));
    EXPECT_TRUE(l.line->isVisible());
    l.line->clearProgress();
    EXPECT_FALSE(l.line->isVisible());
}

// Text that looks like markup is shown as it is written.
TEST(StatusLine, OutsideTextIsPlain)
{
    Line l;
    l.line->showMessage(QStringLiteral("<img src=/dev/zero> failed"));
    EXPECT_EQ(l.line->textFormat(), Qt::PlainText);
}

// A message is read whole: an address in it is shortened first, then the
// line wraps, growing downwards; its words are never cut.
TEST(StatusLine, LongMessagesKeepTheirWordsAndShortenAddresses)
{
    Line l;
    l.line->setStrip(QRect(0, 0, 220, 20));
    const QString account = QStringLiteral("Account viewer@panel.example.com:8080/very/long/path: Account expired on 2026-12-13");
    l.line->showMessage(account);
    EXPECT_EQ(l.line->fullText(), account);
    const QString shown = l.line->text();
    for (const char *words : {"Account", "expired on 2026-12-13"})
        EXPECT_TRUE(shown.contains(QLatin1String(words))) << qPrintable(shown);
    EXPECT_FALSE(shown.contains(QLatin1String("panel.example.com:8080/very/long/path"))) << "the address is shortened";
    EXPECT_EQ(l.line->geometry().top(), 0);

    // Words alone that do not fit: wrapped, not cut, the line taller.
    const QString refusal = QStringLiteral("Not recorded: the account allows 2 connections at once, and \"Evening Magazine\" records then");
    const QFontMetrics metrics = l.line->fontMetrics();
    ASSERT_GT(metrics.horizontalAdvance(refusal), 216);
    EXPECT_EQ(StatusLine::fitted(refusal, metrics, 216), refusal) << "no address to shorten";
    QTRY_COMPARE(l.line->fullText(), refusal);
    EXPECT_EQ(l.line->text(), refusal);
    EXPECT_TRUE(l.line->wordWrap());
    EXPECT_GT(l.line->height(), 20);

    // A short one is one line again, in the strip.
    QTRY_VERIFY(!l.line->isVisible());
    l.line->showMessage(QStringLiteral("Saved"));
    EXPECT_FALSE(l.line->wordWrap());
    EXPECT_EQ(l.line->geometry(), QRect(0, 0, 220, 20));
}

// A known password never reaches the screen, whatever spelling a message
// (Qt's error text, a player's line) quotes it in.
TEST(StatusLine, KnownPasswordsAreMasked)
{
    logging::addSecret(QStringLiteral("s3cr@t:pa/ss"));
    Line l;
    l.line->showMessage(QStringLiteral("Error transferring http://h/live/viewer/s3cr%40t%3apa%2Fss/9002.ts - server replied: Forbidden"));
    for (const QString &shown : {l.line->fullText(), l.line->text(), l.line->toolTip()}) {
        EXPECT_FALSE(shown.contains(QLatin1String("s3cr"))) << qPrintable(shown);
        EXPECT_FALSE(shown.contains(QLatin1String("pa%2F"), Qt::CaseInsensitive)) << qPrintable(shown);
    }
    EXPECT_TRUE(l.line->fullText().contains(QLatin1String("/live/viewer/***/9002.ts"))) << qPrintable(l.line->fullText());
}
