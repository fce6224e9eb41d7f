#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

// Finding channels by a part of their title, case and accents ignored:
// "cafe" finds "Café TV;FR". The titles are folded once into one block of
// bytes; each query is a plain byte search over it, and a query that
// extends the previous one searches only the previous hits, so typing
// stays quick with hundreds of thousands of channels.
//
//   folded  "cafe tv;fr\0news 24;uk\0..."   starts[i] = offset of title i
class ChannelSearch
{
public:
    // Titles as stored (catalogue bytes: UTF-8, else Windows-1252).
    void build(const std::vector<QByteArray> &titles);
    template<typename Rows>
    void buildFromRows(const Rows &rows)
    {
        std::vector<QByteArray> titles;
        titles.reserve(rows.size());
        for (const auto &r : rows)
            titles.push_back(shownTitle(r.title));
        build(titles);
    }
    void clear();
    bool isEmpty() const { return m_starts.empty(); }

    // Indexes of the titles that contain text, in list order.
    const std::vector<int> &find(const QString &text);

    // The folded form: lower case, accents and other marks dropped.
    static QByteArray fold(const QString &text);
    // What the viewer reads of a title: without its ";country" part.
    static QByteArray shownTitle(const QByteArray &title);

private:
    QByteArray m_folded;
    std::vector<int> m_starts;
    QByteArray m_lastQuery;
    std::vector<int> m_hits;
    bool m_hitsValid = false;
};
