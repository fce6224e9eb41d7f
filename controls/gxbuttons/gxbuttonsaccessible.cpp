/*
 * Gives screen readers a spoken name, description, role, state and actions for gxButtons_H, which
 * otherwise exposes none of them. install registers a factory that creates a GxButtonsAccessible
 * for each such button. The button calls textsChanged and checkedChanged when its caption, tool
 * tip or Value changes. The interface keeps the name and description readers last read, so it only
 * announces a change when the text actually differs.
 */
#include "controls/gxbuttons/gxbuttonsaccessible.h"

#include "controls/gxbuttons/gxbuttons.h"

#include <QKeySequence>
#include <QTextDocumentFragment>

namespace {

// Returning null for any other key leaves those objects to the other factories and Qt's defaults.
QAccessibleInterface *gxButtonsFactory(const QString &key, QObject *object)
{
    // Keys come down the class chain, so subclasses land here too.
    if (key != QLatin1String("gxButtons_H"))
        return nullptr;
    auto *button = qobject_cast<gxButtons_H *>(object);
    return button ? new GxButtonsAccessible(button) : nullptr;
}

// Tool tips of outside text are escaped rich text; a reader gets the
// characters the tip shows, not its markup.
QString plainToolTip(const QString &tip)
{
    // QTextDocumentFragment::toPlainText turns an embedded image into the object replacement
    // character, so the next line strips it to leave only readable characters.
    QString text = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
    text.remove(QChar::ObjectReplacementCharacter);
    return text.trimmed();
}

// Checks whether the text has anything worth speaking. "+" or "<" has no letter or digit and
// returns false; "OK" returns true.
bool saysSomething(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

bool toggles(const gxButtons_H *b)
{
    return b->Mode() == gxButtons_H::CheckBox || b->Mode() == gxButtons_H::OptionButton;
}

} // namespace

GxButtonsAccessible::GxButtonsAccessible(gxButtons_H *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
    // Records the starting texts so that the first textsChanged compares against what the button
    // began with.
    m_toldName = name();
    m_toldDescription = description();
}

void GxButtonsAccessible::install()
{
    // A function-local static runs its initializer once, so the factory is registered a single
    // time however often install is called.
    static const bool installed = [] {
        QAccessible::installFactory(gxButtonsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void GxButtonsAccessible::textsChanged(gxButtons_H *button)
{
    // Skipping this work while no reader is active also avoids creating an interface just to
    // compare texts.
    if (!QAccessible::isActive())
        return;
    // The cast is null when some other factory supplied the interface, and then there are no
    // stored texts to compare.
    auto *iface = dynamic_cast<GxButtonsAccessible *>(QAccessible::queryAccessibleInterface(button));
    if (!iface)
        return;
    const QString name = iface->name();
    if (name != iface->m_toldName) {
        iface->m_toldName = name;
        QAccessibleEvent event(button, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    const QString description = iface->description();
    if (description != iface->m_toldDescription) {
        iface->m_toldDescription = description;
        QAccessibleEvent event(button, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void GxButtonsAccessible::checkedChanged(gxButtons_H *button)
{
    if (!QAccessible::isActive())
        return;
    // Only the checked flag is set, which tells readers which part of the state changed; they then
    // ask state() for the new value.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

QString GxButtonsAccessible::spokenCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    // Example: "Save && E&xit" becomes "Save & Exit". The doubled ampersand gives one literal "&",
    // the "&" before "x" is dropped, and a trailing lone "&" is dropped too.
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

gxButtons_H *GxButtonsAccessible::button() const
{
    return static_cast<gxButtons_H *>(widget());
}

QString GxButtonsAccessible::name() const
{
    const gxButtons_H *b = button();
    if (!b->accessibleName().isEmpty())
        return b->accessibleName();
    const QString caption = spokenCaption(b->Caption()).trimmed();
    if (saysSomething(caption))
        return caption;
    // Example: a caption "+" falls through to here. If the tool tip is empty, the name is "+"
    // anyway rather than empty.
    const QString tip = plainToolTip(b->toolTip());
    return tip.isEmpty() ? caption : tip;
}

QString GxButtonsAccessible::description() const
{
    const gxButtons_H *b = button();
    if (!b->accessibleDescription().isEmpty())
        return b->accessibleDescription();
    const QString tip = plainToolTip(b->toolTip());
    // When the tool tip is already serving as the name, it is not repeated as the description.
    return tip == name() ? QString() : tip;
}

QString GxButtonsAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        // Remembering what was read here means textsChanged later announces only differences from
        // this.
        return m_toldName = name();
    case QAccessible::Description:
        return m_toldDescription = description();
    case QAccessible::Accelerator: {
        const QStringList keys = keyBindingsForAction(pressAction());
        // Only the first binding is reported, which is the access-key chord when AccessKeys is
        // set.
        return keys.isEmpty() ? QString() : keys.first();
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::Role GxButtonsAccessible::role() const
{
    switch (button()->Mode()) {
    case gxButtons_H::CheckBox:
        return QAccessible::CheckBox;
    case gxButtons_H::OptionButton:
        return QAccessible::RadioButton;
    default:
        return QAccessible::Button;
    }
}

QAccessible::State GxButtonsAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const gxButtons_H *b = button();
    if (toggles(b)) {
        s.checkable = true;
        // Value reflects checked only in the toggling modes; a plain button is never reported as
        // checkable.
        s.checked = b->Value();
    }
    // Tests the Pressed bit alone, not the Pressed and Hot pair that GxButtonState::pushed
    // requires.
    s.pressed = (b->stateFlags() & gx::Pressed) != 0;
    s.defaultButton = b->property("Default").toBool();
    return s;
}

QStringList GxButtonsAccessible::actionNames() const
{
    QStringList names;
    // Press first: readers offer the first action as "activate".
    if (button()->isEnabled()) {
        names << pressAction();
        if (button()->Mode() == gxButtons_H::CheckBox)
            names << toggleAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void GxButtonsAccessible::doAction(const QString &actionName)
{
    // Toggle on a check box does the same as press: a click, which flips Value.
    if (actionName == pressAction() || (actionName == toggleAction() && button()->Mode() == gxButtons_H::CheckBox))
        button()->performClick();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList GxButtonsAccessible::keyBindingsForAction(const QString &actionName) const
{
    if (actionName != pressAction() && actionName != toggleAction())
        return QAccessibleWidget::keyBindingsForAction(actionName);
    // The keys the button grabs (see updateShortcuts).
    const gxButtons_H *b = button();
    QStringList keys;
    if (!b->AccessKeys().isEmpty()) {
        // Example: AccessKeys "x" becomes "&x", which gives the Alt+X mnemonic.
        const QKeySequence alt = QKeySequence::mnemonic(QLatin1Char('&') + b->AccessKeys());
        if (!alt.isEmpty())
            keys << alt.toString(QKeySequence::NativeText);
    }
    // Return and Escape are listed only for non-toggling buttons, following their Default and
    // Cancel properties.
    if (!toggles(b)) {
        if (b->property("Default").toBool())
            keys << QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText);
        if (b->property("Cancel").toBool())
            keys << QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText);
    }
    return keys;
}
