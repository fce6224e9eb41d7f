/*
 * Shared test helpers: event-loop waiting, capturing shown messages, a scoped working folder, the
 * default sink's volume through pactl, per-process user folders, and what Qt displays for a piece
 * of text. MessageCatcher and WorkDir are scoped: their constructors install a handler or change
 * the directory, and their destructors undo it.
 */
#include "testsupport.h"

#include <QTextDocument>
#include <QUrl>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

namespace testsupport {

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // After the timeout, pred is checked once more, so a condition that became true during the
        // last wait still counts.
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

MessageCatcher::MessageCatcher()
{
    // The handler captures this, so the destructor must clear it before the catcher goes away.
    MessageBox::setHandler([this](const MessageBox::Message &m) { messages.append(m); });
}

MessageCatcher::~MessageCatcher()
{
    MessageBox::setHandler({});
}

QStringList MessageCatcher::texts() const
{
    QStringList out;
    for (const auto &m : messages)
        out << m.text;
    return out;
}

WorkDir::WorkDir()
    : m_old(QDir::currentPath())
{
    // Relative paths now resolve into the temporary folder until the destructor restores m_old.
    QDir::setCurrent(m_dir.path());
}

WorkDir::~WorkDir()
{
    QDir::setCurrent(m_old);
}

void WorkDir::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    // Open or write failures are silently ignored; read likewise returns an empty array.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray WorkDir::read(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pactlPercent()
{
    QProcess p;
    p.start(QStringLiteral("pactl"), {QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
    p.waitForFinished(3000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Takes only the first percentage, the first channel's. For example, "front-left: 32768 /  50%
    // / ..." walks back from '%' over "50" and returns 50. Without '%', for instance when pactl is
    // missing or times out, the result is -1.
    const int pct = out.indexOf(QLatin1Char('%'));
    if (pct < 0)
        return -1;
    int start = pct;
    while (start > 0 && out[start - 1].isDigit())
        --start;
    return out.mid(start, pct - start).toInt();
}

void pactlSetPercent(int percent)
{
    QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                                                QStringLiteral("%1%").arg(percent)});
}

QString sourceDir() { return QStringLiteral(VISTREL_SOURCE_DIR_FALLBACK); }
QString binaryDir() { return QStringLiteral(VISTREL_BINARY_DIR_FALLBACK); }

bool isolateUserFolders()
{
    // Static, so the folder and the XDG variables pointing into it stay valid for the whole
    // process.
    static QTemporaryDir home;
    for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(v, (home.path() + QLatin1Char('/') + QLatin1String(v)).toUtf8());
    return home.isValid();
}

} // namespace testsupport

namespace testsupport {
namespace {

class RecordingDocument : public QTextDocument
{
public:
    QStringList asked;

protected:
    // Records each resource URL the document requests before the default loading.
    QVariant loadResource(int type, const QUrl &name) override
    {
        asked << name.toString();
        return QTextDocument::loadResource(type, name);
    }
};

} // namespace

QString shownByQt(const QString &text, Qt::TextFormat format, QStringList *asked)
{
    RecordingDocument doc;
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        doc.setHtml(text);
    else
        doc.setPlainText(text);
    // Forces layout, during which the document requests the resources it would show.
    doc.size(); // laid out, as shown
    if (asked)
        *asked = doc.asked;
    return doc.toPlainText();
}

} // namespace testsupport
