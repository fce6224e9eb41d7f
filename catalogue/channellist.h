#pragma once

#include "catalogue/channel.h"
#include "catalogue/channelview.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The channel list: the rows the last load admitted (masterTable), the rows
// of the page view built from them (viewTable), the country rule and the
// save. It needs no widgets: the main window shows it, the update and later
// sources feed it.
class ChannelList
{
public:
    static constexpr int PageSize = 7;

    // The country selection a load applies. In fill mode every record is
    // admitted and the countries met are collected instead.
    struct Filter
    {
        bool fillMode = true;
        bool allSelected = true;
        QString selected;
    };

    enum class FileState { Missing, Unreadable, Read };

    // Rows of another source (a playlist), kept by its owner and shared, with
    // an optional index of each address's first row, made where the source
    // was read so that a load only looks addresses up.
    using SourceRows = std::shared_ptr<const std::vector<Channel>>;
    using AddressIndex = std::shared_ptr<const QHash<QByteArray, qsizetype>>;
    struct Source
    {
        Source(SourceRows r, AddressIndex i = {}) : rows(std::move(r)), firstRow(std::move(i)) {}
        SourceRows rows;
        AddressIndex firstRow;
    };
    // Sources whose rows every load appends after the catalogue file's, in
    // this order, each address once. They are never saved.
    void setSources(std::vector<Source> sources) { m_sources = std::move(sources); }
    const std::vector<Source> &sources() const { return m_sources; }

    // The viewer's favourite marks by address: every load writes them into
    // the admitted rows' marks ("1" or empty), whatever the source said.
    using Marks = std::shared_ptr<const QHash<QByteArray, bool>>;
    void setFavourites(Marks marks) { m_favourites = std::move(marks); }
    const Marks &favourites() const { return m_favourites; }
    // Writes the marks into rows of either table ("1" or empty); rows of
    // addresses without a mark keep theirs.
    template<typename Rows>
    static void applyMarks(Rows &rows, const Marks &marks)
    {
        if (!marks || marks->isEmpty())
            return;
        static const QByteArray Marked("1");
        for (auto &r : rows) {
            const auto it = marks->constFind(r.address);
            if (it != marks->cend())
                r.favourite = it.value() ? Marked : QByteArray();
        }
    }

    // Replaces masterTable with the records of the catalogue file that the
    // filter admits, then those of the sources. In fill mode, countries not
    // in `known` are appended to newCountries in the order first met (each
    // once); a source's new countries are reported in any mode, so a
    // playlist added later still shows its groups.
    FileState loadFile(const QString &path, const Filter &filter, const QSet<QString> &known,
                       QStringList *newCountries);
    // The two built-in rows a load puts first when there is no catalogue file.
    void loadFallbackRows();

    // The catalogue text of exactly the catalogue file's rows the last load
    // admitted (the sources' rows are theirs to keep).
    QByteArray catalogueText() const;
    // Writes it; false with *error when the file is missing, the last load
    // could not read it, or the write failed (the old file then stays).
    enum class SaveResult { Saved, FileMissing, NotSaved };
    SaveResult save(const QString &path, QString *error) const;

    // Rebuilds viewTable from masterTable; favouritesOnly keeps just the
    // marked rows.
    void buildView(bool favouritesOnly = false);
    // The first viewTable row of an address, or -1.
    int firstViewRow(const QByteArray &address) const;
    // Every channel of the last load, also those the country left out, as
    // view rows (what a search runs over). The view's own block when it
    // already holds them all.
    std::shared_ptr<ChannelView::Rows> allRows() const;

    // The first row of the last page, and the page a wheel step leads to
    // (-1: no move).
    static int lastPageStart(int count) { return count < PageSize ? 0 : count - PageSize; }
    static int wheelTarget(int value, int rotation, int count);

    std::vector<Channel> masterTable;
    // Rows of the last load that the country rule left out: never shown or
    // saved, only searched.
    std::vector<Channel> otherRows;
    ChannelView viewTable;
    int masterCount = 0;
    int viewCount = 0;
    // The first fileRows rows of masterTable came from the catalogue file.
    int fileRows = 0;
    // The file held no loadable record (a new user's empty catalogue).
    bool catalogueEmpty = false;
    // Every country of the last load's rows, admitted or not: what the
    // selector may still offer once a source is gone.
    QSet<QString> presentCountries;
    // Why the last load could not read an existing file.
    QString loadError;

private:
    void appendSources(const Filter &filter, QSet<QString> &seen, QStringList *newCountries);
    void applyFavourites();

    std::vector<Source> m_sources;
    Marks m_favourites;
};
