#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Finds the guide's channel for a channel of the list. Built once from the
// guide's channels (hash tables), so matching any number of channels costs
// one lookup or three each.
//
//   1. tvg-id equal to a guide channel id, exactly, then ignoring case;
//   2. else the channel's tvg-name, then its title without the ";group"
//      part, against every display name of the guide, both normalised:
//      case, accents, spaces and punctuation ignored, and trailing quality
//      tags dropped ("(720p)", "[Not 24/7]", "HD", "FHD", "UHD", "4K", "SD"
//      ..., several in a row too).
// When two guide channels share a name the first one added keeps it.
class ChannelMatcher
{
public:
    ChannelMatcher() = default;

    void add(const QString &guideId, const QStringList &displayNames);
    bool isEmpty() const { return m_ids.isEmpty(); }

    // The guide channel id, or an empty string.
    QString match(const QString &tvgId, const QString &tvgName, const QString &title) const;

    // The form names are compared in; empty when nothing is left.
    static QString normalise(const QString &name);

private:
    QHash<QString, QString> m_ids;       // exact id
    QHash<QString, QString> m_foldedIds; // case-folded id -> id
    QHash<QString, QString> m_names;     // normalised display name -> id
};
