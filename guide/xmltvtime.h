#pragma once

#include <QByteArrayView>
#include <QString>

// XMLTV times: "YYYYMMDDhhmmss" or an initial part of it (minutes without
// seconds are common), optionally followed by an offset ("+0100") or a zone
// name from a small fixed table. Without either the time is UTC, as the
// format says. Zone names known:
//   UTC GMT Z WET BST IST WEST CET MET CEST MEST EET EEST MSK
//   EST EDT CST CDT MST MDT PST PDT AKST AKDT HST AEST AEDT ACST ACDT AWST JST KST
namespace xmltv {

struct Time
{
    bool valid = false;
    qint64 utc = 0;           // seconds since 1970-01-01 UTC
    bool unknownZone = false; // a zone name not in the table: read as UTC
};

Time parseTime(QByteArrayView text);

} // namespace xmltv
