/*
 * Paints the channel-by-time guide into a cached image and turns keys, wheel and mouse input into
 * a selected row and moment. m_from and m_span give the hours shown, the scroll bar's value gives
 * the first row, and m_row and m_time hold the selection. A change calls invalidate, which marks
 * the image dirty for the next paint, and usually scheduleRead, which asks GridQuery for the
 * wanted rows and hours either at once or after a pause. query_ready keeps only the answer to the
 * latest ask. Guide ids per row are cached and pruned to the rows being read.
 */
#include "guide/gridview.h"

#include "catalogue/channellistmodel.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// While a read runs, the next waits this long for the scrolling to pause;
// painting never waits.
constexpr int ReadDelayMs = 30;
// Seconds read on either side of the hours shown, so a small time scroll can still draw from what
// is already held.
constexpr qint64 ReadMargin = 3600;

QString nameOf(const QString &caption)
{
    // "Title;Country" as the page shows it: the grid shows the title.
    const qsizetype semicolon = caption.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? caption : caption.left(semicolon);
}

} // namespace

GridView::GridView(const QString &storePath, QWidget *parent)
    : QWidget(parent)
    , m_query(storePath)
    , m_scroll(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("gridView"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget with the cached image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(ChannelColumnWidth + 200, ScaleHeight + 4 * RowHeight);
    m_readLater.setSingleShot(true);
    m_readLater.setInterval(ReadDelayMs);
    connect(&m_readLater, &QTimer::timeout, this, &GridView::requestRead);
    m_digitsTimer.setSingleShot(true);
    // Digits typed less than 1.5 s apart build one channel number; after a pause the buffer starts
    // over.
    m_digitsTimer.setInterval(1500);
    connect(&m_digitsTimer, &QTimer::timeout, this, [this] { m_digits.clear(); });
    connect(&m_query, &GridQuery::ready, this, &GridView::query_ready);
    // Scrolling changes which rows are shown, so both the picture and the read follow it.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] {
        invalidate();
        scheduleRead();
    });
    m_from = gridgeometry::openingStart(now());
    m_time = now();
}

GridView::~GridView() = default;

void GridView::setModel(QAbstractItemModel *model)
{
    // Every connection from the old model to this widget is dropped before the new one is
    // followed.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_rowIds.clear();
            m_programmes.clear();
            // After a reset, the cached ids and programmes no longer match the rows. The selection
            // is clamped into the new row count, or to 0 when the list is empty.
            m_row = std::clamp(m_row, 0, std::max(0, m_model->rowCount() - 1));
            // Called with no event only to recompute the scroll bar's range and page for the new
            // row count.
            resizeEvent(nullptr);
            invalidate();
            scheduleRead();
            emit selectionChanged();
        });
        // A data change only repaints; it does not read again.
        connect(model, &QAbstractItemModel::dataChanged, this, &GridView::invalidate);
    }
    resizeEvent(nullptr);
    reload();
}

void GridView::setPlayingAddress(const QByteArray &address)
{
    m_playing = address;
    invalidate();
}

void GridView::openAt(const QByteArray &address)
{
    const auto *model = qobject_cast<const ChannelListModel *>(m_model.data());
    // An empty address, a non-ChannelListModel model or a negative row all fall back to the first
    // row.
    const int row = model && !address.isEmpty() ? std::max(0, model->rowOf(address)) : 0;
    const qint64 t = now();
    m_from = gridgeometry::openingStart(t);
    setCurrent(row, t);
    // The opening row in the middle of the screen where it can be.
    m_scroll->setValue(std::max(0, row - rowsPerPage() / 2));
    reload();
}

void GridView::reload()
{
    m_programmes.clear();
    invalidate();
    // requestRead rather than scheduleRead: a reload asks at once even while a read runs, which
    // makes that read stale.
    requestRead();
}

int GridView::firstVisibleRow() const
{
    // The scroll bar counts rows, so its value is the first row shown.
    return m_scroll->value();
}

int GridView::visibleRowCount() const
{
    const int rows = m_model ? m_model->rowCount() : 0;
    // A full page, or fewer at the end of the list: 50 rows, first 45 and a page of 10 give 5.
    return std::min(rowsPerPage(), std::max(0, rows - firstVisibleRow()));
}

int GridView::rowsPerPage() const
{
    // Whole rows below the scale, never fewer than 1.
    return std::max(1, (height() - ScaleHeight) / RowHeight);
}

double GridView::pixelsPerSecond() const
{
    // Width of the programme area between the channel column and the scroll bar: 1000 px wide with
    // a 16 px bar over two hours gives 764 / 7200 ≈ 0.106 px/s.
    const int width = std::max(1, this->width() - ChannelColumnWidth - m_scroll->sizeHint().width());
    return double(width) / double(m_span);
}

QString GridView::guideIdOfRow(int row)
{
    // Cached per row, empty ids included, so the lookup runs once per row until requestRead prunes
    // it or a reset clears it.
    const auto known = m_rowIds.constFind(row);
    if (known != m_rowIds.cend())
        return *known;
    QString id;
    if (m_model && m_guideIdOf && row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, 0);
        id = m_guideIdOf(index.data(ChannelListModel::AddressRole).toByteArray(),
                         nameOf(index.data(Qt::DisplayRole).toString()));
    }
    m_rowIds.insert(row, id);
    return id;
}

// At once when nothing is being read; while a read runs, once the
// scrolling pauses (a newer request makes the running one stale anyway).
void GridView::scheduleRead()
{
    if (waitingForRead())
        m_readLater.start();
    else
        requestRead();
}

void GridView::requestRead()
{
    if (!m_model)
        return;
    const int rows = m_model->rowCount();
    const gridgeometry::Span visible = {firstVisibleRow(), visibleRowCount()};
    const gridgeometry::Span wanted = gridgeometry::rowsToRead(visible, rows);
    // The view 21:00–23:00 is read as 20:00–00:00.
    const qint64 from = m_from - ReadMargin;
    const qint64 to = m_from + m_span + ReadMargin;
    // Guide ids looked up only for the rows read; the rest are forgotten.
    for (auto it = m_rowIds.begin(); it != m_rowIds.end();) {
        if (wanted.contains(it.key()))
            ++it;
        else
            it = m_rowIds.erase(it);
    }
    QStringList ids;
    for (int r = wanted.first; r < wanted.first + wanted.count; ++r) {
        const QString id = guideIdOfRow(r);
        // Rows without a guide id are skipped, and channels sharing an id are asked for once.
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    // An empty id list is still asked for, so its empty answer sets m_shownGeneration and ends
    // waitingForRead.
    m_asked = m_query.ask(ids, from, to);
}

void GridView::query_ready(int generation, qint64, qint64, const GridQuery::Programmes &programmes)
{
    if (generation != m_asked)
        return; // scrolled on since
    // Matching the latest ask makes waitingForRead false, so the next scheduleRead reads at once.
    m_shownGeneration = generation;
    ++m_answered;
    // Replaced, not merged: rows outside the latest read lose their programmes.
    m_programmes = programmes;
    invalidate();
    emit selectionChanged();
}

const GuideStore::Programme *GridView::currentProgramme() const
{
    if (!m_model || m_row < 0 || m_row >= m_model->rowCount())
        return nullptr;
    // Only the cached id is used, since this method is const; a row never looked up has no current
    // programme.
    const auto id = m_rowIds.constFind(m_row);
    if (id == m_rowIds.cend())
        return nullptr;
    const auto it = m_programmes.constFind(*id);
    if (it == m_programmes.cend())
        return nullptr;
    for (const GuideStore::Programme &p : *it) {
        // A programme whose stop is not after its start matches from its start onward, so the
        // first one in the list at or after its start wins.
        if (p.start <= m_time && (m_time < p.stop || p.stop <= p.start))
            return &p;
    }
    return nullptr;
}

QByteArray GridView::currentAddress() const
{
    if (!m_model || m_row < 0 || m_row >= m_model->rowCount())
        return {};
    return m_model->index(m_row, 0).data(ChannelListModel::AddressRole).toByteArray();
}

void GridView::setCurrent(int row, qint64 time)
{
    const int rows = m_model ? m_model->rowCount() : 0;
    // Clamped into the list; an empty list keeps row 0.
    m_row = rows > 0 ? std::clamp(row, 0, rows - 1) : 0;
    m_time = time;
    ensureVisible();
    invalidate();
    emit selectionChanged();
}

void GridView::ensureVisible()
{
    const int page = rowsPerPage();
    // The view scrolls just enough to bring the row onto the screen, at the top or at the bottom.
    if (m_row < m_scroll->value())
        m_scroll->setValue(m_row);
    else if (m_row >= m_scroll->value() + page)
        m_scroll->setValue(m_row - page + 1);
    // The selected moment inside the hours shown.
    if (m_time < m_from || m_time >= m_from + m_span) {
        // Leaving on the left puts the moment a sixth of the way in, leaving on the right five
        // sixths; then the start is rounded down to five minutes. With span 7200 and m_time 30100
        // past the right edge, 30100 - 6000 = 24100 becomes 24000.
        m_from = m_time < m_from ? m_time - m_span / 6 : m_time - m_span * 5 / 6;
        m_from = m_from / 300 * 300;
        scheduleRead();
    }
}

void GridView::scrollTime(qint64 seconds)
{
    m_from += seconds;
    // The selected moment is kept inside the hours now shown.
    m_time = std::clamp(m_time, m_from, m_from + m_span - 1);
    invalidate();
    scheduleRead();
    emit selectionChanged();
}

void GridView::zoom(int steps)
{
    // Half an hour to three hours a screen, keeping the selected moment in place.
    const double fraction = double(m_time - m_from) / double(m_span);
    qint64 span = m_span;
    for (int i = 0; i < std::abs(steps); ++i)
        span = steps > 0 ? span * 2 / 3 : span * 3 / 2;
    m_span = std::clamp(span, MinSecondsPerView, MaxSecondsPerView);
    // The selection keeps its fraction: a quarter into the view with the new span 4800 puts m_from
    // at m_time - 1200.
    m_from = m_time - qint64(fraction * double(m_span));
    invalidate();
    scheduleRead();
}

// Left and Right go to the programme before or after the selected one (a
// gap counts as one).
void GridView::stepProgramme(int direction)
{
    // One span either side of the view, laid out at 1 px per second, so cell x and width are in
    // seconds and neighbours just off screen are found too.
    const qint64 from = m_from - m_span;
    const qint64 to = m_from + 2 * m_span;
    const QString id = guideIdOfRow(m_row);
    const QList<GuideStore::Programme> programmes = m_programmes.value(id);
    const QList<gridgeometry::Cell> cells = gridgeometry::layRow(programmes, from, to, 1.0, now());
    int i = 0;
    // Finds the cell that holds the selected moment; a gap is a cell as well.
    while (i < cells.size() && !(cells[i].start <= m_time && m_time < cells[i].stop))
        ++i;
    qint64 target = direction > 0 ? m_time + 1800 : m_time - 1800; // nothing read: half an hour
    if (i < cells.size()) {
        // Right goes to the next cell's start, or to the last cell's stop; Left goes to the
        // previous cell's start, or to half an hour before the first cell.
        if (direction > 0)
            target = i + 1 < cells.size() ? cells[i + 1].start : cells[i].stop;
        else
            target = i > 0 ? cells[i - 1].start : cells[i].start - 1800;
    }
    setCurrent(m_row, target);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    const int page = rowsPerPage();
    const int rows = m_model ? m_model->rowCount() : 0;
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrent(m_row - 1, m_time);
        break;
    case Qt::Key_Down:
        setCurrent(m_row + 1, m_time);
        break;
    case Qt::Key_Left:
        stepProgramme(-1);
        break;
    case Qt::Key_Right:
        stepProgramme(1);
        break;
    case Qt::Key_PageUp:
        // The scroll bar clamps the value to its range, and setCurrent clamps the row to the list.
        m_scroll->setValue(m_scroll->value() - page);
        setCurrent(m_row - page, m_time);
        break;
    case Qt::Key_PageDown:
        m_scroll->setValue(m_scroll->value() + page);
        setCurrent(m_row + page, m_time);
        break;
    case Qt::Key_Home:
        // Home returns to the opening view and moves the selection to now on the same row.
        m_from = gridgeometry::openingStart(now());
        setCurrent(m_row, now());
        scheduleRead();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom(1);
        break;
    case Qt::Key_Minus:
        zoom(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (rows > 0)
            activate(true);
        break;
    default:
        // Only unmodified digits act here; anything else falls through to QWidget.
        if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 && event->modifiers() == Qt::NoModifier) {
            // Digits name a channel by its number, as on a remote.
            m_digits += QChar(u'0' + (event->key() - Qt::Key_0));
            m_digitsTimer.start();
            const int number = m_digits.toInt();
            // Numbers out of range, such as 0 or one past the list, leave the selection but stay
            // in the buffer, so typing 1 then 2 can still reach row 12.
            if (number >= 1 && number <= rows)
                setCurrent(number - 1, m_time);
            // The buffer is reset after six digits, so it cannot grow without end.
            if (m_digits.size() >= 6)
                m_digits.clear();
            break;
        }
        // Unhandled keys go to QWidget and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void GridView::wheelEvent(QWheelEvent *event)
{
    // Whole notches only, at 120 units each, with the vertical and horizontal deltas added;
    // smaller deltas from fine-grained devices come to 0 and are ignored.
    const int steps = event->angleDelta().y() / 120 + event->angleDelta().x() / 120;
    if (steps == 0)
        return;
    if (event->modifiers() & Qt::ControlModifier)
        zoom(steps);
    else if (event->modifiers() & Qt::ShiftModifier)
        scrollTime(-steps * m_span / 8);
    else
        m_scroll->setValue(m_scroll->value() - steps * 3);
    event->accept();
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (p.y() < ScaleHeight)
        return;
    const int row = firstVisibleRow() + (p.y() - ScaleHeight) / RowHeight;
    // A click below the last row selects nothing.
    if (!m_model || row >= m_model->rowCount())
        return;
    qint64 t = m_time;
    // A click in the channel column keeps the selected moment and changes only the row.
    if (p.x() >= ChannelColumnWidth)
        t = m_from + qint64(double(p.x() - ChannelColumnWidth) / pixelsPerSecond());
    setFocus();
    setCurrent(row, t);
    // A programme in the archive is chosen with a double click; anything
    // else plays its channel at once, as before.
    if (event->button() == Qt::LeftButton && currentOffer() != archivemark::Offer::Replay)
        emit activated(currentAddress());
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double clicks on the time scale are ignored, as are those on programmes the archive does not
    // offer.
    if (event->button() == Qt::LeftButton && event->position().y() >= ScaleHeight && currentOffer() == archivemark::Offer::Replay)
        activate(true);
}

void GridView::activate(bool fromArchive)
{
    const GuideStore::Programme *p = currentProgramme();
    // Falls back to live when not asked for the archive, when no programme is selected, or when
    // the archive offers no replay.
    if (fromArchive && p && currentOffer() == archivemark::Offer::Replay)
        emit archiveRequested(currentAddress(), *p);
    else
        emit activated(currentAddress());
}

archivemark::Offer GridView::currentOffer() const
{
    const GuideStore::Programme *p = currentProgramme();
    // Without a selected programme or an archive lookup, nothing is offered.
    if (!p || !m_archiveDaysOf)
        return archivemark::Offer::None;
    return archivemark::offerOf(p->start, p->stop, now(), m_archiveDaysOf(currentAddress()));
}

void GridView::contextMenuEvent(QContextMenuEvent *event)
{
    // An empty list gets no menu.
    if (m_model && m_model->rowCount() > 0)
        emit contextMenuRequested(currentAddress(), event->globalPos());
}

void GridView::resizeEvent(QResizeEvent *)
{
    const int w = m_scroll->sizeHint().width();
    // The scroll bar sits at the right edge, below the scale.
    m_scroll->setGeometry(width() - w, ScaleHeight, w, std::max(0, height() - ScaleHeight));
    const int rows = m_model ? m_model->rowCount() : 0;
    // The range stops one page before the end, so the last row rests at the bottom and never
    // scrolls further.
    m_scroll->setRange(0, std::max(0, rows - rowsPerPage()));
    m_scroll->setPageStep(rowsPerPage());
    invalidate();
    scheduleRead();
}

void GridView::invalidate()
{
    m_dirty = true;
    update();
}

void GridView::paintEvent(QPaintEvent *)
{
    // Rendered only when dirty or when the size or device pixel ratio changed; otherwise the
    // cached image is drawn as it is.
    if (m_dirty || m_image.size() != size() * devicePixelRatio())
        render();
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// The whole view into the cached picture; the scroll bar paints itself.
void GridView::render()
{
    m_dirty = false;
    const qreal dpr = devicePixelRatio();
    if (m_image.size() != size() * dpr) {
        // Allocated in device pixels; the ratio set on it lets the drawing below use widget
        // coordinates.
        m_image = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(dpr);
    }
    const QPalette pal = palette();
    QPainter p(&m_image);
    p.fillRect(rect(), pal.base());
    const int gridRight = width() - m_scroll->sizeHint().width();
    const double pps = pixelsPerSecond();
    const qint64 t = now();
    const QFontMetrics fm(font());

    // Time scale, local marks.
    p.fillRect(QRect(0, 0, gridRight, ScaleHeight), pal.window());
    p.setPen(pal.color(QPalette::WindowText));
    // Quarter-hour marks when an hour or less is shown, half hours otherwise.
    const int markStep = m_span <= 3600 ? 15 : 30;
    for (const gridgeometry::Mark &m : gridgeometry::marks(m_from, m_from + m_span, markStep, QTimeZone::systemTimeZone())) {
        const int x = ChannelColumnWidth + gridgeometry::xOf(m.utc, m_from, pps);
        p.drawLine(x, ScaleHeight - 6, x, ScaleHeight);
        QFont f = font();
        f.setBold(m.midnight);
        p.setFont(f);
        p.drawText(x + 3, 0, 90, ScaleHeight - 4, Qt::AlignLeft | Qt::AlignBottom, m.label);
    }
    p.setFont(font());

    const int first = firstVisibleRow();
    const int count = visibleRowCount();
    const QColor pastText = pal.color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        const int y = ScaleHeight + i * RowHeight;
        // count is 0 without a model, so m_model is set whenever this loop runs.
        const QModelIndex index = m_model->index(row, 0);
        const QByteArray address = index.data(ChannelListModel::AddressRole).toByteArray();
        // An empty m_playing marks no row.
        const bool playing = !m_playing.isEmpty() && address == m_playing;
        // Channel column: number and name; the playing channel marked.
        QRect channel(0, y, ChannelColumnWidth, RowHeight);
        p.fillRect(channel, playing ? pal.color(QPalette::Highlight).lighter(160) : pal.window().color());
        p.setPen(pal.color(QPalette::WindowText));
        p.drawText(channel.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   index.data(ChannelListModel::NumberRole).toString());
        p.drawText(channel.adjusted(52, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(nameOf(index.data(Qt::DisplayRole).toString()), Qt::ElideRight, ChannelColumnWidth - 58));
        if (playing)
            p.fillRect(0, y, 4, RowHeight, pal.color(QPalette::Highlight));

        // Programmes.
        const QString id = guideIdOfRow(row);
        // read tells a row whose answer came back from one still pending, since a pending row has
        // no entry in m_programmes.
        const bool read = !id.isEmpty() && m_programmes.contains(id);
        const QList<GuideStore::Programme> programmes = m_programmes.value(id);
        const int archiveDays = m_archiveDaysOf ? m_archiveDaysOf(address) : 0;
        p.save();
        p.setClipRect(ChannelColumnWidth, y, gridRight - ChannelColumnWidth, RowHeight);
        for (const gridgeometry::Cell &c : gridgeometry::layRow(programmes, m_from, m_from + m_span, pps, t)) {
            // One pixel narrower than the cell, leaving a line between neighbours.
            QRect r(ChannelColumnWidth + c.x, y + 1, c.width - 1, RowHeight - 2);
            const bool selected = row == m_row && c.start <= m_time && m_time < c.stop;
            // The fill is chosen in order: running cells are lit, gaps take the base colour, and
            // the selection overrides both.
            QColor fill = c.running ? pal.color(QPalette::Highlight).lighter(175) : pal.color(QPalette::AlternateBase);
            if (c.programme < 0)
                fill = pal.base().color();
            if (selected)
                fill = pal.color(QPalette::Highlight);
            p.fillRect(r, fill);
            if (c.programme >= 0
                && archivemark::offerOf(programmes[c.programme].start, programmes[c.programme].stop, t, archiveDays)
                       == archivemark::Offer::Replay) {
                // A clock in the corner: this one can be watched again.
                archivemark::paint(p, QRect(r.right() - 12, r.top() + 2, 11, 11));
            }
            if (c.programme >= 0 && m_recordedOf
                && m_recordedOf(address, programmes[c.programme].start, programmes[c.programme].stop))
                recordmark::paint(p, QRect(r.right() - 11, r.bottom() - 10, 9, 9));
            p.setPen(selected ? pal.color(QPalette::HighlightedText) : c.past ? pastText : pal.color(QPalette::Text));
            QString text;
            // Gap text appears only once the row's read is back, or when the channel has no guide
            // id; while the read is pending, the gap stays blank.
            if (c.programme >= 0)
                text = programmes[c.programme].title;
            else if (read || id.isEmpty())
                text = tr("No information");
            // The title stays readable where the programme began off screen.
            const QRect textRect = r.adjusted(std::max(4, -r.left() + ChannelColumnWidth + 4), 0, -3, 0);
            // A cell starting left of the programme area has its text moved 4 px inside the area:
            // r.left() 100 gives an inset of -100 + 220 + 4 = 124, so the text starts at 224.
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text, Qt::ElideRight, textRect.width()));
        }
        p.restore();
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, y + RowHeight - 1, gridRight, y + RowHeight - 1);
    }
    // The line at now.
    if (t >= m_from && t < m_from + m_span) {
        // The now line runs from just above the scale's bottom to the last row drawn, and only
        // while now is inside the hours shown.
        const int x = ChannelColumnWidth + gridgeometry::xOf(t, m_from, pps);
        p.setPen(QPen(QColor(220, 40, 40), 2));
        p.drawLine(x, ScaleHeight - 4, x, ScaleHeight + count * RowHeight);
    }
    p.setPen(pal.color(QPalette::Mid));
    // The separator between the channel column and the programmes runs the full height, scale
    // included.
    p.drawLine(ChannelColumnWidth - 1, 0, ChannelColumnWidth - 1, height());
}
