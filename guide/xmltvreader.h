#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <functional>

// A streaming reader of XMLTV documents: bytes go in as they arrive, channels
// and programmes come out one at a time, so a guide of any size never sits in
// memory whole. External entities are never resolved (the reader fetches
// nothing), and each text is bounded.
//
//   <tv>
//     <channel id="one.uk"><display-name>One</display-name><icon src="..."/></channel>
//     <programme start="20261213200000 +0100" stop="..." channel="one.uk" catchup-id="...">
//       <title>News</title><sub-title/><desc/><category/>
//     </programme>
//   </tv>
namespace xmltv {

inline constexpr int MaxTextChars = 4096;     // longer texts are cut
inline constexpr int MaxDisplayNames = 16;
// QXmlStreamReader keeps a token's bytes until the token ends: a comment or
// text gigabytes long would sit in memory, so a guide whose input goes this
// far without ending a single token is refused.
inline constexpr qint64 MaxTokenBytes = 4 * 1024 * 1024;

struct Channel
{
    QString id;
    QStringList displayNames;
    QString icon;
};

struct Programme
{
    QString channel;
    qint64 start = 0;  // UTC seconds
    qint64 stop = 0;   // UTC seconds; 0 when the guide gives none
    QString title;
    QString subTitle;
    QString description;
    QString category;
    QString catchupId; // the archive's name of the programme (catchup-id="...")
    QString episode;   // "S01E02", "E07", or the guide's on-screen text
};

// An episode-num as shown: xmltv_ns "0.1.0/1" (counted from 0) becomes
// "S01E02"; onscreen text is kept ("S1 E2" as "S01E02"); empty when it
// says nothing.
QString episodeText(QStringView system, QStringView text);

class Reader
{
public:
    using ChannelSink = std::function<void(Channel &&)>;
    using ProgrammeSink = std::function<void(Programme &&)>;

    Reader(ChannelSink channels, ProgrammeSink programmes);

    // False once the document is found broken; error() says where and why.
    bool addData(const QByteArray &chunk);
    // The end of the input: false when the document was incomplete.
    bool finish();

    QString error() const { return m_error; }
    int skipped() const { return m_skipped; }           // programmes without usable times or channel
    int unknownZones() const { return m_unknownZones; } // times read as UTC

private:
    bool pump();
    void startElement();
    void endElement();

    QXmlStreamReader m_xml;
    ChannelSink m_channelSink;
    ProgrammeSink m_programmeSink;
    enum class In { Nothing, Channel, Programme } m_in = In::Nothing;
    Channel m_channel;
    Programme m_programme;
    bool m_programmeOk = false;
    QString *m_text = nullptr; // the field the current characters belong to
    // An episode-num being read, and whether it is the counted form.
    QString m_episodeNum;
    bool m_episodeCounted = false;
    bool m_inEpisode = false;
    int m_depth = 0;
    QString m_error;
    int m_skipped = 0;
    int m_unknownZones = 0;
    bool m_sawTv = false;
    qint64 m_fed = 0;        // bytes given so far
    qint64 m_fedAtToken = 0; // bytes given when the last token ended
};

} // namespace xmltv
