#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The main window's keys, turned into what they ask for. Watches the whole
// application, but acts only while the given window is active and neither
// a text field, the country selector nor a menu has the keyboard, so
// typing there is never taken.
//
//   Up/Down  Page Up/Down  Home/End   move through the list
//   0-9, Enter                        a channel by its number
//   Backspace, Last                   the previous channel
//   F  M  + -                         full screen, mute, volume
//   Ctrl+F  /                         search
class ChannelKeys : public QObject
{
    Q_OBJECT
public:
    explicit ChannelKeys(QWidget *window);

    // The xkb code of a remote's "Last" key (evdev KEY_LAST 405, plus 8).
    static constexpr quint32 LastKeyCode = 413;

signals:
    // steps: -1/+1 a channel, -7/+7 a page; held: an auto-repeated press
    // (move only, start later).
    void stepRequested(int steps, bool held);
    void firstRequested();
    void lastRequested();
    // A held Up/Down was let go.
    void stepReleased();
    void digitTyped(int digit);
    void enterPressed();
    void backRequested();
    void fullScreenRequested();
    void muteRequested();
    void volumeRequested(int direction);
    void searchRequested();
    void guideRequested();
    void infoRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyboardIsOurs() const;

    QPointer<QWidget> m_window;
};
