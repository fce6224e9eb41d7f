#include "video/streamaddress.h"

namespace {

// Long enough for tokenised CDN addresses; anything larger is not a channel.
constexpr int kMaxLength = 8192;

bool isSchemeChar(QChar c, bool first)
{
    const ushort u = c.unicode();
    const bool alpha = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first)
        return alpha;
    return alpha || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

} // namespace

const QStringList &StreamAddress::schemes()
{
    static const QStringList list {
        QStringLiteral("http"),  QStringLiteral("https"),
        QStringLiteral("rtsp"),  QStringLiteral("rtsps"),
        QStringLiteral("rtmp"),  QStringLiteral("rtmps"), QStringLiteral("rtmpe"),
        QStringLiteral("rtmpt"), QStringLiteral("rtmpte"), QStringLiteral("rtmpts"),
        QStringLiteral("mms"),   QStringLiteral("mmsh"),  QStringLiteral("mmst"),
        QStringLiteral("rtp"),   QStringLiteral("udp"),   QStringLiteral("srt"),
    };
    return list;
}

QString StreamAddress::scheme(const QString &address)
{
    const int colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0 || !address.mid(colon).startsWith(QLatin1String("://")))
        return {};
    for (int i = 0; i < colon; ++i) {
        if (!isSchemeChar(address.at(i), i == 0))
            return {};
    }
    return address.left(colon).toLower();
}

bool StreamAddress::isPlayable(const QString &address)
{
    if (address.size() > kMaxLength)
        return false;
    // A NUL would cut the address short on its way into the player and a
    // line break has no place in an address; refuse rather than repair.
    for (QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const QString s = scheme(address);
    if (s.isEmpty() || !schemes().contains(s))
        return false;
    return address.size() > s.size() + 3;
}

QString StreamAddress::normalised(const QString &address)
{
    const QString s = scheme(address);
    if (s.isEmpty() || address.startsWith(s))
        return address;
    return s + address.mid(s.size());
}
