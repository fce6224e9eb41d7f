#pragma once

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWidget>
#include <vector>

struct Wheel {
    int keys, rotation, x, y;
};

// A main window in small: a plain child, a native child (as the video
// surface is) and a scroll bar.
class WheelWindow : public QWidget
{
    Q_OBJECT
public:
    WheelWindow()
    {
        auto *layout = new QHBoxLayout(this);
        plain = new QWidget(this);
        native = new QWidget(this);
        native->setAttribute(Qt::WA_DontCreateNativeAncestors);
        native->setAttribute(Qt::WA_NativeWindow);
        bar = new QScrollBar(Qt::Vertical, this);
        bar->setRange(0, 100);
        bar->setValue(50);
        layout->addWidget(plain);
        layout->addWidget(native);
        layout->addWidget(bar);
        setGeometry(100, 100, 400, 300);
    }
    void wheelTurned(int keys, int rotation, int x, int y)
    {
        calls.push_back({keys, rotation, x, y});
    }
    QWidget *plain;
    QWidget *native;
    QScrollBar *bar;
    std::vector<Wheel> calls;
};
