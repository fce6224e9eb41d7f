/*
 * Builds a view over all rows it owns, or over picked rows of a shared block.
 */
#include "catalogue/channelview.h"

ChannelView::ChannelView(Rows rows)
    : m_rows(std::make_shared<Rows>(std::move(rows)))
{
}

ChannelView::ChannelView(std::shared_ptr<Rows> rows, std::vector<int> picks)
    : m_rows(std::move(rows)), m_picks(std::move(picks)), m_picked(true)
{
    if (!m_rows)
        m_picks.clear();
}
