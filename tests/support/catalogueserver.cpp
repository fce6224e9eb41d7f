/*
 * Runs the Python catalogue script as a child process for one test, learns its port from the first
 * line it prints, and reads back the request log it writes into a temporary folder.
 */
#include "catalogueserver.h"

#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>

namespace testsupport {

CatalogueServer::CatalogueServer(const QStringList &args)
{
    m_proc.setProgram("python3");
    m_proc.setArguments(QStringList{sourceDir() + "/scripts/catalogue_server.py", "--port", "0", "--log",
                                    m_logDir.filePath("requests.log")}
                        + args);
    m_proc.setProcessChannelMode(QProcess::SeparateChannels);
    m_proc.start();
    if (m_proc.waitForStarted(5000)) {
        QElapsedTimer t;
        t.start();
        // Waits up to five seconds for a whole line; if that line is not "PORT=N", m_port stays 0
        // and running() reports false.
        while (!m_proc.canReadLine() && t.elapsed() < 5000)
            m_proc.waitForReadyRead(100);
        const QByteArray line = m_proc.readLine().trimmed();
        if (line.startsWith("PORT="))
            m_port = line.mid(5).toInt();
    }
}

CatalogueServer::~CatalogueServer()
{
    m_proc.kill();
    m_proc.waitForFinished(3000);
}

QStringList CatalogueServer::requests() const
{
    QFile f(m_logDir.filePath("requests.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool CatalogueServer::contacted(const QString &path) const
{
    // A prefix match, so a path also matches logged requests that carry a query after it.
    for (const QString &r : requests())
        if (r.startsWith(path))
            return true;
    return false;
}

} // namespace testsupport
