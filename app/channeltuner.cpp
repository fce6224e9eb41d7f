/*
 * Keeps the current channel (its row and address) and the last two channels started, for a channel
 * list it reads but does not own. It turns steps, typed numbers, back and replay into play calls
 * on the TunerSurface. Every start goes through start(), which shifts playing into playedBefore
 * only when the address changes. Rows are found by address, so after the list is rebuilt
 * followList must run before stepTarget or playCurrent rely on m_row. prepareNeighbours asks the
 * surface to keep the next, previous and previously played channels ready.
 */
#include "app/channeltuner.h"

#include <algorithm>
#include <cstdlib>

ChannelTuner::ChannelTuner(TunerSurface *surface, const ChannelView *list, QObject *parent)
    : QObject(parent)
    , m_surface(surface)
    , m_list(list)
{
}

int ChannelTuner::rowOf(const QByteArray &address) const
{
    if (address.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if ((*m_list)[size_t(i)].address == address)
            return i;
    }
    return -1;
}

int ChannelTuner::stepTarget(int steps) const
{
    const int cnt = count();
    if (cnt <= 0 || steps == 0)
        return -1;
    // A stored row outside the list counts as none, so the first step lands on an end: forward on
    // row 0, backward on the last row.
    const int from = m_row >= 0 && m_row < cnt ? m_row : -1;
    int row;
    // Example with 10 rows: from row 9, +1 gives (9+1+10)%10 = 0, a wrap; +7 gives clamp(16, 0, 9)
    // = 9, stopping at the end. Adding cnt keeps a -1 step from row 0 non-negative: (0-1+10)%10 =
    // 9.
    if (from < 0)
        row = steps > 0 ? 0 : cnt - 1;
    else if (std::abs(steps) == 1)
        row = (from + steps + cnt) % cnt; // the ends wrap, as on a remote
    else
        row = std::clamp(from + steps, 0, cnt - 1);
    // Rows that cannot be played are passed over, in the direction of travel.
    const int direction = steps > 0 ? 1 : -1;
    // At most cnt tries, so a list holding only listed-only rows still ends the loop. The row
    // returned may then be listed-only, or a page jump may stop on one at the end; tuneToRow marks
    // such a row without playing it.
    for (int tries = 0; tries < cnt && (*m_list)[size_t(row)].isListedOnly(); ++tries) {
        const int next = row + direction;
        if (std::abs(steps) == 1)
            row = (next + cnt) % cnt;
        else if (next < 0 || next >= cnt)
            break;
        else
            row = next;
    }
    return row;
}

void ChannelTuner::makeCurrent(int row, const QByteArray &address)
{
    m_row = row;
    m_address = address;
    emit currentChanged(row);
}

void ChannelTuner::tuneToRow(int row, bool start)
{
    if (row < 0 || row >= count())
        return;
    const ListedChannel &channel = (*m_list)[size_t(row)];
    makeCurrent(row, channel.address);
    if (start && !channel.isListedOnly())
        this->start(channel);
}

void ChannelTuner::tuneToNumber(int number)
{
    // number is 1-based; 0 and anything past the list's size show a two-second note and leave the
    // current channel as it is.
    if (number < 1 || number > count()) {
        const QString line = tr("No channel %1 in this list").arg(number);
        emit message(line);
        m_surface->showNote(line, 2000);
        return;
    }
    tuneToRow(number - 1);
}

void ChannelTuner::playCurrent()
{
    if (m_row < 0 || m_row >= count())
        return;
    const ListedChannel &channel = (*m_list)[size_t(m_row)];
    if (!channel.isListedOnly())
        start(channel);
}

void ChannelTuner::back()
{
    if (m_playedBefore.address.isEmpty())
        return;
    const int row = rowOf(m_playedBefore.address);
    if (row >= 0) {
        tuneToRow(row);
        return;
    }
    // Not in the list shown now (another country, a search): played all
    // the same, marked nowhere.
    const ListedChannel before = m_playedBefore;
    makeCurrent(-1, before.address);
    start(before);
}

void ChannelTuner::playAddress(const QByteArray &address, const std::vector<Channel> &unlisted)
{
    const int row = rowOf(address);
    if (row >= 0) {
        tuneToRow(row);
        return;
    }
    for (const Channel &c : unlisted) {
        if (c.address == address) {
            makeCurrent(-1, c.address);
            // An unlisted channel becomes current with row -1, so the next stepTarget starts from
            // an end of the list.
            start(ListedChannel(c));
            return;
        }
    }
}

void ChannelTuner::playAgain()
{
    // The channel last started, wherever it is listed now (or not at all).
    if (!m_playing.address.isEmpty())
        start(ListedChannel(m_playing));
}

void ChannelTuner::followList()
{
    // Only the row is renewed, without currentChanged; it becomes -1 when the address is no longer
    // in the list.
    m_row = rowOf(m_address);
}

void ChannelTuner::start(const ListedChannel &channel)
{
    m_surface->play(channel);
    // Restarting the same address keeps m_playedBefore, so back() still leads to the last
    // different channel.
    if (channel.address != m_playing.address)
        m_playedBefore = m_playing;
    m_playing = channel;
    emit started(m_playing);
}

void ChannelTuner::prepareNeighbours()
{
    // Nothing is asked while the surface allows no prepared channels or the shown one is not far
    // enough along.
    if (m_surface->preparedLimit() == 0 || !m_surface->canPrepare())
        return;
    QList<const ListedChannel *> rows;
    const int next = stepTarget(1);
    const int previous = stepTarget(-1);
    if (next >= 0)
        rows << &(*m_list)[size_t(next)];
    if (previous >= 0)
        rows << &(*m_list)[size_t(previous)];
    // The channel played before comes after next and previous, and only when the limit is at least
    // three. Listed-only rows are filtered out below because they cannot play.
    if (m_surface->preparedLimit() >= 3 && !m_playedBefore.address.isEmpty())
        rows << &m_playedBefore;
    QList<Channel> wanted;
    for (const ListedChannel *row : std::as_const(rows)) {
        if (!row->isListedOnly())
            wanted << *row;
    }
    m_surface->prepare(wanted);
}
