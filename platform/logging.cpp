#include "platform/logging.h"

#include <QUrl>

Q_LOGGING_CATEGORY(lcUpdate, "vistrel.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlayer, "vistrel.player", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMixer, "vistrel.mixer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCatalogue, "vistrel.catalogue", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "vistrel.app", QtWarningMsg)

namespace logging {

QString maskedAddress(const QString &address)
{
    // Tolerant parsing: a malformed address is logged too, still masked.
    QUrl url(address, QUrl::TolerantMode);
    if (url.isValid() && !url.authority().isEmpty()) {
        if (!url.userInfo().isEmpty())
            url.setUserInfo(QStringLiteral("***"));
        return url.toString();
    }
    // Not a URL Qt can take apart: cut anything between "//" and the last
    // "@" of the authority by hand.
    QString out = address;
    const qsizetype start = out.indexOf(QLatin1String("//"));
    if (start >= 0) {
        qsizetype end = start + 2;
        while (end < out.size() && !QStringView(u"/?#").contains(out.at(end)))
            ++end;
        const qsizetype at = out.lastIndexOf(QLatin1Char('@'), end - 1);
        if (at > start + 1)
            out.replace(start + 2, at - start - 2, QStringLiteral("***"));
    }
    return out;
}

} // namespace logging
