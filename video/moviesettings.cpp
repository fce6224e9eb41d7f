#include "video/moviesettings.h"

#include "video/playeroptions.h"

#include <QFile>
#include <QStringList>

#include <functional>

namespace {

// The file is a handful of lines; a larger one is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024;

using Check = std::function<bool(const QString &)>;

Check intRange(int lo, int hi)
{
    return [lo, hi](const QString &v) {
        bool ok = false;
        const int n = v.toInt(&ok, 10);
        return ok && n >= lo && n <= hi;
    };
}

// "de,en": ISO 639 codes, as the player's language preferences take them.
bool isLanguageList(const QString &v)
{
    if (v.size() > 200)
        return false;
    for (const QString &code : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (code.size() < 2 || code.size() > 3)
            return false;
        for (const QChar c : code)
            if (c < QLatin1Char('a') || c > QLatin1Char('z'))
                return false;
    }
    return true;
}

Check oneOf(QStringList allowed)
{
    return [allowed](const QString &v) { return allowed.contains(v); };
}

struct Setting {
    const char *key;
    const char *defaultValue;
    Check check;
};

const QList<Setting> &table()
{
    // network-timeout stays below 10 s so a dead channel is reported
    // within that; mpv's own default is a minute. "auto" is resolved by the
    // surface, since mpv's own fallback lists misbehave (see there).
    // auto-safe decodes on the GPU only through methods known to work and
    // falls back to software silently, so it costs nothing without one.
    static const QList<Setting> settings {
        { "network-timeout", "7", intRange(playeroptions::MinNetworkTimeout, playeroptions::MaxNetworkTimeout) },
        { "vo", "auto", oneOf({ "auto", "gpu", "gpu-next", "x11", "xv" }) },
        { "hwdec", "auto-safe", oneOf(playeroptions::hardwareDecodingChoices()) },
        { "volume", "100", intRange(0, 100) },
        { "cache", "auto", oneOf({ "auto", "yes", "no" }) },
        { "demuxer-readahead-secs", "1", intRange(0, 600) },
        // Preferred audio and subtitle languages; empty: the stream's default.
        { "alang", "", isLanguageList },
        { "slang", "", isLanguageList },
    };
    return settings;
}

const Setting *find(const QString &key)
{
    for (const Setting &s : table()) {
        if (key == QLatin1String(s.key))
            return &s;
    }
    return nullptr;
}

} // namespace

MovieSettings::MovieSettings()
{
    for (const Setting &s : table())
        m_options.append({ QString::fromLatin1(s.key), QString::fromLatin1(s.defaultValue) });
}

bool MovieSettings::isValid(const QString &key, const QString &value)
{
    const Setting *s = find(key);
    return s && s->check(value);
}

bool MovieSettings::set(const QString &key, const QString &value)
{
    if (!isValid(key, value))
        return false;
    for (Option &o : m_options) {
        if (o.first == key)
            o.second = value;
    }
    return true;
}

QString MovieSettings::value(const QString &key) const
{
    for (const Option &o : m_options) {
        if (o.first == key)
            return o.second;
    }
    return {};
}

MovieSettings MovieSettings::parse(const QByteArray &text)
{
    MovieSettings out;
    // A genuine Flash movie (plain, zlib or LZMA) left in place of ours.
    if (text.startsWith("FWS") || text.startsWith("CWS") || text.startsWith("ZWS"))
        return out;
    const QString all = QString::fromUtf8(text);
    for (QString line : all.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        out.set(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed().toLower());
    }
    return out;
}

MovieSettings MovieSettings::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.read(kMaxFileSize + 1);
    if (text.size() > kMaxFileSize)
        return {};
    return parse(text);
}
