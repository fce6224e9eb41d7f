#pragma once

#include "controls/gxbuttons/gxpropertybag.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;
class gxButtons_H;

// The saved design values of one window's buttons: control name -> the
// property bag the button restores itself from. Text form: one JSON object
// whose members are the control names, each holding a bag in the form
// GxPropertyBag documents:
//   { "gxButtons_H8": { "Caption": "<", "BackStyle": 2, ... }, ... }
class GxDesignTable
{
public:
    static GxDesignTable fromJson(const QByteArray &json, QString *error = nullptr);
    // A file or a compiled-in resource (":/...").
    static GxDesignTable load(const QString &path, QString *error = nullptr);

    bool contains(const QString &name) const { return m_bags.contains(name); }
    GxPropertyBag bag(const QString &name) const { return m_bags.value(name); }
    QStringList names() const;

private:
    QHash<QString, GxPropertyBag> m_bags;
};

// Creates a button in its container the way a window is created from its
// saved layout: geometry first (when given), then the design values through
// the button's own load. Host-side values (tool tip, tag, index) stay with
// the caller.
gxButtons_H *gxCreateButton(QWidget *container, const GxPropertyBag &design, const QRect &geometry = {});
// The same for the control of that name in a window's table; the button
// gets the name as its objectName.
gxButtons_H *gxCreateButton(QWidget *container, const GxDesignTable &table, const QString &name,
                            const QRect &geometry = {});
