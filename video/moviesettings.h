#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// "v.swf" beside the program. The surface plays streams itself, so the file
// carries no code, only a few player settings as "key=value" lines:
//
//   # comment            ; comment too
//   network-timeout=8
//   vo=x11
//
// Only the keys below are read, each value is checked against its own rule,
// and anything else (unknown keys, bad values, a real Flash movie) is
// ignored so the built-in default stays. A missing file means defaults.
class MovieSettings
{
public:
    using Option = QPair<QString, QString>;

    MovieSettings();

    static MovieSettings parse(const QByteArray &text);
    static MovieSettings load(const QString &path);

    // Applies key=value when the key is known and the value valid.
    bool set(const QString &key, const QString &value);
    QString value(const QString &key) const;

    // Settings as player options, in a fixed order.
    const QList<Option> &options() const { return m_options; }

    static bool isValid(const QString &key, const QString &value);

private:
    QList<Option> m_options;
};
