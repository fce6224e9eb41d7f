#pragma once

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A settings file of the test's own, written as a viewer might edit it, so
// the user's settings are never touched.
struct SettingsFile
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("vistrel.conf"));
    explicit SettingsFile(const QByteArray &text = {})
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }
    std::unique_ptr<QSettings> open() const { return std::make_unique<QSettings>(path, QSettings::IniFormat); }
    // Every key, as "group/key".
    QStringList keys() const { return open()->allKeys(); }
    // The keys of one group.
    QStringList entries(const QString &group) const
    {
        auto s = open();
        s->beginGroup(group);
        return s->childKeys();
    }
};
