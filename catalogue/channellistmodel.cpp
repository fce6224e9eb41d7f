/*
 * Exposes a ChannelView to Qt item views as a flat list. It reads rows through a pointer it does
 * not own, so each call sees the view's current contents. Titles are decoded only for display, and
 * the address role returns the stored bytes.
 */
#include "catalogue/channellistmodel.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/channelsearch.h"

ChannelListModel::ChannelListModel(const ChannelView *view, QObject *parent)
    : QAbstractListModel(parent)
    , m_view(view)
{
}

int ChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_view->size());
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid and child indexes before any row is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ListedChannel &c = channel(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The display text drops the last ";" piece, so News;UK shows as News, while CaptionRole
        // keeps News;UK.
        return cataloguefile::decode(ChannelSearch::shownTitle(c.title));
    case CaptionRole: return cataloguefile::decode(c.title);
    case AddressRole: return c.address;
    case NumberRole: return index.row() + 1;
    case FavouriteRole: return c.isFavourite();
    case ListedOnlyRole: return c.isListedOnly();
    default: return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(AddressRole, "address");
    names.insert(CaptionRole, "caption");
    names.insert(NumberRole, "number");
    names.insert(FavouriteRole, "favourite");
    names.insert(ListedOnlyRole, "listedOnly");
    return names;
}

int ChannelListModel::rowOf(const QByteArray &address) const
{
    for (size_t row = 0; row < m_view->size(); ++row)
        if ((*m_view)[row].address == address)
            return int(row);
    return -1;
}

void ChannelListModel::marksChanged()
{
    // An empty view is skipped because index(-1) would be invalid. Otherwise every row is
    // signalled, for the favourite role only.
    if (m_view->empty())
        return;
    emit dataChanged(index(0), index(int(m_view->size()) - 1), {FavouriteRole});
}
