// Arbitrary bytes as a catalogue file, and as a server reply stored in one.
#include "catalogue/cataloguefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray item = cataloguefile::readItem(bytes);
    for (const QByteArray &record : cataloguefile::records(item)) {
        const QList<QByteArray> fields = cataloguefile::fields(record);
        const QString country = cataloguefile::countryOf(fields.value(0));
        for (const QByteArray &field : fields)
            (void)cataloguefile::decode(field);
        if (!fields.value(0).contains(';') && !country.isEmpty())
            std::abort();
    }

    // Any text written reads back with the same records and fields; quotes
    // are only rewritten where the item had to be quoted, and what was read
    // is written back to itself.
    const QByteArray stored = cataloguefile::encodeItem(bytes) + "\r\n";
    const QByteArray loaded = cataloguefile::readItem(stored);
    if (!bytes.contains('"') && loaded != bytes)
        std::abort();
    if (!stored.startsWith('"') && stored.chopped(2) != bytes)
        std::abort();
    const QList<QByteArray> before = cataloguefile::records(bytes);
    const QList<QByteArray> after = cataloguefile::records(loaded);
    if (before.size() != after.size())
        std::abort();
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (cataloguefile::fields(before[i]).size() != cataloguefile::fields(after[i]).size())
            std::abort();
    }
    if (cataloguefile::readItem(cataloguefile::encodeItem(loaded) + "\r\n") != loaded)
        std::abort();
    (void)cataloguefile::address(bytes);
    return 0;
}
