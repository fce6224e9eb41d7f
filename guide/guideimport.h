#pragma once

#include "guide/guidestore.h"

#include <QString>
#include <atomic>
#include <functional>

// A guide file (gzip or plain XMLTV) into the store, in pieces: read a chunk,
// inflate it, parse it, insert its rows. Memory stays bounded by the chunk
// and the store's page cache whatever the guide's size. Runs on the calling
// thread, which is meant to be a worker.
namespace guideimport {

inline constexpr qsizetype ReadChunkBytes = 256 * 1024;

struct Result
{
    bool ok = false;
    QString error;         // one line, when not ok
    int channels = 0;
    int programmes = 0;    // as read from the guide
    int skipped = 0;       // programmes without usable times or channel
    qint64 documentBytes = 0;
    bool rebuilt = false;  // the store was damaged and made anew first
};

using Progress = std::function<void(int percent)>;

// Replaces the source key's rows with the file's; any failure leaves them as
// they were. cancel, when set, stops the import (rolled back).
Result importFile(GuideStore &store, const QString &path, const QString &key, const GuideStore::Shift &shift,
                  qint64 nowUtc, const Progress &progress = {}, const std::atomic<bool> *cancel = nullptr);

// Inflates and parses only: what the reading alone costs.
Result readFile(const QString &path);

} // namespace guideimport
