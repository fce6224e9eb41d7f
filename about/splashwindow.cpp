/*
 * Builds a fixed-size, frameless splash card from four labels positioned in twips and converted to
 * pixels: a picture, the name, a version text and a tagline. The card is centred on the primary
 * screen. The version is copied from the main window's label once, on the card's first show.
 * versionText() reads back what the card displays.
 */
#include "about/splashwindow.h"

#include "platform/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
// The parent owns the new label, so the card deletes it. All four numbers are in twips and are
// converted to pixels together.
QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(twips::toPx(left), twips::toPx(top), twips::toPx(width), twips::toPx(height));
    return l;
}
} // namespace

SplashWindow::SplashWindow(QLabel *versionLabel)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool)
    , m_versionLabel(versionLabel)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setWindowTitle(QStringLiteral("Vistrel"));
    // Showing the card leaves keyboard focus where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(twips::toPx(7200), twips::toPx(5115));

    m_picture = label(this, {}, 1440, 240, 4200, 4080);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/assets/splash.jpg")));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // "Nina" is rarely installed; fontconfig falls back to the default sans.
    QFont nina(QStringLiteral("Nina"));
    nina.setPointSizeF(14.25);
    m_nameLabel = label(this, QStringLiteral("Vistrel"), 120, 4740, 1215, 315);
    m_nameLabel->setFont(nina);
    m_versionText = label(this, QStringLiteral("#.#"), 1140, 4740, 555, 315);
    m_versionText->setFont(nina);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    m_tagline = label(this, tr("Internet television on your desktop."), 2460, 4860, 4635, 255);
    m_tagline->setFont(arial);

    // Without a primary screen, the card stays wherever Qt places it.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
}

// The version is read on the first show, not in the constructor, so text set on the source label
// after construction still appears; later shows keep that first copy.
void SplashWindow::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        loadCard();
    }
    QWidget::showEvent(event);
}

void SplashWindow::loadCard()
{
    // m_versionLabel is a QPointer, so a label deleted before the first show reads as null and
    // "#.#" stays.
    if (m_versionLabel)
        m_versionText->setText(m_versionLabel->text());
}

// This is the card's own copy, not the source label's current text.
QString SplashWindow::versionText() const
{
    return m_versionText->text();
}
