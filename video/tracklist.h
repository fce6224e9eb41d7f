#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The audio and subtitle tracks of the stream playing, as the player lists
// them (its track-list), and the rules for what a menu shows and what is
// chosen. Pure: the video surface reads the list, the owner applies it.
namespace tracklist {

// A longer list is cut: a hostile stream may declare thousands.
inline constexpr int MaxTracks = 64;

struct Track
{
    int id = 0;       // the player's id, per type
    QString type;     // "audio", "sub" (video tracks are not listed)
    QString lang;     // as the stream gives it: "deu", "en", ...
    QString title;
    QString codec;
    int channels = 0; // audio
    bool isDefault = false;
    bool forced = false;
    bool selected = false;
    bool audioDescription = false; // for viewers who cannot see the picture
    bool hearingImpaired = false;
};

// What is kept of a choice for a channel: the track's language and title
// (ids change from one opening to the next), or subtitles off. Where those
// say nothing (two unlabelled tracks), its codec, channels and place among
// the tracks of its type with the same language and title find it again.
struct Choice
{
    QString lang;
    QString title;
    bool off = false;
    QString codec;
    int channels = 0;
    int place = -1;
    bool isEmpty() const { return lang.isEmpty() && title.isEmpty() && !off && place < 0; }
    // "off", or "lang\x1ftitle\x1fcodec\x1fchannels\x1fplace"; the
    // first two alone as kept before are read too.
    QString toString() const;
    static Choice fromString(const QString &text);
};

// The player's track-list (JSON); entries without an id or of other types
// are left out.
QList<Track> parse(const QByteArray &json);
// One type's tracks in the order a menu shows them: as the stream has them,
// audio description last.
QList<Track> ofType(const QList<Track> &tracks, const QString &type);
// "German · AC-3 5.1 · default", plain text.
QString label(const Track &track);
// The track a kept choice names among tracks of one type: its id, 0 for
// "off", -1 when the choice is empty or names none of them.
int find(const QList<Track> &tracks, const Choice &choice);
// The choice of track, one of tracks (of its type).
Choice choiceOf(const QList<Track> &tracks, const Track &track);

} // namespace tracklist
