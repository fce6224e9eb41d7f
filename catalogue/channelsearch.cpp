#include "catalogue/channelsearch.h"

#include "catalogue/cataloguefile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
}

} // namespace

QByteArray ChannelSearch::fold(const QString &text)
{
    // Decomposed, so an accent is a mark of its own that can be dropped.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded().toUtf8();
}

QByteArray ChannelSearch::shownTitle(const QByteArray &title)
{
    const qsizetype semi = title.lastIndexOf(';');
    return semi < 0 ? title : title.left(semi);
}

void ChannelSearch::clear()
{
    m_folded.clear();
    m_starts.clear();
    m_hits.clear();
    m_lastQuery.clear();
    m_hitsValid = false;
}

void ChannelSearch::build(const std::vector<QByteArray> &titles)
{
    clear();
    qsizetype total = 0;
    for (const QByteArray &t : titles)
        total += t.size() + 1;
    m_folded.reserve(total + total / 8);
    m_starts.reserve(titles.size());
    for (const QByteArray &t : titles) {
        m_starts.push_back(int(m_folded.size()));
        // Most titles are plain ASCII: lower-cased byte by byte.
        if (isAscii(t)) {
            for (char c : t)
                m_folded.append(char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
        } else {
            m_folded.append(fold(cataloguefile::decode(t)));
        }
        m_folded.append('\0');
    }
}

const std::vector<int> &ChannelSearch::find(const QString &text)
{
    const QByteArray query = fold(text);
    // A longer query only narrows the previous hits.
    const bool narrowing = m_hitsValid && !m_lastQuery.isEmpty() && query.startsWith(m_lastQuery);
    std::vector<int> hits;
    const std::string_view needle(query.constData(), size_t(query.size()));
    const std::string_view all(m_folded.constData(), size_t(m_folded.size()));
    auto titleAt = [&](int i) {
        const size_t begin = size_t(m_starts[size_t(i)]);
        const size_t end = size_t(i) + 1 < m_starts.size() ? size_t(m_starts[size_t(i) + 1]) - 1 : all.size() - 1;
        return all.substr(begin, end - begin);
    };
    if (query.isEmpty()) {
        hits.resize(m_starts.size());
        for (size_t i = 0; i < hits.size(); ++i)
            hits[i] = int(i);
    } else if (narrowing) {
        hits.reserve(m_hits.size());
        for (int i : m_hits)
            if (titleAt(i).find(needle) != std::string_view::npos)
                hits.push_back(i);
    } else {
        // One pass over the whole block: each hit is mapped to its title,
        // and the search goes on after that title's end.
        size_t from = 0;
        while (from < all.size()) {
            const size_t at = all.find(needle, from);
            if (at == std::string_view::npos)
                break;
            const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), int(at));
            const int title = int(it - m_starts.begin()) - 1;
            // The terminating zero never matches, so a hit lies within a title.
            hits.push_back(title);
            from = it == m_starts.end() ? all.size() : size_t(*it);
        }
    }
    m_hits = std::move(hits);
    m_lastQuery = query;
    m_hitsValid = true;
    return m_hits;
}
