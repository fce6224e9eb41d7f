// The tuner against a fake surface: what plays, what is current, what is
// kept ready, without a window, a display or a player.
#include "app/channeltuner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class FakeSurface : public TunerSurface
{
public:
    QList<QByteArray> played;
    QList<QList<QByteArray>> prepared;
    QStringList notes;
    int limit = 2;
    bool showing = true;

    void play(const Channel &c) override { played << c.address; }
    int preparedLimit() const override { return limit; }
    bool canPrepare() const override { return showing; }
    void prepare(const QList<Channel> &channels) override
    {
        QList<QByteArray> addresses;
        for (const Channel &c : channels)
            addresses << c.address;
        prepared << addresses;
    }
    void showNote(const QString &text, int) override { notes << text; }
};

// "a", "b", ... with the given player types ("r": listed only).
ChannelView list(const QByteArray &types)
{
    ChannelView::Rows rows;
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QByteArray name(1, char('a' + i));
        rows.emplace_back(Channel{name + ";UK", "http://s/" + name, types[i] == 'r' ? "r" : "", ""}, int(i));
    }
    return ChannelView(std::move(rows));
}

QByteArray addressOf(char name)
{
    return "http://s/" + QByteArray(1, name);
}

struct Tuner
{
    FakeSurface surface;
    ChannelView shown;
    ChannelTuner tuner{&surface, &shown};
    explicit Tuner(const QByteArray &types) : shown(list(types)) {}
    QByteArray current() const { return tuner.currentAddress(); }
};

} // namespace

TEST(ChannelTuner, StepsPassListedOnlyRowsAndWrapAtTheEnds)
{
    //      a  b  r  d  r
    Tuner t("..r.r");
    const struct {
        const char *what;
        int from; // row made current first, -1 for none
        int steps;
        int expected;
    } cases[] = {
        {"nothing current: down starts at the top", -1, 1, 0},
        {"nothing current: up starts at the bottom, passing r", -1, -1, 3},
        {"next passes a listed-only row", 1, 1, 3},
        {"next from the last playable wraps past the r at the end", 3, 1, 0},
        {"previous from the first wraps past the r at the end", 0, -1, 3},
        {"a page down stops at the end, on the r", 0, 7, 4},
        {"a page up stops at the top", 3, -7, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Tuner fresh("..r.r");
        if (c.from >= 0)
            fresh.tuner.tuneToRow(c.from, false);
        EXPECT_EQ(fresh.tuner.stepTarget(c.steps), c.expected);
    }
    // A page down onto the trailing r: a long jump stops at the end rather
    // than wrap, so it lands there and nothing plays.
    t.tuner.tuneToRow(0);
    t.tuner.step(7);
    EXPECT_EQ(t.tuner.currentRow(), 4);
    EXPECT_EQ(t.surface.played, QList<QByteArray>{addressOf('a')});
    // Only listed-only rows: nothing to play anywhere.
    Tuner none("rr");
    none.tuner.step(1);
    EXPECT_TRUE(none.surface.played.isEmpty());
}

TEST(ChannelTuner, ANumberPastTheEndSaysSoAndChangesNothing)
{
    Tuner t("...");
    t.tuner.tuneToNumber(2);
    EXPECT_EQ(t.current(), addressOf('b'));
    QSignalSpy messages(&t.tuner, &ChannelTuner::message);
    for (int number : {4, 0, 1000000}) {
        SCOPED_TRACE(number);
        t.tuner.tuneToNumber(number);
        EXPECT_EQ(t.current(), addressOf('b'));
    }
    EXPECT_EQ(t.surface.played, QList<QByteArray>{addressOf('b')});
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("No channel 4 in this list"));
    EXPECT_EQ(t.surface.notes.value(0), QStringLiteral("No channel 4 in this list"));
}

TEST(ChannelTuner, BackFindsThePreviousChannelInAnyList)
{
    Tuner t("....");
    t.tuner.tuneToRow(0);
    t.tuner.tuneToRow(2);
    t.tuner.back();
    EXPECT_EQ(t.current(), addressOf('a'));
    t.tuner.back(); // again toggles
    EXPECT_EQ(t.current(), addressOf('c'));

    // A search or another country shows a list without the channel played
    // before: it plays all the same and nothing is marked.
    t.shown = ChannelView(std::make_shared<ChannelView::Rows>(*t.shown.rows()), std::vector<int>{2, 3});
    t.tuner.followList();
    EXPECT_EQ(t.tuner.currentRow(), 0); // "c" is the first of the results
    QSignalSpy current(&t.tuner, &ChannelTuner::currentChanged);
    t.tuner.back();
    EXPECT_EQ(t.surface.played.last(), addressOf('a'));
    EXPECT_EQ(t.tuner.currentRow(), -1);
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current[0][0].toInt(), -1);
    // And back again to the listed one, marked where the results show it.
    t.tuner.back();
    EXPECT_EQ(t.surface.played.last(), addressOf('c'));
    EXPECT_EQ(t.tuner.currentRow(), 0);
}

TEST(ChannelTuner, PlayAgainAndByAddress)
{
    Tuner t("...");
    t.tuner.playAgain(); // nothing played yet
    EXPECT_TRUE(t.surface.played.isEmpty());
    t.tuner.tuneToRow(1);
    // After a stop (or the desktop's Play) the channel last started starts
    // again, also when the list no longer shows it.
    t.shown = ChannelView();
    t.tuner.followList();
    t.tuner.playAgain();
    EXPECT_EQ(t.surface.played, (QList<QByteArray>{addressOf('b'), addressOf('b')}));

    // By address: from the list when it has it, else from the channels the
    // country left out, else nothing.
    t.shown = list("...");
    t.tuner.followList();
    t.tuner.playAddress(addressOf('c'));
    EXPECT_EQ(t.tuner.currentRow(), 2);
    const std::vector<Channel> leftOut{{"x;FR", "http://s/x", "", ""}};
    t.tuner.playAddress("http://s/x", leftOut);
    EXPECT_EQ(t.surface.played.last(), QByteArray("http://s/x"));
    EXPECT_EQ(t.tuner.currentRow(), -1);
    const qsizetype before = t.surface.played.size();
    t.tuner.playAddress("http://s/unknown", leftOut);
    EXPECT_EQ(t.surface.played.size(), before);
}

TEST(ChannelTuner, NeighboursAskedForFollowTheLimit)
{
    const struct {
        const char *what;
        int limit;
        bool showing;
        QList<QByteArray> expected; // prepared after playing b, then d
    } cases[] = {
        {"next and previous, the r passed over", 2, true, {addressOf('a'), addressOf('b')}},
        {"and the channel before, for Backspace", 3, true, {addressOf('a'), addressOf('b'), addressOf('b')}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        //       a  b  r  d
        Tuner t("..r.");
        t.surface.limit = c.limit;
        t.surface.showing = c.showing;
        t.tuner.tuneToRow(1);
        t.tuner.tuneToRow(3);
        t.tuner.prepareNeighbours();
        ASSERT_EQ(t.surface.prepared.size(), 1);
        EXPECT_EQ(t.surface.prepared[0], c.expected);
    }
    // None while the limit is 0 or the shown channel has no picture yet.
    for (const auto &[limit, showing] : {std::pair{0, true}, std::pair{2, false}}) {
        Tuner t("...");
        t.surface.limit = limit;
        t.surface.showing = showing;
        t.tuner.tuneToRow(1);
        t.tuner.prepareNeighbours();
        EXPECT_TRUE(t.surface.prepared.isEmpty());
    }
}
