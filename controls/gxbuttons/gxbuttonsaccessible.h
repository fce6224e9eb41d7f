#pragma once

#include <QAccessibleWidget>
#include <QString>

class gxButtons_H;

// What assistive technology (a screen reader over AT-SPI) sees of a
// gxButtons_H: the button paints everything itself, so without this it is
// an unnamed "client" area with no actions.
//
// Name: the widget's accessibleName when set; else the caption as read
// aloud (access-key "&" dropped, "&&" a literal "&") when it has a letter
// or digit; else the tool tip. A picture button has no caption and a
// symbol caption ("+", "<") says nothing to a listener, so the tip names
// those. Description: the tool tip when it is not already the name.
// Role and checked state follow Mode; the press action (and toggle for a
// check box) does what a mouse click does.
class GxButtonsAccessible : public QAccessibleWidget
{
public:
    explicit GxButtonsAccessible(gxButtons_H *button);

    // Makes every gxButtons_H answer with this interface; repeated calls
    // do nothing.
    static void install();

    // Called by the button after its caption or tool tip changed: readers
    // hear of a new name or description. Nothing while no reader listens.
    static void textsChanged(gxButtons_H *button);
    // Called by the button after Value changed.
    static void checkedChanged(gxButtons_H *button);

    // A caption as read aloud.
    static QString spokenCaption(const QString &caption);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    gxButtons_H *button() const;
    QString name() const;
    QString description() const;

    // What readers last read or were told, to announce only real changes.
    mutable QString m_toldName;
    mutable QString m_toldDescription;
};
