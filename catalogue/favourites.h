#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

// The viewer's own favourite marks, by stream address, kept apart from the
// catalogue file: that file is replaced by every update and re-read before
// every save, so a mark made there alone would not last. A removed mark is
// remembered too, so it also overrides a server's "1".
//
//   $XDG_DATA_HOME/vistrel/favourites     one line per address: "+ address" or "- address"
class Favourites
{
public:
    using Marks = std::shared_ptr<const QHash<QByteArray, bool>>;

    explicit Favourites(const QString &path);

    // Reads the file; a missing file is no marks. A file that exists but
    // cannot be read whole (too large, unreadable) gives no marks and is
    // never written over: false, with *error saying why.
    bool load(QString *error = nullptr);
    // Written at once (atomically); false with *error when the disk refused
    // or the file could not be read at the start.
    bool set(const QByteArray &address, bool favourite, QString *error = nullptr);
    // The marks as they are now, shared with the loads that apply them.
    Marks marks() const { return m_marks; }

private:
    QString m_path;
    Marks m_marks;
    // Why the file on disk is left alone (empty: it may be written).
    QString m_keepAsIs;
};
