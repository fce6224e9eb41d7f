#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// Named values a button saves itself into and restores itself from.
//
// Names compare without regard to case. WriteProperty leaves a value out
// when it equals the default passed with it (an invalid default means "no
// default": the value is always written); ReadProperty returns the default
// for a name that is not there. Entries keep the order they were written in
// (a bag read from text holds them in name order: reads go by name).
//
// Values are strings, booleans, whole numbers (colours are unsigned 32-bit
// numbers), fonts (QFont) and pictures (GxPicture).
//
// Text form: one JSON object, one member per entry in written order.
//   strings, booleans, numbers  as JSON strings, booleans and numbers
//   font     {"family": "Arial", "size": 9.75, "weight": 400,
//             "italic": false, "underline": false, "strikeout": false}
//            ("size" in points; "pixels" instead when the font has a pixel size)
//   picture  {"type": "bitmap" | "icon", "png": "<base64 of a PNG file>"}
//            or, in hand-written design tables only,
//            {"type": "bitmap" | "icon", "file": ":/compiled/in/resource.bmp"}
//            (only compiled-in resource paths are followed; the program never
//            opens a file that a bag names). An empty picture is not written.
class GxPropertyBag
{
public:
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue = {}) const;
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue = {});

    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    QStringList names() const;
    int size() const { return int(m_entries.size()); }
    void clear() { m_entries.clear(); }

    // Values equal by name (without case) and value, in any order.
    bool operator==(const GxPropertyBag &o) const;
    bool operator!=(const GxPropertyBag &o) const { return !(*this == o); }

    QByteArray toJson() const;
    // A member that is not a value of the forms above is skipped; a picture
    // that cannot be decoded or found becomes no entry.
    static GxPropertyBag fromJsonObject(const QJsonObject &object);
    static GxPropertyBag fromJson(const QByteArray &json, QString *error = nullptr);

    bool save(const QString &path, QString *error = nullptr) const;
    static GxPropertyBag load(const QString &path, QString *error = nullptr, bool *ok = nullptr);

    // Compares as the bag does: numbers by value whatever their type.
    static bool sameValue(const QVariant &a, const QVariant &b);

private:
    int indexOf(const QString &name) const;

    QList<QPair<QString, QVariant>> m_entries;
};
