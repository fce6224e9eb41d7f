// The guide window over a real SQLite file, offscreen.
#include "guide/guidestore.h"
#include "guide/guidewindow.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Key = QStringLiteral("http://epg.example/guide.xml");
const QString Alpha = QStringLiteral("alpha.tv");
const QString Beta = QStringLiteral("beta.tv");

// The tests' today, in the local zone like the window.
const QDate Today(2026, 12, 13);

qint64 local(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute)).toSecsSinceEpoch();
}

const qint64 Now = local(Today, 12, 30);

QString title(const QString &channel, const QDate &day, int hour)
{
    return QStringLiteral("%1 %2 %3h").arg(channel.left(1).toUpper(), day.toString(Qt::ISODate)).arg(hour);
}

// alpha: yesterday to tomorrow in 3-hour slots; beta: today to the day after
// tomorrow in 2-hour slots. renamed: alpha's running programme's new title.
void ingest(GuideStore &store, const QString &renamed = {})
{
    store.beginSource(Key, {}, Now);
    store.addChannel({Alpha, {QStringLiteral("Alpha")}, {}});
    store.addChannel({Beta, {QStringLiteral("Beta")}, {}});
    auto add = [&](const QString &channel, const QDate &first, int hours) {
        for (int d = 0; d < 3; ++d) {
            const QDate day = first.addDays(d);
            for (int h = 0; h < 24; h += hours) {
                GuideStore::Programme p;
                p.channel = channel;
                p.start = local(day, h);
                p.stop = p.start + hours * 3600;
                p.title = title(channel, day, h);
                if (!renamed.isEmpty() && channel == Alpha && p.start <= Now && Now < p.stop)
                    p.title = renamed;
                p.subTitle = h == 12 ? QStringLiteral("Part 2") : QString();
                p.episode = h == 12 ? QStringLiteral("S01E02") : QString();
                p.category = QStringLiteral("News");
                p.description = QStringLiteral("About %1. <a href=\"x\">not a link</a>").arg(p.title);
                store.addProgramme(p);
            }
        }
    };
    add(Alpha, Today.addDays(-1), 3);
    add(Beta, Today, 2);
    ASSERT_TRUE(store.commitSource()) << store.lastError().toStdString();
}

struct GuideWindowTest : ::testing::Test
{
    QTemporaryDir dir;
    std::unique_ptr<GuideStore> store;
    std::unique_ptr<GuideWindow> window;

    void SetUp() override
    {
        store = std::make_unique<GuideStore>(dir.filePath(QStringLiteral("guide.sqlite")));
        ASSERT_TRUE(store->isOpen()) << store->lastError().toStdString();
        ingest(*store);
        window = std::make_unique<GuideWindow>(store.get());
        window->setChannels({{QStringLiteral("Alpha HD"), Alpha, "http://s/alpha"}, {QStringLiteral("Beta"), Beta, "http://s/beta"}});
    }

    QStringList titles() const
    {
        QStringList out;
        const auto *m = window->programmeModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, GuideWindow::TimeColumn).data(GuideWindow::StartRole).isValid())
                out << m->index(r, GuideWindow::TitleColumn).data().toString();
        return out;
    }
    QStringList expected(const QString &channel, const QDate &day, int fromHour, int hours, int days = 1) const
    {
        QStringList out;
        for (int d = 0; d < days; ++d)
            for (int h = d == 0 ? fromHour : 0; h < 24; h += hours)
                out << title(channel, day.addDays(d), h);
        return out;
    }
    int currentRow() const { return window->programmeView()->currentIndex().row(); }
    bool highlighted(int row) const
    {
        const QModelIndex i = window->programmeModel()->index(row, GuideWindow::TitleColumn);
        return i.data(Qt::FontRole).value<QFont>().bold() && i.data(Qt::BackgroundRole).isValid();
    }
    QList<int> highlightedRows() const
    {
        QList<int> out;
        for (int r = 0; r < window->programmeModel()->rowCount(); ++r)
            if (highlighted(r))
                out << r;
        return out;
    }
    QString description() const { return window->descriptionView()->toPlainText(); }
};

} // namespace

// The first view is today from its start (what just aired, and its
// archive, above now) and tomorrow, with now selected.
TEST_F(GuideWindowTest, ShowsTodayFromItsStartAndTomorrow)
{
    window->showChannel(Alpha, Now);
    EXPECT_EQ(window->windowTitle(), "Guide");
    EXPECT_EQ(window->channelList()->currentRow(), 0);
    EXPECT_EQ(window->dayLabel()->text(), "Today");

    // Today from midnight, then all of tomorrow.
    EXPECT_EQ(titles(), expected(Alpha, Today, 0, 3, 2));
    const auto *m = window->programmeModel();
    EXPECT_EQ(m->index(0, GuideWindow::TimeColumn).data().toString(), "00:00-03:00");
    EXPECT_EQ(m->index(4, GuideWindow::TimeColumn).data().toString(), "12:00-15:00");
    // Tomorrow under a heading line of its own.
    EXPECT_EQ(m->index(8, GuideWindow::TimeColumn).data().toString(), "Tomorrow");
    EXPECT_TRUE(window->programmeView()->isFirstColumnSpanned(8, {}));
    EXPECT_EQ(m->index(9, GuideWindow::TimeColumn).data().toString(), "00:00-03:00");
    // The episode beside the sub-title.
    EXPECT_EQ(m->index(4, GuideWindow::DetailsColumn).data().toString(), "S01E02 · Part 2 · News");
    EXPECT_EQ(m->index(5, GuideWindow::DetailsColumn).data().toString(), "News");

    EXPECT_EQ(highlightedRows(), QList<int>{4});
    EXPECT_EQ(currentRow(), 4);
    // Guide text is shown as text: its markup stays visible, never a link.
    EXPECT_EQ(description(), title(Alpha, Today, 12) + " — S01E02 — Part 2\nAbout " + title(Alpha, Today, 12)
                                 + ". <a href=\"x\">not a link</a>");

    // Another row describes its programme.
    window->programmeView()->setCurrentIndex(m->index(6, GuideWindow::TitleColumn));
    EXPECT_TRUE(description().contains("About " + title(Alpha, Today, 18)));

    if (const QString shots = qEnvironmentVariable("VISTREL_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window->programmeView()->setCurrentIndex(m->index(1, GuideWindow::TitleColumn));
        window->show();
        QDir().mkpath(shots);
        EXPECT_TRUE(window->grab().save(QDir(shots).filePath(QStringLiteral("guide-window.png"))));
    }
}

TEST_F(GuideWindowTest, EarlierAndLaterStepThroughStoredDays)
{
    window->showChannel(Alpha, Now);
    EXPECT_TRUE(window->earlierButton()->isEnabled());
    EXPECT_TRUE(window->laterButton()->isEnabled());

    // The first step back is yesterday, the first stored day.
    window->earlierButton()->click();
    EXPECT_EQ(window->shownDay(), Today.addDays(-1));
    EXPECT_EQ(titles(), expected(Alpha, Today.addDays(-1), 0, 3));
    EXPECT_NE(window->dayLabel()->text(), "Today");
    EXPECT_NE(window->dayLabel()->text(), "Tomorrow");
    EXPECT_TRUE(window->dayLabel()->text().contains("2026"));
    EXPECT_TRUE(highlightedRows().isEmpty());
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(description().contains("About " + title(Alpha, Today.addDays(-1), 0)));
    EXPECT_FALSE(window->earlierButton()->isEnabled());
    EXPECT_TRUE(window->laterButton()->isEnabled());

    window->laterButton()->click();
    EXPECT_EQ(window->dayLabel()->text(), "Today");
    EXPECT_EQ(titles(), expected(Alpha, Today, 0, 3));

    // Tomorrow is the last stored day.
    window->laterButton()->click();
    EXPECT_EQ(window->dayLabel()->text(), "Tomorrow");
    EXPECT_EQ(titles(), expected(Alpha, Today.addDays(1), 0, 3));
    EXPECT_FALSE(window->laterButton()->isEnabled());
    EXPECT_TRUE(window->earlierButton()->isEnabled());

    // From the first view, Later goes to tomorrow.
    window->showChannel(Alpha, Now);
    window->laterButton()->click();
    EXPECT_EQ(window->dayLabel()->text(), "Tomorrow");
}

TEST_F(GuideWindowTest, PickingAChannelShowsIt)
{
    window->showChannel(Alpha, Now);
    window->channelList()->setCurrentRow(1);
    EXPECT_EQ(window->guideId(), Beta);
    EXPECT_EQ(window->dayLabel()->text(), "Today");
    EXPECT_EQ(titles(), expected(Beta, Today, 0, 2, 2));
    EXPECT_EQ(highlightedRows(), QList<int>{6});
    EXPECT_TRUE(description().contains("About " + title(Beta, Today, 12)));
    // Beta starts today: its morning is in the first view, and there is
    // nothing earlier to offer.
    EXPECT_FALSE(window->earlierButton()->isEnabled());

    window->showChannel(Alpha, Now);
    EXPECT_EQ(window->channelList()->currentRow(), 0);
    EXPECT_EQ(titles().value(4), title(Alpha, Today, 12));
}

TEST_F(GuideWindowTest, NothingRunningSelectsTheFirstProgramme)
{
    // The evening before beta's guide begins: only tomorrow's programmes, under their heading.
    window->showChannel(Beta, local(Today.addDays(-1), 23, 30));
    EXPECT_EQ(window->programmeModel()->index(0, GuideWindow::TimeColumn).data().toString(), "Tomorrow");
    EXPECT_EQ(titles(), expected(Beta, Today, 0, 2));
    EXPECT_TRUE(highlightedRows().isEmpty());
    EXPECT_EQ(currentRow(), 1);
    EXPECT_TRUE(description().contains("About " + title(Beta, Today, 0)));
    EXPECT_FALSE(window->earlierButton()->isEnabled());
}

TEST_F(GuideWindowTest, ChannelWithoutGuide)
{
    window->showChannel(Alpha, Now);
    window->showChannel(QStringLiteral("nobody.tv"), Now);
    // One line across the columns.
    ASSERT_EQ(window->programmeModel()->rowCount(), 1);
    EXPECT_EQ(window->programmeModel()->index(0, 0).data().toString(), "No guide for this channel");
    EXPECT_TRUE(window->programmeView()->isFirstColumnSpanned(0, {}));
    EXPECT_EQ(window->channelList()->currentRow(), -1);
    EXPECT_FALSE(window->earlierButton()->isEnabled());
    EXPECT_FALSE(window->laterButton()->isEnabled());
    EXPECT_TRUE(description().isEmpty());
    EXPECT_FALSE(window->programmeView()->currentIndex().isValid());

    // A window without any store says the same.
    GuideWindow bare(nullptr);
    bare.showChannel(Alpha, Now);
    EXPECT_EQ(bare.programmeModel()->index(0, 0).data().toString(), "No guide for this channel");
}

TEST_F(GuideWindowTest, RefreshReadsTheNewGuideAndKeepsTheSelection)
{
    window->showChannel(Alpha, Now);
    window->programmeView()->setCurrentIndex(window->programmeModel()->index(7, GuideWindow::TitleColumn));
    ingest(*store, QStringLiteral("Breaking news"));
    window->refresh();
    EXPECT_EQ(titles().value(4), "Breaking news");
    EXPECT_EQ(highlightedRows(), QList<int>{4});
    EXPECT_EQ(currentRow(), 7);
    EXPECT_TRUE(description().contains("About " + title(Alpha, Today, 21)));
}

// A double click or Enter on a channel tunes to it; Escape closes the window.
TEST_F(GuideWindowTest, ChannelListTunesAndEscapeCloses)
{
    window->showChannel(Alpha, Now);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy tuned(window.get(), &GuideWindow::channelActivated);
    QListWidget *list = window->channelList();
    const QRect beta = list->visualItemRect(list->item(1));
    // A double click as the window system delivers it: a click, then the
    // second press reported as a double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, beta.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, beta.center());
    ASSERT_EQ(tuned.size(), 1);
    EXPECT_EQ(tuned.at(0).at(0).toByteArray(), QByteArray("http://s/beta"));
    list->setCurrentRow(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(tuned.size(), 2);
    EXPECT_EQ(tuned.at(1).at(0).toByteArray(), QByteArray("http://s/alpha"));

    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// A channel that packs thousands of programmes into a day: the window reads
// a bounded number of them, the day's first ones, and still pages by day.
TEST_F(GuideWindowTest, DenseChannelIsReadBounded)
{
    const QString dense = QStringLiteral("dense.tv");
    store->beginSource(QStringLiteral("http://epg.example/dense.xml"), {}, Now);
    store->addChannel({dense, {QStringLiteral("Dense")}, {}});
    const qint64 from = local(Today, 0);
    for (int i = 0; i < 30000; ++i) {
        GuideStore::Programme p;
        p.channel = dense;
        p.start = from + i * 5;
        p.stop = p.start + 5;
        p.title = QStringLiteral("Flash %1").arg(i);
        store->addProgramme(p);
    }
    ASSERT_TRUE(store->commitSource()) << store->lastError().toStdString();

    EXPECT_EQ(store->programmes(dense, from, from + 86400, 2000).size(), 2000);
    EXPECT_EQ(store->programmes(dense, from + 7, from + 20).size(), 3); // running at 7, starts at 10 and 15
    const GuideStore::Coverage c = store->coverage(dense);
    EXPECT_EQ(c.firstStart, from);
    EXPECT_EQ(c.lastStop, from + 30000 * 5);

    window->setChannels({{QStringLiteral("Dense"), dense, "http://s/dense"}});
    window->showChannel(dense, Now);
    EXPECT_LE(window->programmeModel()->rowCount(), 2001); // a heading line at most besides
    EXPECT_GT(window->programmeModel()->rowCount(), 0);
}
