/*
 * Loads the catalogue file's records into masterTable or otherRows by the country filter, appends
 * shared source rows with each address once, and then writes favourite marks into both tables.
 * fileRows counts the leading masterTable rows that came from the file. catalogueText and save
 * write back only those rows, and save refuses when the last load could not read the file.
 * buildView and allRows turn masterTable into view rows whose listRow is their masterTable index.
 */
#include "catalogue/channellist.h"

#include "catalogue/cataloguefile.h"

#include <QFile>
#include <QFileInfo>

ChannelList::FileState ChannelList::loadFile(const QString &path, const Filter &filter, const QSet<QString> &known,
                                             QStringList *newCountries)
{
    // The table holds exactly what this load admits: the save writes it back,
    // so nothing of an earlier load may linger past it.
    masterTable.clear();
    otherRows.clear();
    masterCount = 0;
    fileRows = 0;
    catalogueEmpty = false;
    loadError.clear();
    presentCountries.clear();
    QSet<QString> seen = known;

    QFile file(path);
    if (!file.exists()) {
        // A missing file still gets the two built-in rows and the sources, and leaves loadError
        // empty.
        loadFallbackRows();
        appendSources(filter, seen, newCountries);
        return FileState::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gets no file rows but sets loadError, which stops save from writing
        // the empty result over it.
        loadError = file.errorString();
        appendSources(filter, seen, newCountries);
        return FileState::Unreadable;
    }
    const QByteArray text = cataloguefile::readItem(file.readAll());
    file.close();
    catalogueEmpty = !cataloguefile::hasChannel(text);

    // Countries met so far (seen), so filling the selector stays linear in
    // records.
    bool include = true;
    const QList<QByteArray> records = cataloguefile::records(text);
    masterTable.reserve(size_t(records.size()));
    for (const QByteArray &record : records) {
        const QList<QByteArray> f = cataloguefile::fields(record);
        // A record needs its four fields; the empty record left by a doubled
        // or trailing "}" is not a channel.
        if (f.size() < 4)
            continue;
        // A title without ";" keeps the decision of the record before it, and records before the
        // first ";" are admitted. In fill mode include never changes, so every record is admitted.
        if (f[0].contains(';')) {
            const QString country = cataloguefile::countryOf(f[0]);
            presentCountries.insert(country);
            if (filter.fillMode) {
                if (!seen.contains(country)) {
                    seen.insert(country);
                    if (newCountries)
                        newCountries->append(country);
                }
            } else {
                include = filter.allSelected || filter.selected == country;
            }
        }
        (include ? masterTable : otherRows).push_back({f[0], f[1], f[2], f[3]});
    }
    appendSources(filter, seen, newCountries);
    return FileState::Read;
}

void ChannelList::appendSources(const Filter &filter, QSet<QString> &seen, QStringList *newCountries)
{
    // Taken before any source row is appended, so the file's rows stay the first fileRows of
    // masterTable.
    fileRows = int(masterTable.size());
    if (!m_sources.empty()) {
        size_t total = masterTable.size();
        for (const Source &source : m_sources)
            total += source.rows ? source.rows->size() : 0;
        masterTable.reserve(total);
        // Each address once: the catalogue's own rows first, then each source
        // in order. Indexed sources are only looked up; others are collected.
        QSet<QByteArray> taken;
        for (const Channel &m : masterTable)
            taken.insert(m.address);
        // An address counts as taken once the catalogue or an unindexed source has added it, or
        // when an earlier indexed source's index lists it. Indexed sources never add to taken.
        auto takenEarlier = [&](const QByteArray &address, size_t sourceIndex) {
            if (taken.contains(address))
                return true;
            for (size_t k = 0; k < sourceIndex; ++k)
                if (m_sources[k].firstRow && m_sources[k].firstRow->contains(address))
                    return true;
            return false;
        };
        QByteArray lastGroupKey;
        QString lastCountry;
        for (size_t k = 0; k < m_sources.size(); ++k) {
            const Source &source = m_sources[k];
            if (!source.rows)
                continue;
            const std::vector<Channel> &rows = *source.rows;
            for (size_t r = 0; r < rows.size(); ++r) {
                const Channel &m = rows[r];
                if (source.firstRow) {
                    // An indexed source keeps a row only at the first row its own index records
                    // for that address, so later duplicates within it are dropped.
                    if (source.firstRow->value(m.address, -1) != qsizetype(r) || takenEarlier(m.address, k))
                        continue;
                } else {
                    if (takenEarlier(m.address, k))
                        continue;
                    taken.insert(m.address);
                }
                QString country;
                const qsizetype semi = m.title.indexOf(';');
                if (semi >= 0) {
                    // Playlists list a group's channels together: decode the
                    // group once per run of equal groups.
                    const QByteArrayView key = QByteArrayView(m.title).sliced(semi);
                    // The key runs from the first ";" to the end, so News;UK and Sport;UK share
                    // one decode. The empty initial lastGroupKey never equals a key, because every
                    // key starts with ";".
                    if (key != lastGroupKey) {
                        lastGroupKey = key.toByteArray();
                        lastCountry = cataloguefile::countryOf(m.title);
                        presentCountries.insert(lastCountry);
                    }
                    country = lastCountry;
                    if (!seen.contains(country)) {
                        seen.insert(country);
                        if (newCountries)
                            newCountries->append(country);
                    }
                }
                // Unlike file records, a source row is judged by its own title: outside fill mode
                // with one country selected, a row without ";" goes to otherRows.
                if (filter.fillMode || filter.allSelected || (semi >= 0 && filter.selected == country))
                    masterTable.push_back(m);
                else
                    otherRows.push_back(m);
            }
        }
    }
    masterCount = int(masterTable.size());
    applyFavourites();
}

void ChannelList::applyFavourites()
{
    applyMarks(masterTable, m_favourites);
    applyMarks(otherRows, m_favourites);
}

void ChannelList::loadFallbackRows()
{
    masterTable = {{"Test Channel 1", "rtsp://127.0.0.1/test/channel1.rm", "r", ""},
                   {"Test Channel 2", "http://127.0.0.1/test/channel2.wmv", "", ""}};
    otherRows.clear();
    masterCount = 2;
    fileRows = 2;
    catalogueEmpty = false;
    loadError.clear();
}

QByteArray ChannelList::catalogueText() const
{
    // Exactly the file's rows the last load admitted; none at all is an
    // empty catalogue, which loads back as none.
    QByteArray text;
    // Example: fileRows 5, masterCount 8 and 8 rows write 5 records. Negative counts clamp to 0,
    // and the table size caps the result.
    const size_t rows = std::min(size_t(std::max(std::min(masterCount, fileRows), 0)), masterTable.size());
    for (size_t r = 0; r < rows; ++r) {
        const Channel &m = masterTable[r];
        if (r > 0)
            text += '}';
        // With no rows the text is empty, which write stores as a bare CR LF that loads back with
        // no channel.
        text += m.title + '`' + m.address + '`' + m.playerType + '`' + m.favourite;
    }
    return text;
}

ChannelList::SaveResult ChannelList::save(const QString &path, QString *error) const
{
    if (!QFileInfo::exists(path))
        return SaveResult::FileMissing;
    // A file the last load could not read would be replaced by nothing.
    if (!loadError.isEmpty()) {
        if (error)
            *error = loadError;
        return SaveResult::NotSaved;
    }
    return cataloguefile::write(path, catalogueText(), error) ? SaveResult::Saved : SaveResult::NotSaved;
}

void ChannelList::buildView(bool favouritesOnly)
{
    viewTable = {};
    ChannelView::Rows view;
    const int rows = int(std::min(size_t(std::max(masterCount, 0)), masterTable.size()));
    // With favouritesOnly the number kept is unknown, so nothing is reserved. listRow is i, the
    // row's masterTable index.
    view.reserve(favouritesOnly ? 0 : size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const Channel &m = masterTable[size_t(i)];
        if (favouritesOnly && !m.isFavourite())
            continue;
        view.emplace_back(m, i);
    }
    viewTable = ChannelView(std::move(view));
    viewCount = int(viewTable.size());
}

std::shared_ptr<ChannelView::Rows> ChannelList::allRows() const
{
    const size_t shown = std::min(size_t(std::max(masterCount, 0)), masterTable.size());
    // The view's own block is reused only when nothing was left out and the view holds every shown
    // row.
    if (otherRows.empty() && !viewTable.isPick() && viewTable.size() == shown)
        return viewTable.rows();
    auto rows = std::make_shared<ChannelView::Rows>();
    rows->reserve(shown + otherRows.size());
    for (size_t i = 0; i < shown; ++i) {
        const Channel &m = masterTable[i];
        rows->emplace_back(m, int(i));
    }
    // Left out by the country: no row of masterTable behind them.
    for (const Channel &m : otherRows)
        rows->emplace_back(m);
    return rows;
}

int ChannelList::firstViewRow(const QByteArray &address) const
{
    if (address.isEmpty())
        return -1;
    for (size_t i = 0; i < viewTable.size(); ++i) {
        if (viewTable[i].address == address)
            return int(i);
    }
    return -1;
}

int ChannelList::wheelTarget(int value, int rotation, int count)
{
    // A rotation of zero or below moves a page forward, clamped to count minus PageSize; a
    // positive one moves back, clamped to 0. Example: value 10, count 15 and rotation -120 give
    // 17, clamped to 8.
    int p = value;
    if (rotation < 1) {
        p += PageSize;
        if (p > count - PageSize)
            p = count - PageSize;
    } else {
        p -= PageSize;
        if (p < 0)
            p = 0;
    }
    return p;
}
