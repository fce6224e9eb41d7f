/*
 * Reads and writes the viewer's choices under fixed QSettings keys. load takes a key only when it
 * is stored and checks it: languages by the shape of their codes, numbers by range (the back
 * buffer also by LiveBuffer's choices), hardware decoding by the player's choices. A value it
 * cannot use keeps the fallback and is named in ignored. save removes every key whose value equals
 * its default.
 */
#include "app/userpreferences.h"

#include "video/livebuffer.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace {

const QString audioKey = QStringLiteral("player/audioLanguages");
const QString subtitleKey = QStringLiteral("player/subtitleLanguages");
const QString preparedKey = QStringLiteral("player/preparedChannels");
const QString backBufferKey = QStringLiteral("player/backBufferMinutes");
const QString hwdecKey = QStringLiteral("player/hwdec");
const QString timeoutKey = QStringLiteral("player/networkTimeout");
const QString folderKey = QStringLiteral("playlists/fileFolder");
const QString recordingFolderKey = QStringLiteral("recording/folder");
const QString padBeforeKey = QStringLiteral("recording/padBeforeMinutes");
const QString undeclaredDaysKey = QStringLiteral("catchup/undeclaredDays");
const QString padAfterKey = QStringLiteral("recording/padAfterMinutes");

QStringList languageCodes(const QString &list)
{
    // Any run of commas and whitespace splits, empty parts dropped: "de, en,,fr" gives de, en, fr;
    // blank text gives no codes.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return list.split(separators, Qt::SkipEmptyParts);
}

bool isCode(const QString &code)
{
    // Only two or three ASCII letters pass: "deu" does; "de-DE", "d" and non-ASCII letters do not.
    if (code.size() < 2 || code.size() > 3)
        return false;
    for (QChar c : code) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

// A hand-edited "de,en" without quotes reads back as a list.
QString storedText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// A stored value that cannot be used is named, shortened: a hostile one
// may be long.
void ignore(QStringList *ignored, const QString &key, const QVariant &value)
{
    // A null ignored means the caller wants no names; nothing is collected.
    if (ignored)
        *ignored << key + QLatin1Char('=') + storedText(value).left(40);
}

QString loadLanguages(QSettings &settings, const QString &key, const QString &fallback, QStringList *ignored)
{
    // An absent key is not reported; only a present but unusable value is.
    if (!settings.contains(key))
        return fallback;
    const QString text = storedText(settings.value(key));
    // A valid list loads in normal form: "De, EN" becomes "de,en".
    if (UserPreferences::validLanguageList(text))
        return UserPreferences::normalizedLanguages(text);
    ignore(ignored, key, settings.value(key));
    return fallback;
}

int loadInt(QSettings &settings, const QString &key, int min, int max, int fallback, QStringList *ignored,
            const QList<int> &choices = {})
{
    if (!settings.contains(key))
        return fallback;
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    // Text that is not a number fails toInt and is treated like a value out of range; an empty
    // choices list allows the whole range.
    if (ok && value >= min && value <= max && (choices.isEmpty() || choices.contains(value)))
        return value;
    ignore(ignored, key, settings.value(key));
    return fallback;
}

template<typename T>
void store(QSettings &settings, const QString &key, const T &value, const T &fallback)
{
    // Storing a value equal to its default would pin it, and a later change of default would never
    // reach this viewer.
    if (value == fallback)
        settings.remove(key);
    else
        settings.setValue(key, value);
}

} // namespace

UserPreferences UserPreferences::load(const Defaults &defaults, QSettings &settings, QStringList *ignored)
{
    UserPreferences p;
    p.audioLanguages = loadLanguages(settings, audioKey, defaults.audioLanguages, ignored);
    p.subtitleLanguages = loadLanguages(settings, subtitleKey, defaults.subtitleLanguages, ignored);
    p.preparedChannels = loadInt(settings, preparedKey, 0, maxPreparedChannels, defaultPreparedChannels, ignored);
    p.hardwareDecoding = defaults.hardwareDecoding;
    if (settings.contains(hwdecKey)) {
        const QString hwdec = settings.value(hwdecKey).toString();
        // The match is exact and case-sensitive.
        if (hardwareDecodingChoices().contains(hwdec))
            p.hardwareDecoding = hwdec;
        else
            ignore(ignored, hwdecKey, settings.value(hwdecKey));
    }
    p.networkTimeout =
        loadInt(settings, timeoutKey, minNetworkTimeout, maxNetworkTimeout, defaults.networkTimeout, ignored);
    // The range is open upwards; only LiveBuffer's list of choices limits the value.
    p.backBufferMinutes = loadInt(settings, backBufferKey, 0, std::numeric_limits<int>::max(), LiveBuffer::DefaultMinutes,
                                  ignored, backBufferChoices());
    // Folders are taken as stored, unchecked; an absent key gives an empty string.
    p.playlistFolder = settings.value(folderKey).toString();
    p.recordingFolder = settings.value(recordingFolderKey).toString();
    p.undeclaredArchiveDays =
        loadInt(settings, undeclaredDaysKey, 0, maxUndeclaredArchiveDays, defaultUndeclaredArchiveDays, ignored);
    p.padBeforeMinutes = loadInt(settings, padBeforeKey, 0, maxPadBefore, defaultPadBefore, ignored);
    p.padAfterMinutes = loadInt(settings, padAfterKey, 0, maxPadAfter, defaultPadAfter, ignored);
    return p;
}

void UserPreferences::save(const Defaults &defaults, QSettings &settings) const
{
    // "de, en" in the installed file and "de,en" chosen are the same choice.
    store(settings, audioKey, normalizedLanguages(audioLanguages), normalizedLanguages(defaults.audioLanguages));
    store(settings, subtitleKey, normalizedLanguages(subtitleLanguages),
          normalizedLanguages(defaults.subtitleLanguages));
    // Prepared channels are compared with the class default, not with one from the installation.
    store(settings, preparedKey, preparedChannels, int(defaultPreparedChannels));
    store(settings, hwdecKey, hardwareDecoding, defaults.hardwareDecoding);
    store(settings, timeoutKey, networkTimeout, defaults.networkTimeout);
    store(settings, backBufferKey, backBufferMinutes, int(LiveBuffer::DefaultMinutes));
    store(settings, folderKey, playlistFolder, QString());
    store(settings, recordingFolderKey, recordingFolder, QString());
    store(settings, undeclaredDaysKey, undeclaredArchiveDays, int(defaultUndeclaredArchiveDays));
    store(settings, padBeforeKey, padBeforeMinutes, int(defaultPadBefore));
    store(settings, padAfterKey, padAfterMinutes, int(defaultPadAfter));
}

QList<int> UserPreferences::backBufferChoices()
{
    // Copied into a list so that load can test membership.
    return {std::begin(LiveBuffer::Choices), std::end(LiveBuffer::Choices)};
}

QString UserPreferences::systemLanguages()
{
    QStringList codes;
    for (const QString &tag : QLocale::system().uiLanguages()) {
        // "de-DE", "de_DE", "de": the language is the part before the region.
        const QString code = tag.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
        if (isCode(code) && !codes.contains(code))
            codes << code;
    }
    return codes.join(QLatin1Char(','));
}

bool UserPreferences::validLanguageList(const QString &list)
{
    // The length cap applies to the raw text, so a long list is refused whole rather than cut.
    if (list.size() > maxLanguagesLength)
        return false;
    const QStringList codes = languageCodes(list);
    // all_of is true for no codes, so empty or blank text counts as valid.
    return std::all_of(codes.cbegin(), codes.cend(), isCode);
}

QString UserPreferences::normalizedLanguages(const QString &list)
{
    // Blank text gives an empty string.
    return languageCodes(list).join(QLatin1Char(',')).toLower();
}

QStringList UserPreferences::hardwareDecodingChoices()
{
    return playeroptions::hardwareDecodingChoices();
}

QString UserPreferences::defaultRecordingFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Vistrel");
}
