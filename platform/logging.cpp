#include "platform/logging.h"

#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <vector>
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

// A secret in every spelling an address or a log can give it: each byte as
// itself or percent-encoded in either case, a space also as "+".
struct Secret
{
    QString text;
    QRegularExpression anySpelling;
};

std::vector<Secret> &secrets()
{
    static std::vector<Secret> list;
    return list;
}

QRegularExpression spellingsOf(const QString &secret)
{
    QString pattern;
    for (const char32_t code : secret.toUcs4()) {
        const QString c = QString::fromUcs4(&code, 1);
        QString encoded;
        for (const char b : c.toUtf8())
            encoded += QStringLiteral("%%1").arg(uchar(b), 2, 16, QLatin1Char('0'));
        pattern += QStringLiteral("(?:") + QRegularExpression::escape(c) + QLatin1Char('|') + encoded
                   + (code == U' ' ? QStringLiteral("|\\+") : QString()) + QLatin1Char(')');
    }
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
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
    std::vector<Secret> &list = secrets();
    if (std::any_of(list.begin(), list.end(), [&](const Secret &s) { return s.text == secret; }))
        return;
    list.push_back({secret, spellingsOf(secret)});
    // Longest first, so that no secret is left half-masked by a shorter one.
    std::sort(list.begin(), list.end(), [](const Secret &a, const Secret &b) { return a.text.size() > b.text.size(); });
}

QString masked(const QString &text)
{
    QMutexLocker lock(&secretsLock);
    QString out = text;
    for (const Secret &s : std::as_const(secrets()))
        out.replace(s.anySpelling, QStringLiteral("***"));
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
