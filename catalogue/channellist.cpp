#include "channellist.h"

#include "cataloguefile.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>
#include <mutex>

namespace {

// The view's fifth field, a row's number as text, for every row of every
// view: made once per block of numbers and shared read-only, so a view of
// 200,000 rows does not make 200,000 small strings (about 14 MB and as many
// allocations). Blocks are never freed; views on any thread point into them.
class RowNumbers
{
public:
    QByteArray text(qsizetype n)
    {
        if (n < 0 || n >= qsizetype(Blocks) * BlockSize)
            return QByteArray::number(n);
        const Block &b = block(size_t(n / BlockSize));
        const size_t i = size_t(n % BlockSize);
        return QByteArray::fromRawData(b.chars.get() + b.offsets[i], b.offsets[i + 1] - b.offsets[i]);
    }

private:
    static constexpr qsizetype BlockSize = 65536;
    static constexpr size_t Blocks = 64; // 4 million rows; beyond, made one by one
    struct Block
    {
        std::unique_ptr<char[]> chars;
        std::vector<qsizetype> offsets;
    };

    const Block &block(size_t k)
    {
        std::call_once(m_made[k], [this, k] {
            Block &b = m_blocks[k];
            QByteArray all;
            b.offsets.reserve(BlockSize + 1);
            for (qsizetype i = 0; i < BlockSize; ++i) {
                b.offsets.push_back(all.size());
                all += QByteArray::number(qsizetype(k) * BlockSize + i);
            }
            b.offsets.push_back(all.size());
            b.chars = std::make_unique<char[]>(size_t(all.size()));
            std::copy(all.cbegin(), all.cend(), b.chars.get());
        });
        return m_blocks[k];
    }

    std::array<std::once_flag, Blocks> m_made;
    std::array<Block, Blocks> m_blocks;
};

QByteArray rowNumber(qsizetype n)
{
    static RowNumbers numbers;
    return numbers.text(n);
}

} // namespace

ChannelList::FileState ChannelList::loadFile(const QString &path, const Filter &filter, const QSet<QString> &known,
                                             QStringList *newCountries)
{
    // The table holds exactly what this load admits: the save writes it back,
    // so nothing of an earlier load may linger past it.
    masterTable.clear();
    otherRows.clear();
    cntMaster = 0;
    fileRows = 0;
    catalogueEmpty = false;
    loadError.clear();
    presentCountries.clear();
    QSet<QString> seen = known;

    QFile file(path);
    if (!file.exists()) {
        loadFallbackRows();
        appendSources(filter, seen, newCountries);
        return FileState::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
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
    fileRows = int(masterTable.size());
    if (!m_sources.empty()) {
        size_t total = masterTable.size();
        for (const Source &source : m_sources)
            total += source.rows ? source.rows->size() : 0;
        masterTable.reserve(total);
        // Each address once: the catalogue's own rows first, then each source
        // in order. Indexed sources are only looked up; others are collected.
        QSet<QByteArray> taken;
        for (const MasterRow &m : masterTable)
            taken.insert(m[1]);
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
            const std::vector<MasterRow> &rows = *source.rows;
            for (size_t r = 0; r < rows.size(); ++r) {
                const MasterRow &m = rows[r];
                if (source.firstRow) {
                    if (source.firstRow->value(m[1], -1) != qsizetype(r) || takenEarlier(m[1], k))
                        continue;
                } else {
                    if (takenEarlier(m[1], k))
                        continue;
                    taken.insert(m[1]);
                }
                QString country;
                const qsizetype semi = m[0].indexOf(';');
                if (semi >= 0) {
                    // Playlists list a group's channels together: decode the
                    // group once per run of equal groups.
                    const QByteArrayView key = QByteArrayView(m[0]).sliced(semi);
                    if (key != lastGroupKey) {
                        lastGroupKey = key.toByteArray();
                        lastCountry = cataloguefile::countryOf(m[0]);
                        presentCountries.insert(lastCountry);
                    }
                    country = lastCountry;
                    if (!seen.contains(country)) {
                        seen.insert(country);
                        if (newCountries)
                            newCountries->append(country);
                    }
                }
                if (filter.fillMode || filter.allSelected || (semi >= 0 && filter.selected == country))
                    masterTable.push_back(m);
                else
                    otherRows.push_back(m);
            }
        }
    }
    cntMaster = int(masterTable.size());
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
    cntMaster = 2;
    fileRows = 2;
    catalogueEmpty = false;
    loadError.clear();
}

QByteArray ChannelList::catalogueText() const
{
    // Exactly the file's rows the last load admitted; none at all is an
    // empty catalogue, which loads back as none.
    QByteArray text;
    const size_t rows = std::min(size_t(std::max(std::min(cntMaster, fileRows), 0)), masterTable.size());
    for (size_t r = 0; r < rows; ++r) {
        const MasterRow &m = masterTable[r];
        if (r > 0)
            text += '}';
        text += m[0] + '`' + m[1] + '`' + m[2] + '`' + m[3];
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
    const int rows = int(std::min(size_t(std::max(cntMaster, 0)), masterTable.size()));
    view.reserve(favouritesOnly ? 0 : size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const MasterRow &m = masterTable[size_t(i)];
        if (favouritesOnly && !isFavourite(m))
            continue;
        view.push_back({m[0], m[1], m[2], m[3], rowNumber(i)});
    }
    viewTable = ChannelView(std::move(view));
    cnt = int(viewTable.size());
}

std::shared_ptr<ChannelView::Rows> ChannelList::allRows() const
{
    const size_t shown = std::min(size_t(std::max(cntMaster, 0)), masterTable.size());
    if (otherRows.empty() && !viewTable.isPick() && viewTable.size() == shown)
        return viewTable.rows();
    auto rows = std::make_shared<ChannelView::Rows>();
    rows->reserve(shown + otherRows.size());
    for (size_t i = 0; i < shown; ++i) {
        const MasterRow &m = masterTable[i];
        rows->push_back({m[0], m[1], m[2], m[3], rowNumber(qsizetype(i))});
    }
    // Left out by the country: no row of masterTable behind them.
    for (const MasterRow &m : otherRows)
        rows->push_back({m[0], m[1], m[2], m[3], QByteArray()});
    return rows;
}

int ChannelList::firstViewRow(const QByteArray &address) const
{
    if (address.isEmpty())
        return -1;
    for (size_t i = 0; i < viewTable.size(); ++i) {
        if (viewTable[i][1] == address)
            return int(i);
    }
    return -1;
}

int ChannelList::wheelTarget(int value, int rotation, int count)
{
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
