#include "app/channelkeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

ChannelKeys::ChannelKeys(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool ChannelKeys::keyboardIsOurs() const
{
    if (!m_window || QApplication::activeWindow() != m_window || QApplication::activePopupWidget())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return true;
    return !qobject_cast<const QLineEdit *>(focus) && !qobject_cast<const QComboBox *>(focus) &&
           !qobject_cast<const QTextEdit *>(focus) && !qobject_cast<const QPlainTextEdit *>(focus) &&
           !qobject_cast<const QAbstractSpinBox *>(focus);
}

bool ChannelKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // A key event travels up from the focus widget; it is taken once, where
    // it first arrives.
    if (!watched->isWidgetType() || static_cast<QWidget *>(watched) != QApplication::focusWidget()) {
        if (QApplication::focusWidget() || watched != m_window)
            return false;
    }
    if (!keyboardIsOurs())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int k = key->key();

    if (type == QEvent::KeyRelease) {
        if ((k == Qt::Key_Up || k == Qt::Key_Down) && !key->isAutoRepeat())
            emit stepReleased();
        return false;
    }
    const bool ctrlF = k == Qt::Key_F && mods == Qt::ControlModifier;
    const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    if (type == QEvent::ShortcutOverride) {
        // Claimed before any shortcut of a button or menu could take it.
        if (ctrlF || (plain && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                                k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Backspace)))
            event->accept();
        return false;
    }
    if (ctrlF) {
        emit searchRequested();
        return true;
    }
    if (!plain)
        return false;
    const bool held = key->isAutoRepeat();
    switch (k) {
    case Qt::Key_Up: emit stepRequested(-1, held); return true;
    case Qt::Key_Down: emit stepRequested(1, held); return true;
    case Qt::Key_PageUp: emit stepRequested(-7, held); return true;
    case Qt::Key_PageDown: emit stepRequested(7, held); return true;
    case Qt::Key_Home: emit firstRequested(); return true;
    case Qt::Key_End: emit lastRequested(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit enterPressed(); return true;
    case Qt::Key_Backspace:
    case Qt::Key_Back:
    case Qt::Key_LastNumberRedial:
        if (!held)
            emit backRequested();
        return true;
    case Qt::Key_F: if (!held) emit fullScreenRequested(); return true;
    case Qt::Key_M: if (!held) emit muteRequested(); return true;
    case Qt::Key_G: if (!held) emit guideRequested(); return true;
    case Qt::Key_I: if (!held) emit infoRequested(); return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal: emit volumeRequested(1); return true;
    case Qt::Key_Minus: emit volumeRequested(-1); return true;
    case Qt::Key_Slash: emit searchRequested(); return true;
    default: break;
    }
    // A remote's "Last" key has no key symbol in the keyboard maps; only
    // its key code says what it is (Linux KEY_LAST, as an xkb code).
    if ((k == 0 || k == Qt::Key_unknown) && key->nativeScanCode() == LastKeyCode) {
        if (!held)
            emit backRequested();
        return true;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        emit digitTyped(k - Qt::Key_0);
        return true;
    }
    return false;
}
