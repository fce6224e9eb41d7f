// Arbitrary bytes as a catalogue file, and as a server reply stored in one.
#include "cataloguefile.h"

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

    // A reply as the update stores it must read back whole, commas included.
    if (!bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n')) {
        const QByteArray stored = cataloguefile::encodeItem(bytes) + "\r\n";
        if (cataloguefile::readItem(stored) != bytes)
            std::abort();
    }
    return 0;
}
