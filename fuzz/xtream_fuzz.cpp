// Arbitrary bytes as a provider panel's answers, and as the server address
// a viewer or a command line gives.
#include "accounts/accountaddress.h"
#include "accounts/xtreamparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const xtream::AccountInfo info = xtream::parseLogin(bytes, 1'700'000'000, &error);
    (void)info.problem();
    (void)xtream::parseCategories(bytes, &error);
    for (const xtream::LiveStream &s : xtream::parseLiveStreams(bytes, &error)) {
        // Only streams with an id are handed on.
        if (s.id <= 0)
            std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    const QString server = accountaddress::normalisedServer(text, &error);
    // A normalised address is http(s) and never carries credentials.
    if (!server.isEmpty() && !server.startsWith(QLatin1String("http://")) && !server.startsWith(QLatin1String("https://")))
        std::abort();
    Account account;
    (void)accountaddress::parseAccountUrl(text, &account, &error);
    return 0;
}
