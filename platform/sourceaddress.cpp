#include "platform/sourceaddress.h"

#include "platform/fetch.h"
#include "platform/logging.h"

#include <QFileInfo>

namespace sourceaddress {

QString normalised(const QString &given, QUrl::ParsingMode mode)
{
    QString address = given.trimmed();
    if (address.isEmpty())
        return {};
    if (Fetch::isWebAddress(QUrl(address, mode)))
        return address;
    if (address.startsWith(QLatin1String("file:")))
        address = QUrl(address).toLocalFile();
    const QFileInfo info(address);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

QString newSource(const QString &given, const QStringList &listed, const QString &kind, QString *why,
                  QUrl::ParsingMode mode)
{
    const QString address = normalised(given, mode);
    if (address.isEmpty()) {
        if (why)
            *why = QStringLiteral("not a %1 file or an http(s) address: %2").arg(kind, logging::maskedAddress(given));
        return {};
    }
    if (listed.contains(address)) {
        if (why)
            *why = QStringLiteral("already listed: %1").arg(logging::maskedAddress(address));
        return {};
    }
    return address;
}

} // namespace sourceaddress
