// The grid's reads on their own thread: the rows and hours asked for come
// back from a real store; of many requests in a row the newest is answered.
#include "guide/gridquery.h"
#include "guide/guidestore.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(GridQuery, AnswersTheNewestRequestFromItsOwnConnection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("guide.sqlite"));
    const qint64 t0 = 1'800'000'000;
    {
        // The store sits in its own block so it is closed, with its source committed, before
        // GridQuery opens the same file by path.
        GuideStore store(path);
        store.beginSource(QStringLiteral("s"), {}, t0);
        // Three channels ch0 to ch2, each with ten hour-long programmes titled "channel/index"
        // from t0 onward.
        for (int c = 0; c < 3; ++c) {
            xmltv::Programme p;
            p.channel = QStringLiteral("ch%1").arg(c);
            for (int i = 0; i < 10; ++i) {
                p.start = t0 + i * 3600;
                p.stop = p.start + 3600;
                p.title = QStringLiteral("%1/%2").arg(c).arg(i);
                ASSERT_TRUE(store.addProgramme(p));
            }
        }
        ASSERT_TRUE(store.commitSource());
    }

    GridQuery query(path);
    QSignalSpy ready(&query, &GridQuery::ready);
    // Hours one to three after t0 take programmes 1 and 2 of each channel; "none" has no rows but
    // still comes back as a key, so three entries.
    const int first = query.ask({QStringLiteral("ch1"), QStringLiteral("ch2"), QStringLiteral("none")}, t0 + 3600, t0 + 3 * 3600);
    ASSERT_TRUE(ready.wait(5000));
    // The answer's first argument is the id that ask returned, its fourth the programmes by
    // channel.
    ASSERT_EQ(ready.last().at(0).toInt(), first);
    const auto programmes = ready.last().at(3).value<GridQuery::Programmes>();
    ASSERT_EQ(programmes.size(), 3);
    QStringList titles;
    for (const auto &p : programmes.value(QStringLiteral("ch2")))
        titles << p.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("2/1"), QStringLiteral("2/2")}));
    EXPECT_TRUE(programmes.value(QStringLiteral("none")).isEmpty());

    // Scrolling fast: many requests before the loop runs again.
    ready.clear();
    int last = 0;
    // Fifty requests, each a minute later; the last one starts at t0 + 49 * 60.
    for (int i = 0; i < 50; ++i)
        last = query.ask({QStringLiteral("ch0")}, t0 + i * 60, t0 + i * 60 + 3600);
    ASSERT_TRUE(waitUntil([&] { return !ready.isEmpty() && ready.last().at(0).toInt() == last; }, 5000));
    // Earlier answers may show up, but none with an id beyond the newest.
    for (const auto &answer : std::as_const(ready))
        EXPECT_LE(answer.at(0).toInt(), last);
    EXPECT_EQ(ready.last().at(1).toLongLong(), t0 + 49 * 60);
}
