/*
 * Matches a list channel to a guide channel id through three hash tables filled by add: exact ids,
 * case-folded ids and normalised display names. match tries the two id tables first, then the
 * normalised tvg-name and title. normalise drops accents, trailing quality tags and every
 * character that is not a letter, digit or spacing mark, so spellings of one name meet on the same
 * key.
 */
#include "guide/channelmatcher.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Words that say how a channel is sent, not which channel it is.
bool isQualityWord(QStringView w)
{
    // Held in lower case: the words reach this set already case-folded by normalise.
    static const QSet<QString> words = {
        QStringLiteral("hd"),   QStringLiteral("fhd"),  QStringLiteral("uhd"),  QStringLiteral("sd"),
        QStringLiteral("4k"),   QStringLiteral("8k"),   QStringLiteral("hq"),   QStringLiteral("lq"),
        QStringLiteral("hevc"), QStringLiteral("h264"), QStringLiteral("h265"), QStringLiteral("hdr"),
        QStringLiteral("fullhd"), QStringLiteral("backup"), QStringLiteral("geo-blocked"),
    };
    if (words.contains(w.toString()))
        return true;
    // 480p, 720p, 1080i, 2160p; 50fps
    qsizetype digits = 0;
    while (digits < w.size() && w[digits].isDigit())
        ++digits;
    const QStringView rest = w.sliced(digits);
    // Three or four digits then p or i ("1080i"), or two or more digits then fps ("50fps"); "24p"
    // has only two digits and is kept.
    return digits >= 3 && digits <= 4 && (rest == u"p" || rest == u"i") ? true : digits >= 2 && rest == u"fps";
}

// "720p", "Not 24/7", "HD, 50fps": everything in the brackets is about quality.
bool isQualityGroup(QStringView inner)
{
    const QString text = inner.trimmed().toString();
    if (text == u"not 24/7" || text == u"24/7")
        return true;
    bool any = false;
    static const QRegularExpression separators(QStringLiteral("[\\s,/|+]+"));
    for (const QString &w : text.split(separators, Qt::SkipEmptyParts)) {
        if (!isQualityWord(w))
            return false;
        any = true;
    }
    // An empty or separator-only group leaves any false, so "()" is not taken for a tag.
    return any;
}

bool isSeparator(QChar c)
{
    return c.isSpace() || c == u'-' || c == u'|' || c == u':' || c == u'.' || c == u'_';
}

} // namespace

QString ChannelMatcher::normalise(const QString &name)
{
    // Accents: decompose, then drop the marks that are not letters of their own.
    const QString decomposed = name.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString s;
    s.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_Enclosing)
            s.append(c);
    }

    // Trailing tags, as many as there are, never the whole name.
    for (;;) {
        qsizetype end = s.size();
        // Separators go first so that in "Name - HD" the tag is the last word once "HD" is
        // removed, and the dash goes with the next pass.
        while (end > 0 && isSeparator(s[end - 1]))
            --end;
        s.truncate(end);
        if (s.isEmpty())
            break;
        const QChar last = s.back();
        if (last == u')' || last == u']') {
            const qsizetype open = s.lastIndexOf(last == u')' ? u'(' : u'[');
            // open > 0 keeps a name made only of one group, such as "(720p)", from emptying; a
            // group that is not all quality, such as "(east)", ends the stripping.
            if (open > 0 && isQualityGroup(QStringView(s).sliced(open + 1, s.size() - open - 2))) {
                s.truncate(open);
                continue;
            }
            break;
        }
        qsizetype wordStart = s.size();
        while (wordStart > 0 && !s[wordStart - 1].isSpace())
            --wordStart;
        // wordStart > 0 keeps a one-word name such as "HD" whole; "bbc one hd" loses "hd" and then
        // stops at "bbc one".
        if (wordStart > 0 && isQualityWord(QStringView(s).sliced(wordStart))) {
            s.truncate(wordStart);
            continue;
        }
        break;
    }

    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // Spaces and punctuation drop out here, so "BBC One HD" ends as "bbcone".
        if (c.isLetterOrNumber() || c.category() == QChar::Mark_SpacingCombining)
            out.append(c);
    }
    return out;
}

void ChannelMatcher::add(const QString &guideId, const QStringList &displayNames)
{
    if (guideId.isEmpty())
        return;
    m_ids.insert(guideId, guideId);
    const QString folded = guideId.toCaseFolded();
    // The first id to fold to a key keeps it, the same first-wins rule as the display names below.
    if (!m_foldedIds.contains(folded))
        m_foldedIds.insert(folded, guideId);
    for (const QString &n : displayNames) {
        const QString key = normalise(n);
        if (!key.isEmpty() && !m_names.contains(key))
            m_names.insert(key, guideId);
    }
}

QString ChannelMatcher::match(const QString &tvgId, const QString &tvgName, const QString &title) const
{
    if (!tvgId.isEmpty()) {
        if (const auto it = m_ids.constFind(tvgId); it != m_ids.cend())
            return *it;
        if (const auto it = m_foldedIds.constFind(tvgId.toCaseFolded()); it != m_foldedIds.cend())
            return *it;
    }
    const qsizetype semicolon = title.lastIndexOf(u';');
    // The title is cut at its last ';', so "Sport 1;News" is matched as "Sport 1".
    for (const QString &name : {tvgName, semicolon >= 0 ? title.left(semicolon) : title}) {
        if (name.isEmpty())
            continue;
        const QString key = normalise(name);
        if (key.isEmpty())
            continue;
        if (const auto it = m_names.constFind(key); it != m_names.cend())
            return *it;
    }
    return {};
}
