#include "catalogue/favourites.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Far more than anyone marks; a damaged file cannot make the program read
// without end.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

} // namespace

Favourites::Favourites(const QString &path)
    : m_path(path)
    , m_marks(std::make_shared<const QHash<QByteArray, bool>>())
{
}

bool Favourites::load(QString *error)
{
    auto marks = std::make_shared<QHash<QByteArray, bool>>();
    m_keepAsIs.clear();
    QFile f(m_path);
    if (f.exists()) {
        QByteArray text;
        if (f.size() > MaxFileBytes)
            m_keepAsIs = QStringLiteral("the file is larger than %1 MB").arg(MaxFileBytes / (1024 * 1024));
        else if (!f.open(QIODevice::ReadOnly))
            m_keepAsIs = f.errorString();
        else if (text = f.readAll(); f.error() != QFileDevice::NoError)
            m_keepAsIs = f.errorString();
        for (const QByteArray &line : text.split('\n')) {
            if (line.size() < 3 || line[1] != ' ' || (line[0] != '+' && line[0] != '-'))
                continue;
            marks->insert(line.mid(2), line[0] == '+');
        }
    }
    m_marks = std::move(marks);
    if (!m_keepAsIs.isEmpty() && error)
        *error = m_keepAsIs;
    return m_keepAsIs.isEmpty();
}

bool Favourites::set(const QByteArray &address, bool favourite, QString *error)
{
    // Addresses hold no line breaks (the catalogue and playlist readers end
    // an address at one); one that did could not be kept apart.
    if (address.isEmpty() || address.contains('\n') || address.contains('\r')) {
        if (error)
            *error = QStringLiteral("not a channel address");
        return false;
    }
    // Marks that could not be read would be lost by writing the file anew.
    if (!m_keepAsIs.isEmpty()) {
        if (error)
            *error = QStringLiteral("the favourites file could not be read (%1); it is left as it is").arg(m_keepAsIs);
        return false;
    }
    auto marks = std::make_shared<QHash<QByteArray, bool>>(*m_marks);
    marks->insert(address, favourite);
    QByteArray text;
    for (auto it = marks->cbegin(); it != marks->cend(); ++it)
        text += (it.value() ? "+ " : "- ") + it.key() + '\n';
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!writeFileAtomically(m_path, text, error))
        return false;
    m_marks = std::move(marks);
    return true;
}
