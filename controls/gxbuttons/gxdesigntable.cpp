/*
 * Reads a window's saved button designs from JSON text or a file into a hash of property bags
 * keyed by control name, and lists those names sorted. It creates buttons from a bag in a fixed
 * order: construct the button in its container, give it its geometry only when that rectangle is
 * valid, then let it restore itself with ReadProperties.
 */
#include "controls/gxbuttons/gxdesigntable.h"

#include "controls/gxbuttons/gxbuttons.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

GxDesignTable GxDesignTable::fromJson(const QByteArray &json, QString *error)
{
    GxDesignTable table;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("not a JSON object");
        return table;
    }
    const QJsonObject controls = doc.object();
    // Members whose value is not a JSON object are skipped without error; names are hash keys
    // here, so contains and bag match them with exact case.
    for (auto it = controls.begin(); it != controls.end(); ++it)
        if (it.value().isObject())
            table.m_bags.insert(it.key(), GxPropertyBag::fromJsonObject(it.value().toObject()));
    if (error)
        error->clear();
    return table;
}

GxDesignTable GxDesignTable::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    return fromJson(f.readAll(), error);
}

QStringList GxDesignTable::names() const
{
    QStringList out = m_bags.keys();
    std::sort(out.begin(), out.end());
    return out;
}

gxButtons_H *gxCreateButton(QWidget *container, const GxPropertyBag &design, const QRect &geometry)
{
    auto *b = new gxButtons_H(container);
    if (geometry.isValid())
        b->setGeometry(geometry);
    b->ReadProperties(design);
    return b;
}

gxButtons_H *gxCreateButton(QWidget *container, const GxDesignTable &table, const QString &name,
                            const QRect &geometry)
{
    auto *b = new gxButtons_H(container);
    b->setObjectName(name);
    if (geometry.isValid())
        b->setGeometry(geometry);
    // An unknown name yields an empty bag from QHash::value.
    b->ReadProperties(table.bag(name));
    return b;
}
