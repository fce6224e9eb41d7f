/*
 * Converts an XMLTV timestamp into UTC seconds. The leading run of digits gives the date and time,
 * and whatever follows is read either as a signed offset or as a zone name looked up
 * case-insensitively in a fixed table. A bad date, field or offset returns an invalid Time; an
 * unrecognised name still gives a valid time, read as UTC and flagged.
 */
#include "guide/xmltvtime.h"

#include <QDate>

namespace xmltv {
namespace {

struct Zone
{
    const char *name;
    int minutes; // east of UTC
};

constexpr Zone Zones[] = {
    {"UTC", 0},     {"GMT", 0},     {"Z", 0},        {"WET", 0},      {"BST", 60},    {"IST", 60},
    {"WEST", 60},   {"CET", 60},    {"MET", 60},     {"CEST", 120},   {"MEST", 120},  {"EET", 120},
    {"EEST", 180},  {"MSK", 180},   {"EST", -300},   {"EDT", -240},   {"CST", -360},  {"CDT", -300},
    {"MST", -420},  {"MDT", -360},  {"PST", -480},   {"PDT", -420},   {"AKST", -540}, {"AKDT", -480},
    {"HST", -600},  {"AEST", 600},  {"AEDT", 660},   {"ACST", 570},   {"ACDT", 630},  {"AWST", 480},
    {"JST", 540},   {"KST", 540},
};

// Reads count decimal digits starting at at; the caller keeps at + count within s. At the first
// non-digit it returns false and leaves *out untouched.
bool digits(QByteArrayView s, qsizetype at, int count, int *out)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[at + i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

} // namespace

Time parseTime(QByteArrayView text)
{
    Time t;
    qsizetype n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    // Year, then month, day, hour, minute, second, each optional in turn.
    if (n < 4 || n > 14 || n % 2 != 0)
        return t;
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // The loop above has already checked these characters as digits, so these reads cannot fail.
    digits(text, 0, 4, &year);
    if (n >= 6)
        digits(text, 4, 2, &month);
    if (n >= 8)
        digits(text, 6, 2, &day);
    if (n >= 10)
        digits(text, 8, 2, &hour);
    if (n >= 12)
        digits(text, 10, 2, &minute);
    if (n >= 14)
        digits(text, 12, 2, &second);
    const QDate date(year, month, day);
    // A second of 60 is let through for a leap second.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 60)
        return t;

    QByteArrayView rest = text.sliced(n).trimmed();
    int offsetMinutes = 0;
    if (!rest.isEmpty()) {
        // For "+0100" (size 5) the minutes are read at 3; for "+01:00" (size 6, ':' at 3) they are
        // read at 4. A sign with fewer than four characters after it falls through to the name
        // lookup and is flagged as unknown.
        if ((rest[0] == '+' || rest[0] == '-') && rest.size() >= 5) {
            int hh = 0, mm = 0;
            const qsizetype mmAt = rest.size() >= 6 && rest[3] == ':' ? 4 : 3;
            if (!digits(rest, 1, 2, &hh) || !digits(rest, mmAt, 2, &mm) || hh > 14 || mm > 59)
                return t;
            offsetMinutes = (hh * 60 + mm) * (rest[0] == '-' ? -1 : 1);
        } else {
            bool known = false;
            for (const Zone &z : Zones) {
                if (rest.compare(QByteArrayView(z.name), Qt::CaseInsensitive) == 0) {
                    offsetMinutes = z.minutes;
                    known = true;
                    break;
                }
            }
            t.unknownZone = !known;
        }
    }
    const qint64 days = QDate(1970, 1, 1).daysTo(date);
    // The offset is subtracted: "…200000 +0100" gives 19:00 UTC that day.
    t.utc = days * 86400 + hour * 3600 + minute * 60 + second - qint64(offsetMinutes) * 60;
    t.valid = true;
    return t;
}

} // namespace xmltv
