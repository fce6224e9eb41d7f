#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// The splash card shown while the main window loads: the product name and
// the main window's version text.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    // The card shows versionLabel's text as it is when the card loads (its
    // first show); without a label the design text "#.#" stays.
    explicit SplashWindow(QLabel *versionLabel);

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();

    QPointer<QLabel> m_versionLabel;
    bool m_loaded = false;
};
