#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// scripts/catalogue_server.py on a free port of 127.0.0.1, for one test.
class CatalogueServer
{
public:
    explicit CatalogueServer(const QStringList &args = {});
    ~CatalogueServer();
    bool running() const { return m_port > 0; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QStringList requests() const;
    bool contacted(const QString &path) const;

private:
    QTemporaryDir m_logDir;
    QProcess m_proc;
    int m_port = 0;
};

} // namespace testsupport
