// Outside text in a tool tip is shown as its characters: nothing in it is
// read as markup, no picture or file it names is loaded.
#include "platform/plaintext.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

QString shown(const QString &tip, QStringList *asked)
{
    return testsupport::shownByQt(tip, Qt::AutoText, asked);
}

} // namespace

TEST(PlainText, ToolTipsShowOutsideTextAsWritten)
{
    const QString cases[] = {
        QStringLiteral("Now: <img src=/tmp/vistrel-never-read.png> (20:00-21:00)"),
        QStringLiteral("<b>bold</b> & <a href=\"file:///etc/passwd\">link</a>"),
        QStringLiteral("Now: News (20:00-21:00)\nNext: <i>Weather</i> (21:00)"),
        QStringLiteral("<qt><img src=\"/dev/zero\"></qt>"),
        QStringLiteral("Plain title (20:00-21:00)"),
        QStringLiteral("Fish & Chips < 5 > 3"),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        QStringList asked;
        EXPECT_EQ(shown(plaintext::toolTip(text), &asked), text);
        EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    }
    // The fixture shows the fault: given as it is, the picture is asked for.
    QStringList asked;
    shown(cases[0], &asked);
    EXPECT_FALSE(asked.isEmpty());
}
