/*
 * Shows a list of recordings given by its owner and turns buttons and activation into signals
 * carrying a recording's id, a series id or a file. It never changes the store itself: the owner
 * acts on the signals and calls setRecordings again. A copy of the list is kept in m_recordings,
 * and each row holds its recording's id, so current() finds the selected recording by id.
 * updateButtons runs whenever the selection changes, enabling and labelling the buttons for the
 * selected recording's state.
 */
#include "recording/recordingswindow.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// ColumnCount is the number of columns and sizes the tree.
enum Column { ChannelColumn, ProgrammeColumn, TimeColumn, StateColumn, ColumnCount };
// The recording's id lives in the channel column's data under this role.
constexpr int IdRole = Qt::UserRole + 1;

QString timeText(const RecordingStore::Recording &r)
{
    const QDateTime from = QDateTime::fromSecsSinceEpoch(r.start);
    // The start shows day and date; the stop, when known, only hour and minute.
    QString text = QLocale().toString(from, QStringLiteral("ddd d MMM HH:mm"));
    if (r.stop > 0)
        text += QStringLiteral("-") + QDateTime::fromSecsSinceEpoch(r.stop).toString(QStringLiteral("HH:mm"));
    return text;
}

} // namespace

RecordingsWindow::RecordingsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_list(new QTreeWidget(this))
    , m_folder(new QLabel(this))
    , m_play(new QPushButton(tr("Play"), this))
    , m_stop(new QPushButton(tr("Stop recording"), this))
    , m_remove(new QPushButton(tr("Remove from the list"), this))
    , m_removeSeries(new QPushButton(tr("Cancel the series"), this))
{
    setWindowTitle(tr("Recordings"));
    setObjectName(QStringLiteral("recordingsWindow"));
    m_list->setObjectName(QStringLiteral("recordings"));
    m_list->setAccessibleName(tr("Recordings"));
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({tr("Channel"), tr("Programme"), tr("Time"), tr("State")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    m_play->setObjectName(QStringLiteral("play"));
    m_stop->setObjectName(QStringLiteral("stop"));
    m_remove->setObjectName(QStringLiteral("remove"));
    m_removeSeries->setObjectName(QStringLiteral("removeSeries"));
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *open = new QPushButton(tr("Open folder"), this);
    // Does nothing until setFolder has given an existing folder.
    connect(open, &QPushButton::clicked, this, [this] {
        const QString folder = m_folder->property("path").toString();
        if (QFileInfo(folder).isDir())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_play);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_removeSeries);
    buttons->addStretch(1);
    buttons->addWidget(open);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_folder);
    layout->addLayout(buttons);
    resize(820, 420);

    connect(m_list, &QTreeWidget::currentItemChanged, this, &RecordingsWindow::updateButtons);
    // Activation, by a double click or Enter, plays just as the Play button does.
    connect(m_list, &QTreeWidget::itemActivated, this, &RecordingsWindow::playCurrent);
    connect(m_play, &QPushButton::clicked, this, &RecordingsWindow::playCurrent);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // An id of 0 means no row is selected.
        if (const qint64 id = currentId())
            emit stopRequested(id);
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (const qint64 id = currentId())
            emit removeRequested(id);
    });
    connect(m_removeSeries, &QPushButton::clicked, this, [this] {
        // A series id of 0 means no rule made the recording.
        if (const RecordingStore::Recording *r = current(); r && r->series != 0)
            emit removeSeriesRequested(r->series);
    });
    // With no rows yet, every button starts disabled and the series button hidden.
    updateButtons();
}

// A reason is kept as it was written, in the language of the run that
// wrote it: a fixed reason of the recorder's is shown in today's language.
QString RecordingsWindow::reasonText(const QString &reason)
{
    // Each context is tried in turn; translate gives the source back when it has no translation,
    // so an unchanged result moves on, and free text such as an HTTP status passes through as
    // stored.
    const QByteArray source = reason.toUtf8();
    for (const char *context : {"Recordings", "StreamRecorder"}) {
        const QString shown = QCoreApplication::translate(context, source.constData());
        if (shown != reason)
            return shown;
    }
    return reason;
}

// Interrupted, late, with three parts and a reason gives the state word, then ", began late", ", 3
// parts", then ": " and the reason.
QString RecordingsWindow::stateText(const RecordingStore::Recording &r)
{
    QString text;
    switch (r.state) {
    case RecordingStore::State::Scheduled:
        text = tr("Scheduled");
        break;
    case RecordingStore::State::Recording:
        text = tr("Recording");
        break;
    case RecordingStore::State::Done:
        text = tr("Done");
        break;
    case RecordingStore::State::Failed:
        text = tr("Failed");
        break;
    case RecordingStore::State::Interrupted:
        text = tr("Interrupted");
        break;
    case RecordingStore::State::Cancelled:
        text = tr("Cancelled");
        break;
    }
    if (r.late)
        text += tr(", began late");
    if (r.parts > 1)
        text += tr(", %1 parts").arg(r.parts);
    if (!r.reason.isEmpty())
        text += QStringLiteral(": ") + reasonText(r.reason);
    return text;
}

void RecordingsWindow::setRecordings(const QList<RecordingStore::Recording> &recordings)
{
    // The selection is kept by id across a reload; if that recording is gone, the first row is
    // taken.
    const qint64 keep = currentId();
    // Set before clear(), since clearing changes the current item and updateButtons then reads
    // m_recordings; pointers from current() into the old list are no longer valid.
    m_recordings = recordings;
    m_list->clear();
    QTreeWidgetItem *select = nullptr;
    for (const RecordingStore::Recording &r : recordings) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(ChannelColumn, r.channel);
        item->setText(ProgrammeColumn, r.programme);
        item->setText(TimeColumn, timeText(r));
        item->setText(StateColumn, stateText(r));
        // The tooltip gives the file's path, or the state text when there is no file.
        item->setToolTip(StateColumn, r.file.isEmpty() ? stateText(r) : r.file);
        item->setData(ChannelColumn, IdRole, r.id);
        if (r.id == keep)
            select = item;
    }
    // Every column but the last is fitted to its text; the last stretches.
    for (int c = 0; c < StateColumn; ++c)
        m_list->resizeColumnToContents(c);
    if (!select && m_list->topLevelItemCount() > 0)
        select = m_list->topLevelItem(0);
    if (select)
        m_list->setCurrentItem(select);
    updateButtons();
}

void RecordingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape without modifiers closes the window; other keys go to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordingsWindow::setFolder(const QString &folder)
{
    // Kept as a property for the Open folder button.
    m_folder->setProperty("path", folder);
    m_folder->setText(tr("Saved in %1").arg(folder));
}

qint64 RecordingsWindow::currentId() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->data(ChannelColumn, IdRole).toLongLong() : 0;
}

const RecordingStore::Recording *RecordingsWindow::current() const
{
    // Returns nullptr when nothing is selected or the id is not in m_recordings.
    const qint64 id = currentId();
    for (const RecordingStore::Recording &r : m_recordings) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

void RecordingsWindow::updateButtons()
{
    const RecordingStore::Recording *r = current();
    // The file is checked on disk each time, so a file deleted since the recording ended disables
    // Play.
    const bool hasFile = r && !r->file.isEmpty() && QFileInfo(r->file).isFile();
    m_play->setEnabled(hasFile && r->state != RecordingStore::State::Scheduled);
    m_stop->setEnabled(r && r->state == RecordingStore::State::Recording);
    m_remove->setEnabled(r && r->state != RecordingStore::State::Recording);
    // For a scheduled recording, removing it means cancelling it.
    m_remove->setText(r && r->state == RecordingStore::State::Scheduled ? tr("Cancel") : tr("Remove from the list"));
    m_removeSeries->setVisible(r && r->series != 0);
}

void RecordingsWindow::playCurrent()
{
    const RecordingStore::Recording *r = current();
    // The checks repeat those of updateButtons because activation reaches here whatever the Play
    // button's state.
    if (!r || r->file.isEmpty() || !QFileInfo(r->file).isFile() || r->state == RecordingStore::State::Scheduled)
        return;
    // A recording made from now on has no programme title, so the channel's title names it
    // instead.
    emit playRequested(r->file, r->programme.isEmpty() ? r->channel : r->programme);
}
