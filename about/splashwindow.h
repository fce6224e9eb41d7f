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

    // The version the card shows.
    QString versionText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadCard();

    QLabel *m_picture = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_versionText = nullptr;
    QLabel *m_tagline = nullptr;

    QPointer<QLabel> m_versionLabel;
    bool m_loaded = false;
};
