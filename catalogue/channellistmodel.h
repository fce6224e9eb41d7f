#pragma once

#include "catalogue/channelview.h"

#include <QAbstractListModel>

// The list shown, for every view of it: the page of seven, the search's
// results (the list shown while searching), the guide window's channels,
// MPRIS and the grid. The rows live in the channel list; whoever replaces
// them does it inside a Reset so views hear of it first.
//
//   ChannelList::viewTable --> ChannelListModel --> page, guide, MPRIS
class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        AddressRole = Qt::UserRole + 1, // QByteArray, as stored
        CaptionRole,                    // "Title;Country" as the page shows it
        NumberRole,                     // the number the page shows (row + 1)
        FavouriteRole,
        ListedOnlyRole,                 // listed, never played
    };

    explicit ChannelListModel(const ChannelView *view, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row itself, for code that needs more than one field.
    const ListedChannel &channel(int row) const { return (*m_view)[size_t(row)]; }
    // The first row playing address, or -1.
    int rowOf(const QByteArray &address) const;

    // Announces a replacement of the rows for as long as it lives.
    class Reset
    {
    public:
        explicit Reset(ChannelListModel *model) : m_model(model) { m_model->beginResetModel(); }
        ~Reset() { m_model->endResetModel(); }
        Reset(const Reset &) = delete;
        Reset &operator=(const Reset &) = delete;

    private:
        ChannelListModel *m_model;
    };
    // Favourite marks changed in place.
    void marksChanged();

private:
    const ChannelView *m_view;
};
