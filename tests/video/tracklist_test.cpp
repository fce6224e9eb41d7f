// The stream's tracks as the player lists them: what a menu shows, in what
// order, and which track a kept choice names.
#include "video/tracklist.h"

#include <gtest/gtest.h>

using namespace tracklist;

namespace {

// As mpv writes its track-list, with the fields we read and some we do not.
const QByteArray List = R"([
  {"id":1,"type":"video","src-id":256,"codec":"h264","default":true,"selected":true},
  {"id":1,"type":"audio","src-id":257,"lang":"deu","title":"Audiodeskription","codec":"ac3","demux-channel-count":2,"selected":false},
  {"id":2,"type":"audio","src-id":258,"lang":"deu","codec":"aac","demux-channel-count":6,"default":true,"selected":true},
  {"id":3,"type":"audio","src-id":259,"lang":"eng","title":"Original","codec":"mp2","demux-channel-count":2},
  {"id":4,"type":"audio","lang":"fra","visual-impaired":true,"codec":"aac","demux-channel-count":1},
  {"id":1,"type":"sub","lang":"deu","codec":"dvb_subtitle","forced":true},
  {"id":2,"type":"sub","lang":"deu","codec":"webvtt","hearing-impaired":true,"title":"<i>SDH</i>"},
  {"type":"audio","lang":"ita"},
  {"id":5,"type":"data"},
  "not a track"
])";

} // namespace

TEST(TrackList, ReadsAndOrdersAudioDescriptionLast)
{
    const QList<Track> tracks = parse(List);
    ASSERT_EQ(tracks.size(), 6); // no video, data, id-less or malformed entries
    const QList<Track> audio = ofType(tracks, QStringLiteral("audio"));
    QList<int> ids;
    for (const Track &t : audio)
        ids << t.id;
    EXPECT_EQ(ids, (QList<int>{2, 3, 1, 4})) << "as the stream has them, audio description last";
    EXPECT_TRUE(audio[2].audioDescription);
    EXPECT_TRUE(audio[3].audioDescription);
    EXPECT_TRUE(audio[0].selected);
    EXPECT_EQ(audio[0].channels, 6);
    const QList<Track> subs = ofType(tracks, QStringLiteral("sub"));
    ASSERT_EQ(subs.size(), 2);
    EXPECT_TRUE(subs[0].forced);
    EXPECT_TRUE(subs[1].hearingImpaired);

    EXPECT_TRUE(parse("{}").isEmpty());
    EXPECT_TRUE(parse("garbage").isEmpty());
    // A stream that declares thousands: the menu keeps a bounded number.
    QByteArray many = "[";
    for (int i = 1; i <= 5000; ++i)
        many += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"type":"audio"})";
    EXPECT_EQ(parse(many + "]").size(), MaxTracks);
}

TEST(TrackList, Labels)
{
    const QList<Track> tracks = parse(List);
    const QList<Track> audio = ofType(tracks, QStringLiteral("audio"));
    EXPECT_EQ(label(audio[0]), QStringLiteral("German · AAC 5.1 · default"));
    EXPECT_EQ(label(audio[1]), QStringLiteral("English · Original · MP2 stereo"));
    EXPECT_EQ(label(audio[3]), QStringLiteral("French · AAC mono · audio description"));
    const QList<Track> subs = ofType(tracks, QStringLiteral("sub"));
    // Titles are plain text: markup in them stays as written.
    EXPECT_EQ(label(subs[1]), QStringLiteral("German · <i>SDH</i> · WEBVTT · for the hard of hearing"));
    Track unknown;
    unknown.lang = "xx-unknown";
    EXPECT_EQ(label(unknown), QStringLiteral("xx-unknown"));
}

// A choice is kept as language and title; the same track is found when the
// channel opens again with other ids, else one of the same language.
TEST(TrackList, KeptChoices)
{
    const QList<Track> audio = ofType(parse(List), QStringLiteral("audio"));
    const struct
    {
        Choice choice;
        int id;
    } cases[] = {
        {choiceOf(audio, audio[1]), 3},
        {Choice{"deu", "Audiodeskription", false, {}, 0, -1}, 1},
        {Choice{"deu", "Gone", false, {}, 0, -1}, 2}, // same language, not the description
        {Choice{"jpn", "", false, {}, 0, -1}, -1},
        {Choice{}, -1},
        {Choice{"", "", true, {}, 0, -1}, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(find(audio, c.choice), c.id) << c.choice.toString().toStdString();
        const Choice back = Choice::fromString(c.choice.toString());
        EXPECT_EQ(back.lang, c.choice.lang);
        EXPECT_EQ(back.title, c.choice.title);
        EXPECT_EQ(back.off, c.choice.off);
    }
    EXPECT_TRUE(Choice::fromString("no separator").isEmpty());
    // As kept before codec and place were: still read.
    EXPECT_EQ(find(audio, Choice::fromString(QStringLiteral("eng\x1fOriginal"))), 3);
}

// Tracks that say nothing of themselves (two "Unknown language" MP2 tracks,
// a third in AAC): the one chosen is found again by its codec, channels and
// place, when the channel opens again with other ids.
TEST(TrackList, UnlabelledTracksAreToldApartByCodecAndPlace)
{
    const QList<Track> first = ofType(parse(R"([
      {"id":1,"type":"audio","codec":"mp2","demux-channel-count":2},
      {"id":2,"type":"audio","codec":"mp2","demux-channel-count":2},
      {"id":3,"type":"audio","codec":"aac","demux-channel-count":6}])"), QStringLiteral("audio"));
    const QList<Track> again = ofType(parse(R"([
      {"id":7,"type":"audio","codec":"mp2","demux-channel-count":2},
      {"id":8,"type":"audio","codec":"mp2","demux-channel-count":2},
      {"id":9,"type":"audio","codec":"aac","demux-channel-count":6}])"), QStringLiteral("audio"));
    const int expected[] = {7, 8, 9};
    for (int i = 0; i < 3; ++i) {
        const Choice kept = Choice::fromString(choiceOf(first, first[i]).toString());
        EXPECT_FALSE(kept.isEmpty());
        EXPECT_EQ(find(again, kept), expected[i]) << i;
    }
    // A list that lost the first MP2 track: the codec still finds the AAC one.
    const QList<Track> fewer = ofType(parse(R"([
      {"id":4,"type":"audio","codec":"mp2","demux-channel-count":2},
      {"id":5,"type":"audio","codec":"aac","demux-channel-count":6}])"), QStringLiteral("audio"));
    EXPECT_EQ(find(fewer, choiceOf(first, first[2])), 5);
}
