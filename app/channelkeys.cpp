/*
 * Turns key events anywhere in the application into the main window's commands. An
 * application-wide event filter sees each key event once: at the focus widget, or at the window
 * when nothing has focus. It acts only while that window is active, no popup is open and no
 * text-entry widget has focus. ShortcutOverride claims keys that map to a command, KeyPress then
 * signals channel steps, triggers the command's action or handles digits and the remote's Last
 * key, and KeyRelease marks the end of a held single step. CommandTable supplies the
 * key-to-command lookup and the actions.
 */
#include "app/channelkeys.h"

#include "app/commands.h"
#include "app/commandtable.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

ChannelKeys::ChannelKeys(QWidget *window, const CommandTable *commands)
    : QObject(window)
    , m_window(window)
    , m_commands(commands)
{
    // Installed on qApp rather than the window, so key events sent to any widget pass through
    // here; eventFilter and keyboardIsOurs then narrow them down to this window.
    qApp->installEventFilter(this);
}

bool ChannelKeys::keyboardIsOurs() const
{
    if (!m_window || QApplication::activeWindow() != m_window || QApplication::activePopupWidget())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return true;
    // Widgets that take typing keep their keys, so digits and arrows typed into a line edit, combo
    // box, text edit, spin box or key-sequence edit reach those widgets instead.
    return !qobject_cast<const QLineEdit *>(focus) && !qobject_cast<const QComboBox *>(focus) &&
           !qobject_cast<const QTextEdit *>(focus) && !qobject_cast<const QPlainTextEdit *>(focus) &&
           !qobject_cast<const QAbstractSpinBox *>(focus) && !qobject_cast<const QKeySequenceEdit *>(focus);
}

QString ChannelKeys::commandOf(const QKeyEvent &key) const
{
    const QKeySequence pressed = CommandTable::keyFor(key);
    if (pressed.isEmpty())
        return {};
    QString command = m_commands->commandFor(pressed);
    // Example: Shift+Down with nothing bound to it looks up plain Down, so it still steps. This
    // happens only when Shift is the sole modifier, with the keypad flag ignored.
    if (command.isEmpty() && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier)
        command = m_commands->commandFor(QKeySequence(pressed[0].key()));
    return command;
}

int ChannelKeys::stepsOf(const QString &command)
{
    if (command == QLatin1String(commands::PreviousChannel))
        return -1;
    if (command == QLatin1String(commands::NextChannel))
        return 1;
    // A page is seven rows; ChannelTuner::stepTarget clamps a page jump at the list's ends instead
    // of wrapping it.
    if (command == QLatin1String(commands::PageUp))
        return -7;
    if (command == QLatin1String(commands::PageDown))
        return 7;
    return 0;
}

bool ChannelKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // A key event travels up from the focus widget; it is taken once, where
    // it first arrives.
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched) != QApplication::focusWidget()) {
        // With no focus widget anywhere, the event is taken at the window itself. Otherwise it is
        // taken only at the focus widget, so the parents it propagates through do not act on it
        // again.
        if (QApplication::focusWidget() || watched != m_window)
            return false;
    }
    if (!keyboardIsOurs())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString command = commandOf(*key);
    const int steps = stepsOf(command);

    if (type == QEvent::KeyRelease) {
        // Only single channel steps report a release, and only a real one, not the releases that
        // auto-repeat produces between repeated presses.
        if ((steps == 1 || steps == -1) && !key->isAutoRepeat())
            emit stepReleased();
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Claimed before any shortcut of a button or menu could take it.
        if (!command.isEmpty())
            event->accept();
        // Returning false lets the event go on; accepting the override makes Qt deliver it as a
        // KeyPress instead of firing a matching shortcut.
        return false;
    }
    const bool held = key->isAutoRepeat();
    if (steps != 0) {
        emit stepRequested(steps, held);
        return true;
    }
    if (QAction *action = m_commands->action(command)) {
        // An auto-repeated press triggers only actions marked autoRepeat (the volume keys among
        // the defaults). True is returned either way, so a held command key is not passed on.
        if ((!held || action->autoRepeat()) && action->isEnabled())
            action->trigger();
        return true;
    }
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Digits and the Last key are handled only without Ctrl, Alt or Meta; such combinations pass
    // on untouched.
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    const int k = key->key();
    // A remote's "Last" key has no key symbol in the keyboard maps; only
    // its key code says what it is (Linux KEY_LAST, as an xkb code).
    if ((k == 0 || k == Qt::Key_unknown) && key->nativeScanCode() == LastKeyCode) {
        if (!held)
            if (QAction *back = m_commands->action(QLatin1String(commands::Back)))
                back->trigger();
        return true;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        // Qt::Key_0 to Qt::Key_9 are consecutive codes, so the difference is the digit itself, 0
        // to 9.
        emit digitTyped(k - Qt::Key_0);
        return true;
    }
    return false;
}
