// Arbitrary bytes as a provider panel's answers, and as the server address
// a viewer or a command line gives.
#include "accounts/accountaddress.h"
#include "accounts/xtreamparser.h"

#include <QJsonArray>
#include <QJsonDocument>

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
    int skipped = 0;
    const QList<xtream::LiveStream> streams = xtream::parseLiveStreams(bytes, &error, &skipped);
    for (const xtream::LiveStream &s : streams) {
        // Only streams with an id are handed on.
        if (s.id <= 0)
            std::abort();
    }
    // The one-pass reader against a document: every entry of a list the
    // document reads is either a stream or counted as skipped.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isArray() && bytes.size() <= xtream::MaxAnswerBytes
        && streams.size() + skipped != doc.array().size())
        std::abort();
    const QString text = QString::fromUtf8(bytes);
    const QString server = accountaddress::normalisedServer(text, &error);
    // A normalised address is http(s) and never carries credentials.
    if (!server.isEmpty() && !server.startsWith(QLatin1String("http://")) && !server.startsWith(QLatin1String("https://")))
        std::abort();
    Account account;
    (void)accountaddress::parseAccountUrl(text, &account, &error);
    return 0;
}
