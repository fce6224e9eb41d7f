#include "accounts/xtreamparser.h"

#include "accounts/jsonscanner.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace xtream {
namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// What every answer is checked for before it is read.
bool plausibleAnswer(const QByteArray &json, QString *error)
{
    if (json.size() > MaxAnswerBytes)
        return fail(error, QCoreApplication::translate("Xtream", "The server's answer is larger than %1 MB")
                               .arg(MaxAnswerBytes / (1024 * 1024)));
    qsizetype first = 0;
    while (first < json.size() && QByteArrayView(" \t\r\n").contains(json.at(first)))
        ++first;
    if (first == json.size())
        return fail(error, QCoreApplication::translate("Xtream", "The server sent an empty answer"));
    // Panels behind a proxy or a firewall answer with an error page.
    if (json.at(first) == '<')
        return fail(error, QCoreApplication::translate("Xtream", "The server answered with a web page instead of data"));
    return true;
}

bool notJson(QString *error, qsizetype offset)
{
    return fail(error, QCoreApplication::translate("Xtream", "The server's answer is cut off or not JSON (at byte %1)")
                           .arg(offset));
}

bool parsedDocument(const QByteArray &json, QJsonDocument *doc, QString *error)
{
    if (!plausibleAnswer(json, error))
        return false;
    QJsonParseError parseError;
    *doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return notJson(error, parseError.offset);
    if (error)
        error->clear();
    return true;
}

// Beyond 2^53 a double no longer holds every integer.
constexpr double ExactLimit = 9007199254740992.0;

// 5, 5.0, "5" and " 5 " are 5; *ok is false for anything else.
qint64 integer(const QJsonValue &v, bool *ok = nullptr)
{
    double d = std::numeric_limits<double>::quiet_NaN();
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        const QString s = v.toString();
        bool isInteger = false;
        const qint64 n = QStringView(s).trimmed().toLongLong(&isInteger);
        if (isInteger) {
            if (ok)
                *ok = true;
            return n;
        }
        d = QStringView(s).trimmed().toDouble();
    } else if (v.isBool()) {
        if (ok)
            *ok = true;
        return v.toBool() ? 1 : 0;
    }
    const bool whole = std::isfinite(d) && std::fabs(d) <= ExactLimit && d == std::floor(d);
    if (ok)
        *ok = whole;
    return whole ? qint64(d) : 0;
}

// An id: a whole number the reader holds exactly, or its decimal digits as
// text. "1e3", "5.5", true or a number past 2^53 would name another stream
// (or none): *ok is false for them.
qint64 identifier(const QJsonValue &v, bool *ok)
{
    *ok = false;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) >= ExactLimit)
            return 0;
        *ok = true;
        return qint64(d);
    }
    if (!v.isString())
        return 0;
    const QString text = v.toString().trimmed();
    if (text.isEmpty() || text.size() > 18 || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return 0;
    return text.toLongLong(ok);
}

int bounded(qint64 n, int lo, int hi)
{
    return int(std::clamp<qint64>(n, lo, hi));
}

// 1, "1", true and "true" are true; 0, "0", null, "" and anything else false.
bool flag(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
    }
    bool ok = false;
    const qint64 n = integer(v, &ok);
    return ok && n != 0;
}

// A single-line text: control characters become spaces; a number becomes
// its text; an overlong value, null and anything else are empty.
QString text(const QJsonValue &v)
{
    if (v.isString()) {
        QString s = v.toString();
        if (s.size() > MaxFieldChars)
            return {};
        for (QChar &c : s) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QLatin1Char(' ');
        }
        return s;
    }
    if (v.isDouble()) {
        bool ok = false;
        const qint64 n = integer(v, &ok);
        return ok ? QString::number(n) : QString::number(v.toDouble());
    }
    return {};
}

State stateOfStatus(const QString &status)
{
    const QString s = status.trimmed();
    const auto is = [&s](const char *word) { return s.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (is("Active"))
        return State::Active;
    if (is("Expired"))
        return State::Expired;
    if (is("Banned"))
        return State::Banned;
    if (is("Disabled"))
        return State::Disabled;
    return State::Unknown;
}

// The entries of a list answer. PHP writes an array whose keys are not
// 0..n-1 as an object, so an object of objects is a list too; an object
// holding user_info is the panel refusing the account.
} // namespace

QString AccountInfo::problem() const
{
    if (!ok)
        return {};
    switch (state) {
    case State::Expired:
        // Only a date that has passed is worth naming.
        if (expiresUtc > 0 && expiresUtc <= checkedUtc) {
            const QDate day = QDateTime::fromSecsSinceEpoch(expiresUtc, QTimeZone::utc()).date();
            return QCoreApplication::translate("Xtream", "Account expired on %1").arg(day.toString(Qt::ISODate));
        }
        return QCoreApplication::translate("Xtream", "Account expired");
    case State::WrongCredentials:
        return QCoreApplication::translate("Xtream", "Wrong user name or password");
    case State::Disabled:
        return QCoreApplication::translate("Xtream", "Account disabled");
    case State::Banned:
        return QCoreApplication::translate("Xtream", "Account banned");
    case State::Active:
    case State::Unknown:
        if (pastItsDate) {
            const QDate day = QDateTime::fromSecsSinceEpoch(expiresUtc, QTimeZone::utc()).date();
            return QCoreApplication::translate("Xtream", "Account expired on %1 by its date; the server still says %2")
                .arg(day.toString(Qt::ISODate), status.trimmed());
        }
        break;
    }
    return {};
}

AccountInfo parseLogin(const QByteArray &json, qint64 nowUtc, QString *error)
{
    AccountInfo info;
    QJsonDocument doc;
    if (!parsedDocument(json, &doc, error))
        return info;
    const QJsonValue userValue = doc.isObject() ? doc.object().value(QLatin1String("user_info")) : QJsonValue();
    if (!userValue.isObject()) {
        fail(error, QCoreApplication::translate("Xtream", "The server's answer holds no account data"));
        return info;
    }
    const QJsonObject user = userValue.toObject();
    info.ok = true;
    info.checkedUtc = nowUtc;
    info.status = text(user.value(QLatin1String("status")));

    bool dated = false;
    const qint64 expires = integer(user.value(QLatin1String("exp_date")), &dated);
    info.expiresUtc = dated && expires > 0 ? expires : 0;
    info.activeConnections = bounded(integer(user.value(QLatin1String("active_cons"))), 0, 1'000'000);
    info.maxConnections = bounded(integer(user.value(QLatin1String("max_connections"))), 0, 1'000'000);
    info.trial = flag(user.value(QLatin1String("is_trial")));
    const QJsonValue formats = user.value(QLatin1String("allowed_output_formats"));
    if (formats.isArray()) {
        const QJsonArray list = formats.toArray();
        for (const QJsonValue f : list) {
            const QString format = f.isString() ? f.toString().trimmed().toLower() : QString();
            if (!format.isEmpty() && format.size() <= 16 && info.allowedOutputFormats.size() < MaxOutputFormats)
                info.allowedOutputFormats << format;
        }
    }

    // A panel that knows the account says so with a status even when auth
    // is 0 (disabled, banned); auth 0 alone means wrong credentials. A
    // panel that leaves auth out but gives a status has let the viewer in.
    const State byStatus = stateOfStatus(info.status);
    const QJsonValue auth = user.value(QLatin1String("auth"));
    const bool authenticated = auth.isUndefined() || auth.isNull() ? !info.status.isEmpty() : flag(auth);
    const bool pastExpiry = info.expiresUtc > 0 && info.expiresUtc <= nowUtc;
    if (byStatus == State::Banned || byStatus == State::Disabled)
        info.state = byStatus;
    else if (byStatus == State::Expired || (authenticated && pastExpiry && byStatus != State::Active))
        info.state = State::Expired;
    else if (!authenticated)
        info.state = State::WrongCredentials;
    else
        info.state = byStatus;
    // Panels whose clock or records are off keep serving such accounts;
    // their word on the status wins over the date.
    info.pastItsDate = info.state == State::Active && pastExpiry;

    const QJsonValue serverValue = doc.object().value(QLatin1String("server_info"));
    if (serverValue.isObject()) {
        const QJsonObject server = serverValue.toObject();
        info.server.url = text(server.value(QLatin1String("url")));
        info.server.port = text(server.value(QLatin1String("port")));
        info.server.httpsPort = text(server.value(QLatin1String("https_port")));
        info.server.protocol = text(server.value(QLatin1String("server_protocol")));
        info.server.timezone = text(server.value(QLatin1String("timezone")));
        info.server.timestampNow = text(server.value(QLatin1String("timestamp_now")));
        info.server.timeNow = text(server.value(QLatin1String("time_now")));
    }
    return info;
}

QByteArray ServerInfo::zoneId() const
{
    const QByteArray named = timezone.trimmed().toUtf8();
    if (!named.isEmpty() && QTimeZone::isTimeZoneIdAvailable(named))
        return named;
    bool ok = false;
    const qint64 stamp = timestampNow.toLongLong(&ok);
    QDateTime wall = QDateTime::fromString(timeNow.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!ok || !wall.isValid())
        return {};
    wall.setTimeZone(QTimeZone::utc());
    const qint64 ahead = wall.toSecsSinceEpoch() - stamp;
    // Real zones are at most 14 hours off; clocks read a moment apart are
    // a few seconds off a quarter hour.
    const qint64 quarters = (ahead >= 0 ? ahead + 450 : ahead - 450) / 900;
    if (qAbs(quarters) > 14 * 4)
        return {};
    const qint64 minutes = qAbs(quarters) * 15;
    return QStringLiteral("UTC%1%2:%3")
        .arg(quarters < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

namespace {

// The fields of a stream this reader keeps, in the order of Field.
constexpr const char *StreamFieldNames[] = {"stream_id", "name", "stream_icon", "epg_channel_id", "category_id",
                                            "num", "tv_archive", "tv_archive_duration", "is_adult", "added",
                                            "custom_sid", "direct_source"};
enum Field { Id, Name, Icon, EpgId, CategoryId, Num, Archive, ArchiveDays, Adult, Added, CustomSid, DirectSource, FieldCount };

int fieldOf(const QByteArray &key)
{
    for (int i = 0; i < FieldCount; ++i) {
        if (key == StreamFieldNames[i])
            return i;
    }
    return -1;
}

// One entry of the list, the scanner at its value. False when it is no
// stream (not an object, no positive id); the scanner is past it either way.
bool readStream(JsonScanner &scanner, LiveStream *s)
{
    if (scanner.peek() != '{') {
        scanner.skip();
        return false;
    }
    scanner.enterObject();
    QJsonValue f[FieldCount];
    QByteArray key;
    while (scanner.nextKey(&key)) {
        const int i = fieldOf(key);
        if (i < 0)
            scanner.skip();
        else
            f[i] = scanner.value(); // a repeated key: the last one holds, as in a document
    }
    bool ok = false;
    const qint64 id = identifier(f[Id], &ok);
    // An entry nested past any sense is left out, not the whole list.
    if (scanner.takeTooDeep() || scanner.failed() || !ok || id <= 0)
        return false;
    s->id = id;
    s->name = text(f[Name]);
    s->icon = text(f[Icon]);
    s->epgChannelId = text(f[EpgId]);
    s->categoryId = text(f[CategoryId]);
    s->number = bounded(integer(f[Num]), 0, std::numeric_limits<int>::max());
    s->archive = flag(f[Archive]);
    s->archiveDays = bounded(integer(f[ArchiveDays]), 0, 36500);
    s->adult = flag(f[Adult]);
    s->added = text(f[Added]);
    s->customSid = text(f[CustomSid]);
    s->directSource = text(f[DirectSource]);
    return true;
}

// Walks a list answer entry by entry in one pass, without a document (see
// JsonScanner): lists are the largest answers a panel gives. entry() is
// called at each entry's value and must move the scanner past it.
bool scanList(const QByteArray &json, QString *error, const std::function<void(JsonScanner &)> &entry)
{
    if (!plausibleAnswer(json, error))
        return false;
    JsonScanner scanner(json);
    bool refused = false;
    const char first = scanner.peek();
    if (first == '[') {
        scanner.enterArray();
        while (scanner.nextElement())
            entry(scanner);
    } else if (first == '{') {
        // PHP writes an array whose keys are not 0..n-1 as an object; an
        // object holding user_info is the panel refusing the account.
        scanner.enterObject();
        QByteArray key;
        while (scanner.nextKey(&key)) {
            if (key == "user_info") {
                refused = true;
                scanner.skip();
            } else {
                entry(scanner);
            }
        }
    } else {
        const bool scalar = scanner.skip() && scanner.atEnd();
        if (scalar)
            return fail(error, QCoreApplication::translate("Xtream", "The server's answer is not a list"));
        return notJson(error, scanner.errorOffset());
    }
    if (!scanner.atEnd())
        return notJson(error, scanner.errorOffset());
    if (refused)
        return fail(error, QCoreApplication::translate("Xtream", "The server refused the account"));
    if (error)
        error->clear();
    return true;
}

// One category, the scanner at its value; false when it is none.
bool readCategory(JsonScanner &scanner, Category *c)
{
    if (scanner.peek() != '{') {
        scanner.skip();
        return false;
    }
    scanner.enterObject();
    QJsonValue id, name, parent;
    QByteArray key;
    while (scanner.nextKey(&key)) {
        if (key == "category_id")
            id = scanner.value();
        else if (key == "category_name")
            name = scanner.value();
        else if (key == "parent_id")
            parent = scanner.value();
        else
            scanner.skip();
    }
    if (scanner.takeTooDeep())
        return false;
    c->id = text(id);
    c->name = text(name);
    c->parentId = text(parent);
    return !scanner.failed() && !c->id.isEmpty();
}

} // namespace

QList<Category> parseCategories(const QByteArray &json, QString *error)
{
    QList<Category> out;
    bool full = false;
    const bool ok = scanList(json, error, [&](JsonScanner &scanner) {
        // Panels have a few hundred; a million would only fill memory.
        if (out.size() >= MaxCategories) {
            full = true;
            scanner.skip();
            return;
        }
        Category c;
        if (readCategory(scanner, &c))
            out << std::move(c);
    });
    if (!ok)
        return {};
    if (full)
        qCWarning(lcCatalogue) << "account categories: only the first" << MaxCategories << "kept";
    return out;
}

QList<LiveStream> parseLiveStreams(const QByteArray &json, QString *error, int *skipped)
{
    if (skipped)
        *skipped = 0;
    QList<LiveStream> out;
    // About 300 bytes of JSON per stream.
    out.reserve(std::min<qsizetype>(json.size() / 256 + 1, 1'000'000));
    int dropped = 0;
    const bool ok = scanList(json, error, [&](JsonScanner &scanner) {
        LiveStream s;
        if (readStream(scanner, &s))
            out << std::move(s);
        else
            ++dropped;
    });
    if (!ok)
        return {};
    if (skipped)
        *skipped = dropped;
    return out;
}

QString refusalLine(int httpStatus)
{
    if (httpStatus == 403)
        return QCoreApplication::translate("Xtream", "Server refused this player (HTTP 403): try another user agent");
    if (httpStatus == 401)
        return QCoreApplication::translate("Xtream", "Wrong user name or password");
    if (httpStatus >= 500 && httpStatus <= 599)
        return QCoreApplication::translate("Xtream", "Provider server error (HTTP %1)").arg(httpStatus);
    return QCoreApplication::translate("Xtream", "Provider server answered HTTP %1").arg(httpStatus);
}

} // namespace xtream
