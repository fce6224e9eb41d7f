#include "platform/logging.h"

#include <QMutex>
#include <algorithm>
#include <cstdio>
#include <QStringList>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUpdate, "vistrel.update", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlayer, "vistrel.player", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMixer, "vistrel.mixer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCatalogue, "vistrel.catalogue", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "vistrel.app", QtWarningMsg)

namespace logging {
namespace {

QMutex secretsLock;
QStringList &secrets()
{
    static QStringList list;
    return list;
}

QtMessageHandler previousHandler = nullptr;

void maskingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString line = masked(message);
    if (previousHandler)
        previousHandler(type, context, line);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, line)));
}

QString maskedUrlOrText(const QString &address);

} // namespace

void addSecret(const QString &secret)
{
    if (secret.size() < MinSecretChars)
        return;
    QMutexLocker lock(&secretsLock);
    QStringList &list = secrets();
    for (const QString &form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret))}) {
        if (!list.contains(form))
            list << form;
    }
    // Longest first, so that no secret is left half-masked by a shorter one.
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QString masked(const QString &text)
{
    QMutexLocker lock(&secretsLock);
    QString out = text;
    for (const QString &s : std::as_const(secrets()))
        out.replace(s, QStringLiteral("***"));
    return out;
}

void installMaskingHandler()
{
    previousHandler = qInstallMessageHandler(maskingHandler);
}

QString maskedAddress(const QString &address)
{
    return masked(maskedUrlOrText(address));
}

namespace {

QString maskedUrlOrText(const QString &address)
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

} // namespace

} // namespace logging
