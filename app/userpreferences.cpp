#include "app/userpreferences.h"

#include "video/livebuffer.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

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
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return list.split(separators, Qt::SkipEmptyParts);
}

bool isCode(const QString &code)
{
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

QString loadLanguages(QSettings &settings, const QString &key, const QString &fallback)
{
    if (!settings.contains(key))
        return fallback;
    const QString text = storedText(settings.value(key));
    return UserPreferences::validLanguageList(text) ? UserPreferences::normalizedLanguages(text) : fallback;
}

int loadInt(QSettings &settings, const QString &key, int min, int max, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value >= min && value <= max ? value : fallback;
}

template<typename T>
void store(QSettings &settings, const QString &key, const T &value, const T &fallback)
{
    if (value == fallback)
        settings.remove(key);
    else
        settings.setValue(key, value);
}

} // namespace

UserPreferences UserPreferences::load(const Defaults &defaults, QSettings &settings)
{
    UserPreferences p;
    p.audioLanguages = loadLanguages(settings, audioKey, defaults.audioLanguages);
    p.subtitleLanguages = loadLanguages(settings, subtitleKey, defaults.subtitleLanguages);
    p.preparedChannels = loadInt(settings, preparedKey, 0, maxPreparedChannels, defaultPreparedChannels);
    const QString hwdec = settings.value(hwdecKey).toString();
    p.hardwareDecoding = hardwareDecodingChoices().contains(hwdec) ? hwdec : defaults.hardwareDecoding;
    p.networkTimeout =
        loadInt(settings, timeoutKey, minNetworkTimeout, maxNetworkTimeout, defaults.networkTimeout);
    const int minutes = settings.value(backBufferKey, LiveBuffer::DefaultMinutes).toInt();
    p.backBufferMinutes = backBufferChoices().contains(minutes) ? minutes : LiveBuffer::DefaultMinutes;
    p.playlistFolder = settings.value(folderKey).toString();
    p.recordingFolder = settings.value(recordingFolderKey).toString();
    p.undeclaredArchiveDays =
        loadInt(settings, undeclaredDaysKey, 0, maxUndeclaredArchiveDays, defaultUndeclaredArchiveDays);
    p.padBeforeMinutes = loadInt(settings, padBeforeKey, 0, maxPadBefore, defaultPadBefore);
    p.padAfterMinutes = loadInt(settings, padAfterKey, 0, maxPadAfter, defaultPadAfter);
    return p;
}

void UserPreferences::save(const Defaults &defaults, QSettings &settings) const
{
    // "de, en" in the installed file and "de,en" chosen are the same choice.
    store(settings, audioKey, normalizedLanguages(audioLanguages), normalizedLanguages(defaults.audioLanguages));
    store(settings, subtitleKey, normalizedLanguages(subtitleLanguages),
          normalizedLanguages(defaults.subtitleLanguages));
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
    if (list.size() > maxLanguagesLength)
        return false;
    const QStringList codes = languageCodes(list);
    return std::all_of(codes.cbegin(), codes.cend(), isCode);
}

QString UserPreferences::normalizedLanguages(const QString &list)
{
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
