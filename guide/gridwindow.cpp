/*
 * Builds the grid guide window: a group list on the left, the GridView beside it and a plain-text
 * details label below, and turns the view's signals into this window's own. A selection change in
 * the view refreshes the details label and the view's accessible description. Activation and
 * archive requests are forwarded unchanged. A context request opens a menu whose actions emit the
 * archive, record, channel guide and favourite signals for the address that came with the request.
 * setGroups refills the list while m_fillingGroups is set, so rebuilding it emits no groupChosen;
 * only rows the viewer picks afterwards are reported.
 */
#include "guide/gridwindow.h"

#include <QDateTime>
#include <QLocale>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

GridWindow::GridWindow(const QString &storePath, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_groups(new QListWidget(this))
    , m_view(new GridView(storePath, this))
    , m_details(new QLabel(this))
{
    setWindowTitle(tr("Grid guide"));
    setObjectName(QStringLiteral("gridWindow"));
    m_groups->setObjectName(QStringLiteral("gridGroups"));
    m_groups->setAccessibleName(tr("Groups"));
    m_groups->setMaximumWidth(180);
    m_view->setAccessibleName(tr("Programmes of every channel"));
    m_details->setObjectName(QStringLiteral("gridDetails"));
    m_details->setTextFormat(Qt::PlainText); // guide text is outside input
    m_details->setWordWrap(true);
    m_details->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Keeps room for at least four lines of the window's font, whatever text is shown.
    m_details->setMinimumHeight(4 * fontMetrics().height());
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *top = new QHBoxLayout;
    top->addWidget(m_groups);
    // Stretch 1 gives the view all the width the group list leaves, and the list never grows past
    // 180 pixels.
    top->addWidget(m_view, 1);
    auto *layout = new QVBoxLayout(this);
    // The top row takes the extra height; the details label keeps its own.
    layout->addLayout(top, 1);
    layout->addWidget(m_details);
    resize(1000, 620);

    connect(m_view, &GridView::selectionChanged, this, &GridWindow::showDetails);
    connect(m_view, &GridView::activated, this, &GridWindow::channelActivated);
    connect(m_view, &GridView::archiveRequested, this, &GridWindow::archiveRequested);
    // The menu is built anew for each request from the view's current programme and offer, so its
    // items match the cell under the request.
    connect(m_view, &GridView::contextMenuRequested, this, [this](const QByteArray &address, const QPoint &at) {
        QMenu menu(this);
        const GuideStore::Programme *p = m_view->currentProgramme();
        const archivemark::Offer offer = m_view->currentOffer();
        if (p && offer != archivemark::Offer::None) {
            // Captured by value, so each action emits the programme as it was when the menu
            // opened.
            const GuideStore::Programme programme = *p;
            // A Replay offer reads as playing from the archive; any other offer except None reads
            // as watching from the start.
            menu.addAction(offer == archivemark::Offer::Replay ? tr("Play from the archive") : tr("Watch from the start"), this,
                           [this, address, programme] { emit archiveRequested(address, programme); });
        }
        // Recording is offered only while the programme's stop time is still ahead of the current
        // time in epoch seconds; an ended programme gets no record items.
        if (p && p->stop > QDateTime::currentSecsSinceEpoch()) {
            const GuideStore::Programme programme = *p;
            menu.addAction(tr("Record"), this, [this, address, programme] { emit recordRequested(address, programme); });
            menu.addAction(tr("Record series"), this,
                           [this, address, programme] { emit recordSeriesRequested(address, programme); });
        }
        menu.addAction(tr("Programmes of this channel"), this, [this, address] { emit channelGuideRequested(address); });
        menu.addAction(tr("Favourite on or off"), this, [this, address] { emit favouriteRequested(address); });
        // Blocks until an item is chosen or the menu is dismissed; the chosen action's lambda runs
        // before exec returns.
        menu.exec(at);
    });
    connect(m_groups, &QListWidget::currentRowChanged, this, [this](int row) {
        // A negative row comes while the list is empty or cleared; a row set during setGroups is
        // not the viewer's choice.
        if (m_fillingGroups || row < 0)
            return;
        // Row 0 is the "All channels" item that setGroups always puts first, reported as an empty
        // group name.
        emit groupChosen(row == 0 ? QString() : m_groups->item(row)->text());
    });
    // Keys go to the grid first, not to the group list.
    m_view->setFocus();
}

void GridWindow::setGroups(const QStringList &groups, const QString &current)
{
    m_fillingGroups = true;
    m_groups->clear();
    m_groups->addItem(tr("All channels"));
    m_groups->addItems(groups);
    // Rows are shifted by one for the "All channels" item: with groups News and Sport and current
    // Sport, indexOf gives 1 and the row is 2; an unknown current gives -1 + 1 = 0, that is all
    // channels.
    const int at = current.isEmpty() ? 0 : int(groups.indexOf(current)) + 1;
    m_groups->setCurrentRow(std::max(0, at));
    m_fillingGroups = false;
}

void GridWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window; every other key goes to QWidget's own handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString GridWindow::detailsText() const
{
    return m_details->text();
}

void GridWindow::showDetails()
{
    const GuideStore::Programme *p = m_view->currentProgramme();
    if (!p) {
        // While the view is still waiting for a read, the label stays blank rather than claiming
        // there is no information.
        m_details->setText(m_view->waitingForRead() ? QString() : tr("No information"));
        // The accessible description follows the label even when there is no programme.
        m_view->setAccessibleDescription(m_details->text());
        return;
    }
    // Day names in the viewer's language (QDateTime's own are English).
    auto hm = [](qint64 t) { return QLocale().toString(QDateTime::fromSecsSinceEpoch(t), QStringLiteral("ddd HH:mm")); };
    QString head = hm(p->start);
    // The end time is added only when it is after the start; a programme with no length shows its
    // start alone. Example: 21:00 to 22:00 reads "Mon 21:00-22:00  Title". The end has no day
    // name, so it needs no locale.
    if (p->stop > p->start)
        head += QStringLiteral("-") + QDateTime::fromSecsSinceEpoch(p->stop).toString(QStringLiteral("HH:mm"));
    head += QStringLiteral("  ") + p->title;
    if (!p->episode.isEmpty())
        head += QStringLiteral(" · ") + p->episode;
    if (!p->subTitle.isEmpty())
        head += QStringLiteral(" · ") + p->subTitle;
    // The header is the first line; description and category each get a line of their own only
    // when present.
    QStringList lines{head};
    if (!p->description.isEmpty())
        lines << p->description;
    if (!p->category.isEmpty())
        lines << p->category;
    m_details->setText(lines.join(QLatin1Char('\n')));
    // The painted grid has no text of its own for a screen reader.
    m_view->setAccessibleDescription(lines.first());
}
