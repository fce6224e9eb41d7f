/*
 * Streams an XMLTV document into channel and programme records. addData feeds bytes to a
 * QXmlStreamReader and pump takes tokens as they complete, passing them to startElement and
 * endElement. Those use the element depth to tell the tv root (1), a channel or programme (2) and
 * one of its fields (3) apart. Character data goes into whatever string m_text points at, so a
 * field is collected only while its element is open. Each channel with an id and each well-formed
 * programme is moved to its sink at its closing tag. The first error is kept in m_error and
 * refuses all later input, and finish must follow the last chunk to catch a cut-off document.
 */
#include "guide/xmltvreader.h"

#include "guide/xmltvtime.h"

#include <QRegularExpression>

namespace xmltv {

// Returns "S01E02" form, only the season or only the episode when that is all that is known, or an
// empty string. With xmltv_ns, "0.1." gives S01E02, and "2/5.." gives S03 because the empty second
// part does not parse. Any system's text matching the S…E… pattern is normalised. Text of other
// forms is kept, trimmed and cut to 40 characters, only for "onscreen".
QString episodeText(QStringView system, QStringView text)
{
    const QString t = text.trimmed().left(40).toString();
    if (t.isEmpty())
        return {};
    // S01E02, either part left out when not known (negative).
    auto shownAs = [](int season, int episode) {
        QString out;
        if (season >= 0)
            out += QStringLiteral("S%1").arg(season, 2, 10, QLatin1Char('0'));
        if (episode >= 0)
            out += QStringLiteral("E%1").arg(episode, 2, 10, QLatin1Char('0'));
        return out;
    };
    if (system == u"xmltv_ns") {
        // season.episode.part, each "n" or "n/total", counted from 0.
        const QList<QStringView> parts = QStringView(t).split(u'.');
        auto number = [&parts](int i) {
            if (i >= parts.size())
                return -1;
            bool ok = false;
            const int n = parts.at(i).split(u'/').value(0).trimmed().toInt(&ok);
            // The stored numbers count from 0, so 1 is added; anything negative, unparsable or
            // above 9999 counts as unknown.
            return ok && n >= 0 && n < 10000 ? n + 1 : -1;
        };
        return shownAs(number(0), number(1));
    }
    // Matches forms such as "s 3 e 7", giving S03E07.
    static const QRegularExpression shown(QStringLiteral(R"(^S\s*(\d{1,4})\s*E\s*(\d{1,4})$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = shown.match(t); m.hasMatch())
        return shownAs(m.captured(1).toInt(), m.captured(2).toInt());
    return system == u"onscreen" ? t : QString();
}

Reader::Reader(ChannelSink channels, ProgrammeSink programmes)
    : m_channelSink(std::move(channels))
    , m_programmeSink(std::move(programmes))
{
    // Internal entities may expand only this far (a billion laughs).
    m_xml.setEntityExpansionLimit(1024);
}

bool Reader::addData(const QByteArray &chunk)
{
    if (!m_error.isEmpty())
        return false;
    m_xml.addData(chunk);
    m_fed += chunk.size();
    if (!pump())
        return false;
    // m_fedAtToken moves on with each completed token, so this measures the bytes fed since then.
    // If they pass MaxTokenBytes, one element or text run is too large to accept.
    if (m_fed - m_fedAtToken > MaxTokenBytes) {
        m_error = QStringLiteral("broken guide at line %1: a single item is larger than %2 MB")
                      .arg(m_xml.lineNumber())
                      .arg(MaxTokenBytes / (1024 * 1024));
        return false;
    }
    return true;
}

bool Reader::finish()
{
    if (!m_error.isEmpty())
        return false;
    if (!pump())
        return false;
    // Incremental input ends without an error of its own: what is still open
    // tells an incomplete guide.
    if (!m_sawTv || m_depth > 0) {
        m_error = m_sawTv ? QStringLiteral("the guide ends in the middle (line %1)").arg(m_xml.lineNumber())
                          : QStringLiteral("not an XMLTV guide");
        return false;
    }
    return true;
}

bool Reader::pump()
{
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        // An Invalid token is what the reader returns when the bytes run out mid-token, so it does
        // not count as progress.
        if (token != QXmlStreamReader::Invalid)
            m_fedAtToken = m_fed;
        switch (token) {
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            // Text is appended only when a field is being collected, and it is cut so the field
            // never grows past MaxTextChars.
            if (m_text && m_text->size() < MaxTextChars)
                m_text->append(m_xml.text().left(MaxTextChars - m_text->size()));
            break;
        case QXmlStreamReader::Invalid:
            // In incremental reading this error only means the bytes so far end mid-document.
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return true; // more bytes to come
            m_error = QStringLiteral("broken guide at line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
            return false;
        default:
            break;
        }
        // startElement records a wrong root element here, which stops the loop.
        if (!m_error.isEmpty())
            return false;
    }
    return true;
}

void Reader::startElement()
{
    ++m_depth;
    const QStringView name = m_xml.name();
    if (m_depth == 1) {
        if (name != u"tv") {
            m_error = QStringLiteral("not an XMLTV guide (the document is <%1>)").arg(name.left(40));
            return;
        }
        m_sawTv = true;
        return;
    }
    const QXmlStreamAttributes attrs = m_xml.attributes();
    if (m_depth == 2) {
        // Character data between depth-2 elements is not collected into the last field.
        m_text = nullptr;
        if (name == u"channel") {
            m_in = In::Channel;
            m_channel = {};
            m_channel.id = attrs.value(QLatin1StringView("id")).left(MaxTextChars).toString();
        } else if (name == u"programme") {
            m_in = In::Programme;
            m_programme = {};
            m_episodeCounted = false;
            m_inEpisode = false;
            m_programme.channel = attrs.value(QLatin1StringView("channel")).left(MaxTextChars).toString();
            m_programme.catchupId = attrs.value(QLatin1StringView("catchup-id")).left(MaxTextChars).toString();
            const Time start = parseTime(attrs.value(QLatin1StringView("start")).toUtf8());
            const Time stop = parseTime(attrs.value(QLatin1StringView("stop")).toUtf8());
            // Counts start and stop times that gave no zone, for the caller to report.
            m_unknownZones += int(start.unknownZone) + int(stop.unknownZone);
            m_programme.start = start.utc;
            m_programme.stop = stop.valid ? stop.utc : 0;
            // A stop at or before the start is a broken programme: dropped,
            // not stretched to the next one (it would hide what runs then).
            const bool backwards = stop.valid && m_programme.stop <= m_programme.start;
            // A missing or unparsable stop is stored as 0 and still accepted. A missing start or
            // channel, or a stop at or before the start, marks the programme to be skipped.
            m_programmeOk = start.valid && !m_programme.channel.isEmpty() && !backwards;
        } else {
            m_in = In::Nothing;
        }
        return;
    }
    if (m_depth != 3) {
        return; // deeper structure (credits, ratings ...) is not read
    }
    m_text = nullptr;
    if (m_in == In::Channel) {
        // Each display-name gets its own entry, up to MaxDisplayNames; any further ones are
        // ignored.
        if (name == u"display-name" && m_channel.displayNames.size() < MaxDisplayNames) {
            m_channel.displayNames.append(QString());
            m_text = &m_channel.displayNames.last();
        } else if (name == u"icon" && m_channel.icon.isEmpty()) {
            m_channel.icon = attrs.value(QLatin1StringView("src")).left(MaxTextChars).toString();
        }
    } else if (m_in == In::Programme) {
        QString *field = name == u"title"       ? &m_programme.title
                         : name == u"sub-title" ? &m_programme.subTitle
                         : name == u"desc"      ? &m_programme.description
                         : name == u"category"  ? &m_programme.category
                                                : nullptr;
        // Repeated per language: the first one given is kept.
        if (field && field->isEmpty())
            m_text = field;
        if (name == u"episode-num") {
            // The counted form wins over any other.
            const QStringView system = attrs.value(QLatin1StringView("system"));
            // An episode-num is read when none has given a result yet, or when it is the counted
            // form and an earlier result came from another form. For example, an onscreen "S1E2"
            // is replaced by a later xmltv_ns "0.1".
            if (m_programme.episode.isEmpty() || (system == u"xmltv_ns" && !m_episodeCounted)) {
                m_episodeNum.clear();
                m_episodeCounted = system == u"xmltv_ns";
                m_inEpisode = true;
                m_text = &m_episodeNum;
            }
        }
    }
}

void Reader::endElement()
{
    if (m_depth == 3) {
        if (m_inEpisode) {
            m_inEpisode = false;
            // Text of any system other than xmltv_ns is read as onscreen, so it is kept as given
            // unless it matches S…E….
            const QString shown = episodeText(m_episodeCounted ? u"xmltv_ns" : u"onscreen", m_episodeNum);
            if (!shown.isEmpty())
                m_programme.episode = shown;
            else if (m_programme.episode.isEmpty())
                m_episodeCounted = false;
        }
        m_text = nullptr;
    } else if (m_depth == 2) {
        if (m_in == In::Channel) {
            for (QString &n : m_channel.displayNames)
                n = n.trimmed();
            // Channels without an id are dropped without being counted in m_skipped.
            if (!m_channel.id.isEmpty())
                m_channelSink(std::move(m_channel));
        } else if (m_in == In::Programme) {
            m_programme.title = m_programme.title.trimmed();
            if (m_programmeOk)
                m_programmeSink(std::move(m_programme));
            else
                ++m_skipped;
        }
        m_in = In::Nothing;
        m_text = nullptr;
    }
    // Depth drops only after the checks, so they test the closing element's own level.
    --m_depth;
}

} // namespace xmltv
