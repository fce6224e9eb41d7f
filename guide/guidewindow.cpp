/*
 * Shows one channel's programme guide read from a GuideStore: a channel list, a day of programmes
 * in a tree view, and the selected programme's text below it. showChannel picks a channel and
 * resets to the day of the given time; load reads a bounded range through coverage() and
 * programmes(), rebuilds the model, marks archive, recording and running rows and chooses the row
 * to select. refresh reloads the same day and keeps the selection by start time. Activation and
 * the context menu turn a row into the channelActivated, archiveRequested, recordRequested or
 * recordSeriesRequested signals through archivemark::offerOf. Each time-column item stores its
 * index into m_programmes in ProgrammeRole, so the list and the model are always replaced
 * together.
 */
#include "guide/guidewindow.h"

#include "guide/archivemark.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A guide may pack any number of programmes into a day; the list shows the
// first ones only, so a hostile guide cannot grow the model without bound.
constexpr int MaxRows = 2000;
// The title column is sized to its contents but capped at this many pixels, so one long title
// cannot push the details column out of view.
constexpr int MaxTitleWidth = 320;
// Item data of the channel list: the channel's address and archive days.
constexpr int AddressRole = Qt::UserRole + 1;
constexpr int ArchiveDaysRole = Qt::UserRole + 2;

// Tint of the running programme's row; its text is forced to black so it stays readable on this
// light background.
const QColor RunningBackground(255, 236, 179);

// Local midnight of the day as UTC seconds; startOfDay uses the local time zone, so a day across a
// clock change spans 23 or 25 hours.
qint64 dayStart(const QDate &day)
{
    return day.startOfDay().toSecsSinceEpoch();
}

// Local wall-clock time of a UTC second count, such as "20:15".
QString clock(qint64 utc)
{
    return QDateTime::fromSecsSinceEpoch(utc).toString(QStringLiteral("HH:mm"));
}

} // namespace

// Builds the widgets and wiring only; the closing showNoGuide(QString()) leaves an empty list, no
// day label and both day buttons disabled until showChannel is called.
GuideWindow::GuideWindow(GuideStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    // A top-level window of its own even when given a parent widget.
    setWindowFlag(Qt::Window);
    setWindowTitle(tr("Guide"));

    m_channels = new QListWidget;
    m_channels->setAccessibleName(tr("Channels"));
    m_channels->setSelectionMode(QAbstractItemView::SingleSelection);

    m_earlier = new QPushButton(tr("◀ Earlier"));
    m_later = new QPushButton(tr("Later ▶"));
    m_dayLabel = new QLabel;
    m_dayLabel->setAlignment(Qt::AlignCenter);
    QFont dayFont = m_dayLabel->font();
    dayFont.setBold(true);
    m_dayLabel->setFont(dayFont);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({tr("Time"), tr("Title"), tr("Details")});
    m_view = new QTreeView;
    m_view->setAccessibleName(tr("Programmes"));
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->header()->setStretchLastSection(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    m_description = new QTextBrowser;
    m_description->setAccessibleName(tr("Programme details"));
    // Links in guide text never navigate, inside the browser or outside.
    m_description->setOpenLinks(false);
    m_description->setOpenExternalLinks(false);
    m_description->setMaximumHeight(120);

    auto *nav = new QHBoxLayout;
    nav->addWidget(m_earlier);
    nav->addWidget(m_dayLabel, 1);
    nav->addWidget(m_later);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(nav);
    rightLayout->addWidget(m_view, 1);
    rightLayout->addWidget(m_description);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_channels);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 580});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(780, 480);

    connect(m_channels, &QListWidget::currentRowChanged, this, &GuideWindow::channels_currentRowChanged);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GuideWindow::view_currentChanged);
    // Double click and Enter both arrive as activation.
    connect(m_channels, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QByteArray address = item->data(AddressRole).toByteArray();
        if (!address.isEmpty())
            emit channelActivated(address);
    });
    connect(m_view, &QTreeView::activated, this, &GuideWindow::view_activated);
    connect(m_view, &QTreeView::customContextMenuRequested, this, &GuideWindow::view_customContextMenuRequested);
    connect(m_earlier, &QPushButton::clicked, this, &GuideWindow::showEarlier);
    connect(m_later, &QPushButton::clicked, this, &GuideWindow::showLater);

    showNoGuide(QString());
}

// Only a bare Escape closes; every other key, Escape with modifiers included, goes to QWidget.
void GuideWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GuideWindow::setChannels(const QList<Channel> &channels)
{
    // Clearing and reselecting would emit currentRowChanged, whose handler calls showChannel and
    // jumps back to today; blocked, the shown day stays.
    const QSignalBlocker block(m_channels);
    m_channels->clear();
    for (const Channel &c : channels) {
        auto *item = new QListWidgetItem(c.title, m_channels);
        item->setData(Qt::UserRole, c.guideId);
        item->setData(AddressRole, c.address);
        item->setData(ArchiveDaysRole, c.archiveDays);
        // Only the channel being shown is reselected; its address and archive days come from the
        // new list, and a reload happens only when the archive days changed, since the archive
        // marks depend on them.
        if (c.guideId == m_guideId && !m_guideId.isEmpty()) {
            m_channels->setCurrentItem(item);
            m_address = c.address;
            if (m_archiveDays != c.archiveDays) {
                m_archiveDays = c.archiveDays;
                refresh(); // the marks follow the archive now known
            }
        }
    }
}

// m_fromNow makes load show two days; m_sinceNow starts a clock so now() advances from nowUtc
// rather than from the system time.
void GuideWindow::showChannel(const QString &guideId, qint64 nowUtc)
{
    m_guideId = guideId;
    m_now = nowUtc;
    m_sinceNow.start();
    m_day = QDateTime::fromSecsSinceEpoch(nowUtc).date();
    m_fromNow = true;

    const QSignalBlocker block(m_channels);
    // Cleared first: when guideId is not in the list, nothing stays selected and m_address stays
    // empty, so activation and the menu do nothing.
    m_channels->setCurrentRow(-1);
    m_address.clear();
    m_archiveDays = 0;
    for (int i = 0; i < m_channels->count(); ++i) {
        const QListWidgetItem *item = m_channels->item(i);
        if (item->data(Qt::UserRole).toString() == guideId) {
            m_channels->setCurrentRow(i);
            m_address = item->data(AddressRole).toByteArray();
            m_archiveDays = item->data(ArchiveDaysRole).toInt();
            break;
        }
    }
    load(-1);
}

// The start time of the selected row is what survives the reload: load reselects the row with that
// start, so the same programme stays selected even if rows moved.
void GuideWindow::refresh()
{
    if (m_guideId.isEmpty())
        return;
    const QModelIndex current = m_view->currentIndex();
    const qint64 selected = current.isValid()
        ? m_model->index(current.row(), TimeColumn).data(StartRole).toLongLong()
        : -1;
    load(selected);
}

void GuideWindow::showEarlier()
{
    m_day = m_day.addDays(-1);
    // Leaving the first view: from now on one day is shown, without the "Tomorrow" heading.
    m_fromNow = false;
    load(-1);
}

void GuideWindow::showLater()
{
    m_day = m_day.addDays(1);
    m_fromNow = false;
    load(-1);
}

void GuideWindow::channels_currentRowChanged(int row)
{
    // The row is -1 when the list loses its current item, for instance when it is emptied.
    if (row < 0)
        return;
    showChannel(m_channels->item(row)->data(Qt::UserRole).toString(), now());
}

const GuideStore::Programme *GuideWindow::programmeAt(const QModelIndex &index) const
{
    // Read from the time column of the clicked row, whatever column was clicked; heading and
    // message lines carry no ProgrammeRole and give nullptr.
    const QVariant programme = m_model->index(index.row(), TimeColumn).data(ProgrammeRole);
    const int i = programme.isValid() ? programme.toInt() : -1;
    return i >= 0 && i < m_programmes.size() ? &m_programmes[i] : nullptr;
}

// Enter or a double click: a programme in the archive plays from there, the
// running one is the channel live.
void GuideWindow::view_activated(const QModelIndex &index)
{
    const GuideStore::Programme *p = programmeAt(index);
    if (!p || m_address.isEmpty())
        return;
    // An archived programme replays; otherwise only the programme running now switches to the
    // channel live, and any other row does nothing.
    switch (archivemark::offerOf(p->start, p->stop, now(), m_archiveDays)) {
    case archivemark::Offer::Replay:
        emit archiveRequested(m_address, *p);
        break;
    case archivemark::Offer::FromStart:
    case archivemark::Offer::None:
        if (p->start <= now() && now() < p->stop)
            emit channelActivated(m_address);
        break;
    }
}

void GuideWindow::view_customContextMenuRequested(const QPoint &pos)
{
    const GuideStore::Programme *p = programmeAt(m_view->indexAt(pos));
    if (!p || m_address.isEmpty())
        return;
    // The actions keep their own copy: menu.exec runs an event loop in which a load may replace
    // m_programmes and invalidate p.
    const GuideStore::Programme programme = *p;
    QMenu menu(this);
    switch (archivemark::offerOf(programme.start, programme.stop, now(), m_archiveDays)) {
    case archivemark::Offer::Replay:
        menu.addAction(tr("Play from the archive"), this, [this, programme] { emit archiveRequested(m_address, programme); });
        break;
    case archivemark::Offer::FromStart:
        menu.addAction(tr("Watch from the start"), this, [this, programme] { emit archiveRequested(m_address, programme); });
        break;
    case archivemark::Offer::None:
        break;
    }
    // Recording is offered only for programmes that have not ended yet.
    if (programme.stop > now()) {
        menu.addAction(tr("Record"), this, [this, programme] { emit recordRequested(m_address, programme); });
        menu.addAction(tr("Record series"), this, [this, programme] { emit recordSeriesRequested(m_address, programme); });
    }
    menu.addAction(tr("Play channel"), this, [this] { emit channelActivated(m_address); });
    menu.exec(m_view->viewport()->mapToGlobal(pos));
}

void GuideWindow::view_currentChanged(const QModelIndex &current)
{
    // A row without ProgrammeRole, such as a heading, gives -1 and clears the description.
    const QVariant programme = m_model->index(current.row(), TimeColumn).data(ProgrammeRole);
    updateDescription(programme.isValid() ? programme.toInt() : -1);
}

qint64 GuideWindow::now() const
{
    // Before any showChannel the system clock is used; after it, whole elapsed seconds are added,
    // e.g. showChannel(..., 1000) and 2.5 s later gives 1002.
    if (!m_sinceNow.isValid())
        return QDateTime::currentSecsSinceEpoch();
    return m_now + m_sinceNow.elapsed() / 1000;
}

void GuideWindow::load(qint64 keepSelectedStart)
{
    // No store or no channel id gives an empty coverage, so the programmes call below is never
    // reached with a null store.
    m_coverage = m_store && !m_guideId.isEmpty() ? m_store->coverage(m_guideId) : GuideStore::Coverage{};
    if (m_coverage.firstStart == 0 && m_coverage.lastStop == 0) {
        showNoGuide(tr("No guide for this channel"));
        return;
    }

    // The first view is today from its start, what just aired (and its
    // archive) above now, and tomorrow after it.
    const qint64 t = now();
    const qint64 from = dayStart(m_day);
    // The first view reads from today's midnight to the midnight after tomorrow (two days);
    // Earlier and Later read a single day.
    const qint64 to = dayStart(m_day.addDays(m_fromNow ? 2 : 1));
    // Read bounded: a hostile guide may pack millions into a day.
    m_programmes = m_store->programmes(m_guideId, from, to, MaxRows);

    m_model->setRowCount(0);
    m_dayLabel->setText(dayText());
    // Earlier: anything stored before what is shown; Later: anything after this day.
    m_earlier->setEnabled(m_coverage.firstStart < from);
    // Later compares with the end of m_day itself, not of the two-day range, so after the first
    // view it can still lead to tomorrow.
    m_later->setEnabled(m_coverage.lastStop > dayStart(m_day.addDays(1)));

    if (m_programmes.isEmpty()) {
        auto *line = new QStandardItem(tr("No programmes on this day"));
        line->setSelectable(false);
        m_model->appendRow(line);
        // The message line spans all columns, like the headings below.
        m_view->setFirstColumnSpanned(0, QModelIndex(), true);
        updateDescription(-1);
        return;
    }

    int running = -1;
    int keep = -1;
    int first = -1;
    const qint64 tomorrow = dayStart(m_day.addDays(1));
    bool tomorrowMarked = false;
    QFont bold = m_view->font();
    bold.setBold(true);
    for (int i = 0; i < m_programmes.size(); ++i) {
        const GuideStore::Programme &p = m_programmes[i];
        QString details = p.subTitle;
        if (!p.episode.isEmpty())
            details = details.isEmpty() ? p.episode : p.episode + QStringLiteral(" · ") + details;
        if (!p.category.isEmpty())
            details += (details.isEmpty() ? QString() : QStringLiteral(" · ")) + p.category;
        // A programme that lasts no time (the last of a channel without stop) shows only its
        // start.
        const QString time = p.stop > p.start ? clock(p.start) + QLatin1Char('-') + clock(p.stop) : clock(p.start);
        // The first view spans two days: tomorrow gets a heading line.
        if (m_fromNow && !tomorrowMarked && p.start >= tomorrow) {
            tomorrowMarked = true;
            auto *heading = new QStandardItem(tr("Tomorrow"));
            heading->setSelectable(false);
            heading->setFont(bold);
            m_model->appendRow(heading);
            m_view->setFirstColumnSpanned(m_model->rowCount() - 1, QModelIndex(), true);
        }
        QList<QStandardItem *> row{new QStandardItem(time), new QStandardItem(p.title), new QStandardItem(details)};
        row[TimeColumn]->setData(p.start, StartRole);
        row[TimeColumn]->setData(i, ProgrammeRole);
        const archivemark::Offer offer = archivemark::offerOf(p.start, p.stop, t, m_archiveDays);
        if (offer == archivemark::Offer::Replay) {
            row[TimeColumn]->setIcon(archivemark::icon());
            row[TimeColumn]->setToolTip(tr("In the archive: Enter plays it"));
            row[TimeColumn]->setData(tr("%1, in the archive").arg(time), Qt::AccessibleTextRole);
        } else if (offer == archivemark::Offer::FromStart) {
            row[TimeColumn]->setToolTip(tr("Running: \"Watch from the start\" is in the menu"));
        }
        // m_recordedOf, when set, is asked whether this channel's time span is scheduled for
        // recording.
        if (m_recordedOf && !m_address.isEmpty() && m_recordedOf(m_address, p.start, p.stop)) {
            row[TitleColumn]->setIcon(recordmark::icon());
            row[TitleColumn]->setToolTip(tr("To be recorded"));
            row[TitleColumn]->setData(tr("%1, to be recorded").arg(p.title), Qt::AccessibleTextRole);
        }
        if (p.start <= t && t < p.stop) {
            // rowCount() before appendRow is the index this row will take, heading lines counted.
            running = m_model->rowCount();
            for (QStandardItem *item : row) {
                item->setFont(bold);
                item->setBackground(RunningBackground);
                item->setForeground(QColor(Qt::black)); // readable on the tint under a dark theme too
            }
        }
        // When several programmes share that start, the last of them is kept.
        if (p.start == keepSelectedStart)
            keep = m_model->rowCount();
        if (first < 0)
            first = m_model->rowCount();
        m_model->appendRow(row);
    }
    m_view->resizeColumnToContents(TimeColumn);
    m_view->resizeColumnToContents(TitleColumn);
    m_view->setColumnWidth(TitleColumn, qMin(m_view->columnWidth(TitleColumn), MaxTitleWidth));

    // The kept programme comes first, then the running one, then the first programme row (never a
    // heading).
    const int select = keep >= 0 ? keep : running >= 0 ? running : first;
    const QModelIndex index = m_model->index(select, TimeColumn);
    m_view->setCurrentIndex(index);
    // Now in the middle: what just aired stays in view above it.
    m_view->scrollTo(index, running >= 0 && keep < 0 ? QAbstractItemView::PositionAtCenter : QAbstractItemView::PositionAtTop);
    updateDescription(m_model->index(select, TimeColumn).data(ProgrammeRole).toInt());
}

void GuideWindow::showNoGuide(const QString &line)
{
    // The list and the model are emptied together, so no row's ProgrammeRole index outlives the
    // list it points into.
    m_programmes.clear();
    m_model->setRowCount(0);
    if (!line.isEmpty()) {
        auto *item = new QStandardItem(line);
        item->setSelectable(false);
        m_model->appendRow(item);
        m_view->setFirstColumnSpanned(0, QModelIndex(), true);
    }
    // With no channel chosen there is no day to name.
    m_dayLabel->setText(m_guideId.isEmpty() ? QString() : dayText());
    m_earlier->setEnabled(false);
    m_later->setEnabled(false);
    updateDescription(-1);
}

void GuideWindow::updateDescription(int programme)
{
    // -1 or an index past the current list clears the text.
    if (programme < 0 || programme >= m_programmes.size()) {
        m_description->clear();
        return;
    }
    // Guide texts are plain: escaped, never read as markup or links.
    const GuideStore::Programme &p = m_programmes[programme];
    QString html = QStringLiteral("<b>%1</b>").arg(p.title.toHtmlEscaped());
    if (!p.episode.isEmpty())
        html += QStringLiteral(" — %1").arg(p.episode.toHtmlEscaped());
    if (!p.subTitle.isEmpty())
        html += QStringLiteral(" — %1").arg(p.subTitle.toHtmlEscaped());
    if (!p.description.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(p.description.toHtmlEscaped());
    m_description->setHtml(html);
}

QString GuideWindow::dayText() const
{
    // "Today" is judged from now(), so it follows the time given to showChannel, not only the
    // system clock.
    const QDate today = QDateTime::fromSecsSinceEpoch(now()).date();
    if (m_day == today)
        return tr("Today");
    if (m_day == today.addDays(1))
        return tr("Tomorrow");
    return QLocale().toString(m_day, QStringLiteral("dddd d MMMM yyyy"));
}
