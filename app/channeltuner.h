#pragma once

#include "catalogue/channel.h"
#include "catalogue/channelview.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <vector>

// What the tuner drives: the video surface, or a fake in tests.
class TunerSurface
{
public:
    virtual ~TunerSurface() = default;
    // Starts the channel's stream; it becomes the one shown.
    virtual void play(const Channel &channel) = 0;
    // How many channels may be kept ready beside the shown one (0: none),
    // and whether the shown one is far enough along for that.
    virtual int preparedLimit() const = 0;
    virtual bool canPrepare() const = 0;
    // The channels to keep ready now, most likely first; others are dropped.
    virtual void prepare(const QList<Channel> &channels) = 0;
    // A line over the picture for ms milliseconds.
    virtual void showNote(const QString &text, int ms) = 0;
};

// What plays now, what played before and what comes next, for the list
// shown. The current channel is kept by address: a rebuilt list (another
// country, a search, favourites only) finds it again wherever it now is,
// or not at all. Widgets follow through the signals.
//
//   list  [A][B][r][D]      current B: next D (the listed-only row r is
//          ^        |       passed over), previous A; past the ends one
//          +--------+       step wraps, a longer jump stops at the end.
class ChannelTuner : public QObject
{
    Q_OBJECT
public:
    ChannelTuner(TunerSurface *surface, const ChannelView *list, QObject *parent = nullptr);

    // The current channel: its row in the list shown (-1 when it is not
    // listed there) and its address (empty before the first choice).
    int currentRow() const { return m_row; }
    QByteArray currentAddress() const { return m_address; }
    // The channel last started, and the one started before it.
    const ListedChannel &playing() const { return m_playing; }
    const ListedChannel &playedBefore() const { return m_playedBefore; }

    // The row `steps` away from the current one (see above), -1 for none.
    int stepTarget(int steps) const;
    // Makes a row current; start plays it too (a listed-only row never plays).
    void tuneToRow(int row, bool start = true);
    void step(int steps, bool start = true) { tuneToRow(stepTarget(steps), start); }
    // A channel number typed (1-based); a number the list does not have
    // says so in one line and changes nothing.
    void tuneToNumber(int number);
    // Plays the current row (the end of a held key's run through the list).
    void playCurrent();
    // Back to the channel played before, listed or not.
    void back();
    // A channel by address: from the list shown, else from `unlisted`
    // (channels the country left out).
    void playAddress(const QByteArray &address, const std::vector<Channel> &unlisted = {});
    // The channel last started, again (after a stop, or the desktop's Play).
    void playAgain();
    // The list was rebuilt: the current channel's row is looked up again.
    void followList();
    // Asks the surface to keep the likely next channels ready.
    void prepareNeighbours();

signals:
    // A channel became current by a choice (not by a rebuilt list): the
    // window brings its row into sight and marks it; -1 when not listed.
    void currentChanged(int row);
    // A channel was started.
    void started(const ListedChannel &channel);
    // A line for the viewer (a number not in the list).
    void message(const QString &line);

private:
    int rowOf(const QByteArray &address) const;
    void makeCurrent(int row, const QByteArray &address);
    void start(const ListedChannel &channel);
    int count() const { return m_list ? int(m_list->size()) : 0; }

    TunerSurface *m_surface;
    const ChannelView *m_list;
    QByteArray m_address;
    int m_row = -1;
    ListedChannel m_playing;
    ListedChannel m_playedBefore;
};
