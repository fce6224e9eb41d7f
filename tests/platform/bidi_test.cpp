// Right-to-left names beside left-to-right parts keep their written order.
#include "platform/bidi.h"

#include <QFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

const QString Arabic = QString::fromUtf8("العربية تجريبي (720p)");

// Where the first character of `part` is drawn, as QPainter lays a line out
// (its direction taken from the text itself).
qreal xOf(const QString &line, const QString &part)
{
    QTextLayout layout(line, QFont());
    layout.beginLayout();
    QTextLine l = layout.createLine();
    l.setLineWidth(2000);
    layout.endLayout();
    return l.cursorToX(int(line.indexOf(part)));
}

} // namespace

TEST(Bidi, LeftToRightTextIsLeftAlone)
{
    for (const QString &s : {QStringLiteral("Channel 0;Norway"), QStringLiteral("Ch 15;UK"), QString(),
                             QString::fromUtf8("Ελληνικά;Greece"), QString::fromUtf8("Русский;Россия")}) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(bidi::isolateParts(s, QLatin1Char(';')), s);
        EXPECT_EQ(bidi::isolate(s), s);
    }
}

// "العربية تجريبي (720p);Arabic": drawn as one paragraph the country came
// first, on the left; isolated, the name comes first and the country after
// it, on the right.
TEST(Bidi, CountryStaysAfterARightToLeftName)
{
    const QString caption = Arabic + QStringLiteral(";Arabic");
    ASSERT_LT(xOf(caption, QStringLiteral("Arabic")), xOf(caption, QString::fromUtf8("ع")))
        << "the fault this guards against is no longer shown by a plain layout";

    const QString isolated = bidi::isolateParts(caption, QLatin1Char(';'));
    EXPECT_NE(isolated, caption);
    EXPECT_EQ(isolated.count(QLatin1Char(';')), 1);
    EXPECT_GT(xOf(isolated, QStringLiteral("Arabic")), xOf(isolated, QString::fromUtf8("ع")));
    // The name itself still reads right to left: its "(720p)" sits at its left end.
    EXPECT_LT(xOf(isolated, QStringLiteral("(720p)")), xOf(isolated, QString::fromUtf8("ع")));

    // A line of the guide: "Now: <name> (20:00-21:00)" keeps its times after the name.
    const QString now = QStringLiteral("Now: ") + bidi::isolate(QString::fromUtf8("نشرة الأخبار")) +
                        QStringLiteral(" (20:00-21:00)");
    EXPECT_LT(xOf(now, QStringLiteral("Now")), xOf(now, QString::fromUtf8("ن")));
    EXPECT_GT(xOf(now, QStringLiteral("(20:00")), xOf(now, QString::fromUtf8("ن")));
}

// A name that brings its own override ("\u202Eevil.exe" shows as "exe.live")
// or an embedding is drawn as written: the controls go, real right-to-left
// letters are still isolated.
TEST(Bidi, OverridesInOutsideTextAreTakenOut)
{
    const QString rlo = QString(QChar(0x202E));
    EXPECT_EQ(bidi::isolate(rlo + QStringLiteral("lennahC")), QStringLiteral("lennahC"));
    EXPECT_EQ(bidi::isolateParts(QStringLiteral("News") + rlo + QStringLiteral("DE;") + QChar(0x2067) + QStringLiteral("UK"),
                                 QLatin1Char(';')),
              QStringLiteral("NewsDE;UK"));
    const QString arabic = QString::fromUtf8("عربي");
    const QString isolated = bidi::isolate(QChar(0x202D) + arabic);
    EXPECT_FALSE(isolated.contains(QChar(0x202D)));
    EXPECT_EQ(isolated, QChar(0x2068) + arabic + QChar(0x2069));
}
