#pragma once

#include "video/playeroptions.h"

#include <QString>
#include <QStringList>

class QSettings;

// The viewer's choices for playback and files. The defaults come from the
// player settings file beside the program (read-only once installed); what
// the viewer sets is kept per user and wins. Only values that differ from
// the defaults are stored, so a new default reaches viewers who never chose.
struct UserPreferences
{
    // What the installation says, before the viewer chooses.
    struct Defaults
    {
        QString hardwareDecoding = QStringLiteral("auto-safe");
        int networkTimeout = 7;
        QString audioLanguages;
        QString subtitleLanguages;
    };

    static constexpr int defaultPreparedChannels = 2;
    static constexpr int maxPreparedChannels = 3;
    static constexpr int minNetworkTimeout = playeroptions::MinNetworkTimeout; // seconds
    static constexpr int maxNetworkTimeout = playeroptions::MaxNetworkTimeout;
    // Longest language list read; a few dozen codes fit.
    static constexpr int maxLanguagesLength = 200;

    // ISO 639 codes, most wanted first, "de,en"; empty: the system's.
    QString audioLanguages;
    QString subtitleLanguages;
    // Channels kept open beside the shown one (0: none, for metered lines).
    int preparedChannels = defaultPreparedChannels;
    QString hardwareDecoding = QStringLiteral("auto-safe");
    int networkTimeout = 7; // seconds
    // Minutes of the shown channel kept for pause and rewind (0: off).
    int backBufferMinutes = 30;
    // Where the playlist file dialog opens; empty: the home folder.
    QString playlistFolder;
    // Where recordings are written; empty: Vistrel in the videos folder.
    QString recordingFolder;
    // Minutes recorded before and after a scheduled programme: guides are
    // rarely on the minute.
    static constexpr int defaultPadBefore = 2;
    static constexpr int defaultPadAfter = 5;
    static constexpr int maxPadBefore = 60;
    static constexpr int maxPadAfter = 180;
    // Days of archive offered for a playlist channel that names a catch-up
    // kind but no days.
    static constexpr int defaultUndeclaredArchiveDays = 3;
    static constexpr int maxUndeclaredArchiveDays = 30;
    int undeclaredArchiveDays = defaultUndeclaredArchiveDays;
    int padBeforeMinutes = defaultPadBefore;
    int padAfterMinutes = defaultPadAfter;

    // Values stored out of range or unknown are passed over: the default stays.
    // Stored values it cannot use leave the default; *ignored names them
    // ("key=value").
    static UserPreferences load(const Defaults &defaults, QSettings &settings, QStringList *ignored = nullptr);
    void save(const Defaults &defaults, QSettings &settings) const;

    // The system's UI languages as ISO 639 codes, "de,en", each once.
    static QString systemLanguages();
    // Empty, or 2-3 letter codes separated by commas or spaces.
    static bool validLanguageList(const QString &list);
    // A valid list as the player takes it: "De, en" -> "de,en".
    static QString normalizedLanguages(const QString &list);
    static QStringList hardwareDecodingChoices();
    static QList<int> backBufferChoices();
    // Vistrel in the viewer's videos folder (XDG_VIDEOS_DIR).
    static QString defaultRecordingFolder();
    QString recordingFolderOrDefault() const
    {
        return recordingFolder.isEmpty() ? defaultRecordingFolder() : recordingFolder;
    }

    bool operator==(const UserPreferences &) const = default;
};
