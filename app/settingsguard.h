#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Keeps the program's own settings files (vistrel.conf, state.conf) from
// being read when they are not fit to be: such a file is left untouched
// and the run goes on with defaults in its place, said once. Must run
// before the first QSettings is made.
class SettingsGuard
{
public:
    static constexpr qint64 MaxSettingsBytes = 8 * 1024 * 1024;
    static constexpr qint64 MaxStateBytes = 1024 * 1024;

    // Checks the files in folder (~/.config/vistrel by default); returns a
    // line for each one left out.
    QStringList protect(const QString &folder = defaultFolder());
    static QString defaultFolder();

private:
    // Where the settings of this run live when one was left out: the good
    // files linked in, so they are read and written as ever.
    std::unique_ptr<QTemporaryDir> m_stand;
};
