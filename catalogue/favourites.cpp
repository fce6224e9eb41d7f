#include "favourites.h"

#include "atomicfile.h"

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

void Favourites::load()
{
    auto marks = std::make_shared<QHash<QByteArray, bool>>();
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly) && f.size() <= MaxFileBytes) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.size() < 3 || line[1] != ' ' || (line[0] != '+' && line[0] != '-'))
                continue;
            marks->insert(line.mid(2), line[0] == '+');
        }
    }
    m_marks = std::move(marks);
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
