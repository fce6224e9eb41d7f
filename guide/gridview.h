#pragma once

#include "guide/archivemark.h"
#include "guide/gridgeometry.h"
#include "guide/gridquery.h"
#include "guide/recordmark.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QScrollBar;

// Every channel of the list shown against time, painted by hand:
//
//   +--------------------+------+------+------+------+---
//   |                    |20:30 |21:00 |21:30 |22:00 |      time scale
//   +--------------------+------+--|---+------+------+---
//   | 1  News 24         |  News   |  Sport        |         row: number, name
//   | 2  Film            | No information | Movie ...        past dimmed, running lit
//   +--------------------+---------|-----------------+---
//        channel column            now line
//
// Only the rows on screen (and a screen either side) and the hours shown
// (and an hour either side) are read from the guide store, on the query's
// thread; the channel column is painted at once and the programmes when
// they arrive. The widget keeps the cells of what it read, nothing more.
class GridView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 36;
    static constexpr int ScaleHeight = 26;
    static constexpr int ChannelColumnWidth = 220;
    static constexpr qint64 MinSecondsPerView = 1800;
    static constexpr qint64 MaxSecondsPerView = 3 * 3600;

    // The guide id of a row's channel (address, title as shown); empty: none.
    using GuideIdLookup = std::function<QString(const QByteArray &address, const QString &title)>;

    GridView(const QString &storePath, QWidget *parent = nullptr);
    ~GridView() override;

    // Rows: ChannelListModel's roles (caption, number, address). Followed
    // through resets.
    void setModel(QAbstractItemModel *model);
    void setGuideIdLookup(GuideIdLookup lookup) { m_guideIdOf = std::move(lookup); }
    // Days of a channel's archive (catch-up); past programmes within it are marked.
    void setArchiveLookup(std::function<int(const QByteArray &address)> lookup) { m_archiveDaysOf = std::move(lookup); }
    // Programmes scheduled or being recorded get a red dot.
    void setRecordingLookup(recordmark::Lookup lookup) { m_recordedOf = std::move(lookup); }
    // What the recording lookup answers changed.
    void recordingsChanged() { invalidate(); }
    // A clock for the tests and the benchmark; the system's by default.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The playing channel's row is marked; opening puts the selection on it.
    void setPlayingAddress(const QByteArray &address);
    // Selection on the row of address (or the first) at now, the view from
    // half an hour before now.
    void openAt(const QByteArray &address);
    // Drops what was read (the guide changed) and reads again.
    void reload();

    int currentRow() const { return m_row; }
    qint64 currentTime() const { return m_time; }
    qint64 viewStart() const { return m_from; }
    qint64 secondsPerView() const { return m_span; }
    int firstVisibleRow() const;
    int visibleRowCount() const;
    // The selected programme, when the selection is on one that was read.
    const GuideStore::Programme *currentProgramme() const;
    QByteArray currentAddress() const;
    // What the selected channel's archive offers for the selected programme.
    archivemark::Offer currentOffer() const;
    // Rows whose programmes are held, and the reads answered (tests).
    int heldRows() const { return int(m_programmes.size()); }
    int answeredReads() const { return m_answered; }
    bool waitingForRead() const { return m_asked != m_shownGeneration; }

    void zoom(int steps); // + narrower hours, - wider
    void scrollTime(qint64 seconds);

signals:
    // Enter or a click: the channel live.
    void activated(const QByteArray &address);
    // Enter or a double click on a programme in the channel's archive.
    void archiveRequested(const QByteArray &address, const GuideStore::Programme &programme);
    void selectionChanged();
    void contextMenuRequested(const QByteArray &address, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    qint64 now() const { return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch(); }
    double pixelsPerSecond() const;
    int rowsPerPage() const;
    QString guideIdOfRow(int row);
    void setCurrent(int row, qint64 time);
    void ensureVisible();
    void scheduleRead();
    void requestRead();
    void query_ready(int generation, qint64 from, qint64 to, const GridQuery::Programmes &programmes);
    void stepProgramme(int direction);
    // Plays the selection: from the archive when it is there, else live.
    void activate(bool fromArchive);
    void invalidate();
    void render();

    GridQuery m_query;
    QPointer<QAbstractItemModel> m_model;
    GuideIdLookup m_guideIdOf;
    std::function<int(const QByteArray &)> m_archiveDaysOf;
    recordmark::Lookup m_recordedOf;
    std::function<qint64()> m_clock;
    QScrollBar *m_scroll;
    QTimer m_readLater;   // coalesces reads while scrolling
    QTimer m_digitsTimer;
    QString m_digits;

    QByteArray m_playing;
    int m_row = 0;
    qint64 m_time = 0;    // the selected moment in the selected row
    qint64 m_from = 0;    // the view's first second
    qint64 m_span = 2 * 3600;

    // What was read: the rows read by guide id, the hours shown and an hour either side.
    QHash<QString, QList<GuideStore::Programme>> m_programmes;
    QHash<int, QString> m_rowIds; // guide ids of rows looked up so far (bounded like the reads)
    int m_asked = 0;
    int m_shownGeneration = 0;
    int m_answered = 0;

    QImage m_image;
    bool m_dirty = true;
};
