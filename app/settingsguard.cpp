/*
 * Checks the program's two settings files before any QSettings is made. When
 * settingsfile::problemWith finds fault with either, QSettings' user path is moved to a temporary
 * folder in which only the files that passed are linked; a failed file is then missing there and
 * reads as defaults, while the original is left untouched.
 */
#include "app/settingsguard.h"

#include "platform/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

QString SettingsGuard::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vistrel");
}

QStringList SettingsGuard::protect(const QString &folder)
{
    const struct
    {
        QString name;
        qint64 maxBytes;
    } files[] = {
        {QStringLiteral("vistrel.conf"), MaxSettingsBytes},
        {QStringLiteral("state.conf"), MaxStateBytes},
    };
    QStringList lines;
    QStringList good;
    for (const auto &f : files) {
        const QString path = QDir(folder).filePath(f.name);
        const QString problem = settingsfile::problemWith(path, f.maxBytes);
        if (problem.isEmpty())
            good << f.name;
        else
            lines << QCoreApplication::translate("SettingsGuard", "%1 was not read (%2): it is left as it is, and "
                                                                  "this run uses defaults").arg(path, problem);
    }
    // When both files pass, nothing is redirected and an empty list is returned.
    if (lines.isEmpty())
        return lines;
    // QSettings("vistrel", ...) reads <user path>/vistrel/<name>.conf: the
    // user path moves to a stand-in folder that links to the good files.
    m_stand = std::make_unique<QTemporaryDir>();
    const QString stand = m_stand->path() + QStringLiteral("/vistrel");
    QDir().mkpath(stand);
    for (const QString &name : std::as_const(good)) {
        const QString path = QDir(folder).filePath(name);
        QFile::link(path, QDir(stand).filePath(name));
    }
    // Both formats are redirected, so a QSettings of either format finds the temporary folder.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_stand->path());
    return lines;
}
