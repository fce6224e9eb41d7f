#include "sourceaddress.h"

#include "fetch.h"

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

} // namespace sourceaddress
