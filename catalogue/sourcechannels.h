#pragma once

#include "catalogue/channel.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// Channels from a source other than the catalogue file (a playlist, a
// provider account): the records the channel list shows, and beside each
// what a record cannot carry.

// A request header sent with a channel's stream (User-Agent, Referer, ...).
struct RequestHeader
{
    QByteArray name;   // canonical: "User-Agent", "Referer" or another token
    QByteArray value;  // printable, no line breaks
};

// A channel's archive as its source declares it (M3U catchup attributes,
// an account's tv_archive).
struct CatchupDeclaration
{
    QByteArray kind;     // "default", "append", "shift", "flussonic", "xc", "vod", ...
    QByteArray source;   // the address pattern, as written
    int days = 0;
    double correctionHours = 0;
    // The zone the archive's date parts are in (an account server's: an
    // IANA name or "UTC+03:00"); empty: the viewer's.
    QByteArray timeZone;
};

// What a channel of a source has that its catalogue record cannot carry:
// guide id, logo, number, request headers.
struct ChannelExtras
{
    QByteArray tvgId;
    QByteArray tvgLogo;
    int channelNumber = 0;
    std::vector<RequestHeader> headers;
    // Days the provider keeps of the channel for catch-up; 0: no archive.
    int archiveDays = 0;
    // Null for the many channels that declare none.
    std::shared_ptr<const CatchupDeclaration> catchup;
};

// One source's channels as last read: their records, what the records
// cannot carry, and the source's own header (guide addresses, shift).
struct SourceChannels
{
    QString address;
    std::vector<QByteArray> guideAddresses;
    QByteArray tvgShift;
    std::vector<Channel> records;
    std::vector<ChannelExtras> extras; // parallel to records
    // Each address's first row, made where the records are made.
    QHash<QByteArray, qsizetype> firstRow;
};
using SourceChannelsPtr = std::shared_ptr<const SourceChannels>;
