#pragma once

#include "catalogue/channel.h"

#include <memory>
#include <vector>

// The rows a page shows: either all rows of a shared block, or a pick of
// them by index. A search result is a pick, so replacing the page with
// 100,000 hits copies ints, not rows; the block itself is shared with the
// list the search runs over.
//
//   rows   [r0 r1 r2 r3 r4 ...]        (shared)
//   picks  [3 0 4]  -> view [r3 r0 r4] (none: the view is rows itself)
class ChannelView
{
public:
    using Row = ListedChannel;
    using Rows = std::vector<Row>;

    ChannelView() = default;
    explicit ChannelView(Rows rows);
    ChannelView(std::shared_ptr<Rows> rows, std::vector<int> picks);

    size_t size() const { return m_picked ? m_picks.size() : (m_rows ? m_rows->size() : 0); }
    bool empty() const { return size() == 0; }
    const Row &operator[](size_t i) const { return (*m_rows)[m_picked ? size_t(m_picks[i]) : i]; }

    // The block behind the view: shared by views made from it, so a change
    // of its rows (a favourite's mark) shows in all of them.
    const std::shared_ptr<Rows> &rows() const { return m_rows; }
    bool isPick() const { return m_picked; }

private:
    std::shared_ptr<Rows> m_rows;
    std::vector<int> m_picks;
    bool m_picked = false;
};
