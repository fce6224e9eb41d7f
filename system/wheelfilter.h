#pragma once

#include <QObject>

// Application-wide event filter standing in for the replaced window
// procedure: hands every event to mouse::wheelWndProc.
class WheelFilter : public QObject
{
    Q_OBJECT

public:
    explicit WheelFilter(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
