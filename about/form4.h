#pragma once

#include <QWidget>

class QLabel;

// The splash card shown while the main window loads: the product name and
// the main window's version text.
class Form4 : public QWidget
{
    Q_OBJECT

public:
    // mainWindow supplies the version through its label named "ver".
    explicit Form4(QWidget *mainWindow);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();

    QWidget *m_mainWindow;
    bool m_loaded = false;
};
