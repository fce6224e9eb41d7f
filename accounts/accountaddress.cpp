#include "accounts/accountaddress.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace accountaddress {
namespace {

QString refused(QString *why, const char *reason)
{
    if (why)
        *why = QCoreApplication::translate("AccountAddress", reason);
    return {};
}

bool hasControlOrSpace(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x21 || c.unicode() == 0x7F || c.isSpace())
            return true;
    return false;
}

bool hasControl(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Everything but unreserved characters is encoded: "&", "+", "#" and " "
// in a password must reach the panel as they were typed, and PHP reads an
// unencoded "+" as a space. (QUrlQuery leaves "+" as it is.)
QString encodedValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A user name or password as one path segment: "/" and "?" encoded, and a
// segment of dots encoded too, so that nothing on the way reads it as
// "this folder" or "the folder above".
QString pathSegment(const QString &value)
{
    QString out = encodedValue(value);
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        out.replace(QLatin1Char('.'), QLatin1String("%2E"));
    return out;
}

QString withoutTrailingSlash(QString server)
{
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

QString streamExtension(const QStringList &allowedFormats)
{
    QStringList formats;
    for (const QString &f : allowedFormats)
        formats << f.trimmed().toLower();
    if (formats.contains(QLatin1String("m3u8")))
        return QStringLiteral("m3u8");
    if (formats.contains(QLatin1String("ts")))
        return QStringLiteral("ts");
    // The list comes from the panel: only a short word may become part of
    // an address.
    static const QRegularExpression word(QStringLiteral("^[a-z0-9]{1,8}$"));
    for (const QString &f : formats)
        if (word.match(f).hasMatch())
            return f;
    return QStringLiteral("ts");
}

// PHP's reading of a query value: "+" is a space, then percent-decoding.
QString formDecoded(QStringView value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

} // namespace

QString normalisedServer(const QString &text, QString *why)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress", "Enter the server address"));
    if (t.size() > MaxAddressChars)
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The server address is too long"));
    if (hasControlOrSpace(t))
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The server address contains spaces"));

    // Checked before QUrl sees it: QUrl reads "host:8080" as scheme "host".
    static const QRegularExpression schemeRe(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch scheme = schemeRe.match(t);
    if (!scheme.hasMatch())
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The server address must begin with http:// or https://"));
    const QString schemeName = scheme.captured(1).toLower();
    if (schemeName != QLatin1String("http") && schemeName != QLatin1String("https"))
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The server address must begin with http:// or https://"));

    // Any "@" before the path, even one QUrl would not take as credentials.
    const qsizetype authorityStart = scheme.capturedEnd(0);
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < t.size() && !QStringView(u"/?#").contains(t.at(authorityEnd)))
        ++authorityEnd;
    if (QStringView(t).sliced(authorityStart, authorityEnd - authorityStart).contains(QLatin1Char('@')))
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress",
                                              "Enter the user name and password in their own fields, not in the server address"));

    QUrl url(t, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() == 0)
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The server address names no valid host and port"));

    QString path = url.path(QUrl::FullyEncoded);
    for (const QLatin1String script : {QLatin1String("/player_api.php"), QLatin1String("/get.php")}) {
        if (path.endsWith(script, Qt::CaseInsensitive)) {
            path.chop(script.size());
            break;
        }
    }
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path, QUrl::StrictMode);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.isValid())
        return refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The server address names no valid host and port"));
    if (why)
        why->clear();
    return url.toString(QUrl::FullyEncoded);
}

bool parseAccountUrl(const QString &url, Account *out, QString *why)
{
    const QString server = normalisedServer(url, why);
    if (server.isEmpty())
        return false;

    const QString t = url.trimmed();
    const qsizetype question = t.indexOf(QLatin1Char('?'));
    QStringView query;
    if (question >= 0) {
        query = QStringView(t).sliced(question + 1);
        const qsizetype hash = query.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            query = query.first(hash);
    }
    // The last of repeated keys wins, as on the panel.
    QString user;
    QString password;
    for (const QStringView pair : query.split(QLatin1Char('&'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QStringView key = pair.first(eq);
        if (key == QLatin1String("username"))
            user = formDecoded(pair.sliced(eq + 1));
        else if (key == QLatin1String("password"))
            password = formDecoded(pair.sliced(eq + 1));
    }
    if (user.isEmpty()) {
        refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The account address holds no user name (username=)"));
        return false;
    }
    if (password.isEmpty()) {
        refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The account address holds no password (password=)"));
        return false;
    }
    if (hasControl(user) || hasControl(password)) {
        refused(why, QT_TRANSLATE_NOOP("AccountAddress", "The user name or password holds control characters"));
        return false;
    }
    if (out) {
        out->server = server;
        out->user = user;
        out->password = password;
        out->userAgent.clear();
    }
    return true;
}

QString apiUrl(const QString &server, const QString &user, const QString &password, const QString &action)
{
    QString out = withoutTrailingSlash(server) + QLatin1String("/player_api.php?username=") + encodedValue(user) +
                  QLatin1String("&password=") + encodedValue(password);
    if (!action.isEmpty())
        out += QLatin1String("&action=") + encodedValue(action);
    return out;
}

QString guideUrl(const QString &server, const QString &user, const QString &password)
{
    return withoutTrailingSlash(server) + QLatin1String("/xmltv.php?username=") + encodedValue(user) +
           QLatin1String("&password=") + encodedValue(password);
}

QString liveStreamUrl(const QString &server, const QString &user, const QString &password, qint64 streamId,
                      const QStringList &allowedFormats)
{
    if (streamId <= 0)
        return {};
    return withoutTrailingSlash(server) + QLatin1String("/live/") + pathSegment(user) + QLatin1Char('/') +
           pathSegment(password) + QLatin1Char('/') + QString::number(streamId) + QLatin1Char('.') +
           streamExtension(allowedFormats);
}

QString maskedForLog(const QString &address, const QString &password)
{
    QString out = address;
    const auto hidePassword = [&] {
        if (password.isEmpty())
            return;
        // Longest spellings first, so that none leaves a piece of another.
        const QString encoded = encodedValue(password);
        QString formEncoded = encoded;
        formEncoded.replace(QLatin1String("%20"), QLatin1String("+"));
        for (const QString &spelling : {encoded, formEncoded, password}) {
            // Percent escapes may come in either case.
            const Qt::CaseSensitivity cs = spelling == password ? Qt::CaseSensitive : Qt::CaseInsensitive;
            out.replace(spelling, QStringLiteral("***"), cs);
        }
    };
    hidePassword();
    // Credentials before the host; Qt's rewriting may decode parts of the
    // address, so the password is looked for once more afterwards.
    out = logging::maskedAddress(out);
    hidePassword();
    static const QRegularExpression passwordValue(QStringLiteral("([?&]password=)[^&#]*"),
                                                  QRegularExpression::CaseInsensitiveOption);
    out.replace(passwordValue, QStringLiteral("\\1***"));
    return out;
}

} // namespace accountaddress
