#pragma once

#include <QObject>

class QSocketNotifier;
struct _XDisplay;

// Observes every key press and release of the X desktop, whichever client
// has the focus, through XInput2 raw key events on the root window of a
// connection of its own. It only listens: no key is grabbed or blocked.
class XiKeyWatcher : public QObject
{
    Q_OBJECT

public:
    explicit XiKeyWatcher(QObject *parent = nullptr);
    ~XiKeyWatcher() override;

    // False where there is no X server with XInput 2.2 (no DISPLAY,
    // Wayland without XWayland, the offscreen platform).
    bool start();
    void stop();
    bool isActive() const { return m_display != nullptr; }

signals:
    // keysym of the key's unshifted level, as raw events carry no modifiers
    void keyEvent(quint32 keysym, quint32 keycode, bool pressed);

private slots:
    void notifier_activated();

private:
    void drain();

    _XDisplay *m_display = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    int m_xiOpcode = 0;
};
