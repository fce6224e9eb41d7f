#pragma once

#include <QObject>
#include <QPointer>

class CommandTable;
class QWidget;

// The main window's keys, turned into commands of the table. Watches the
// whole application, but acts only while the given window is active and
// neither a text field, the country selector nor a menu has the keyboard,
// so typing there is never taken.
//
// What a key does is the table's (the viewer may change it); only the
// digits, which type a channel number, and a remote's "Last" key, which
// has no key symbol, are fixed here. Channel steps are signalled rather
// than triggered because a held key only moves the mark.
class ChannelKeys : public QObject
{
    Q_OBJECT
public:
    ChannelKeys(QWidget *window, const CommandTable *commands);

    // The xkb code of a remote's "Last" key (evdev KEY_LAST 405, plus 8).
    static constexpr quint32 LastKeyCode = 413;

signals:
    // steps: -1/+1 a channel, -7/+7 a page; held: an auto-repeated press
    // (move only, start later).
    void stepRequested(int steps, bool held);
    // A held channel step was let go.
    void stepReleased();
    void digitTyped(int digit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyboardIsOurs() const;
    // The command a key press asks for: as pressed, else without a Shift
    // that only changed a letter's case.
    QString commandOf(const class QKeyEvent &key) const;
    static int stepsOf(const QString &command);

    QPointer<QWidget> m_window;
    const CommandTable *m_commands;
};
