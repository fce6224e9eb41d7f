#pragma once

#include "guide/guidestore.h"
#include "guide/recordmark.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTextBrowser;
class QTreeView;

// The programme guide of the viewer's channels, a window of its own:
//
//   +-----------+---------------------------------------+
//   | channels  |  [◀ Earlier]     Today     [Later ▶]  |
//   |           |  time         title        details    |
//   |           |  (o)11:00-12:00 Film                  |  in the archive: a clock
//   |           |  12:00-13:00  News         Part 1 ·.. |  running: bold, tinted
//   |           |  Tomorrow                             |  heading in the first view
//   |           |  00:00-03:00  ...                     |
//   |           |  description of the selected programme |
//   +-----------+---------------------------------------+
//
// At first a channel is listed from now to the end of tomorrow; Earlier and
// Later then step through whole local days as far as the guide reaches. The
// queries are single index seeks on the user interface's own connection, so
// they run right here.
class GuideWindow : public QWidget
{
    Q_OBJECT

public:
    struct Channel
    {
        QString title;
        QString guideId;
        QByteArray address; // what a double click or Enter tunes to
        int archiveDays = 0; // days of its archive; its past programmes are marked
    };

    // Columns of the programme list.
    enum Column { TimeColumn, TitleColumn, DetailsColumn, ColumnCount };
    // Item data of the time column: the programme's start (UTC seconds).
    static constexpr int StartRole = Qt::UserRole + 1;
    // ... and its place in the programmes listed; heading lines have neither.
    static constexpr int ProgrammeRole = Qt::UserRole + 2;

    explicit GuideWindow(GuideStore *store, QWidget *parent = nullptr);

    // The viewer's channels that have a guide, in the viewer's order.
    void setChannels(const QList<Channel> &channels);
    // Selects the channel and lists it from nowUtc to the end of tomorrow,
    // the running programme selected.
    void showChannel(const QString &guideId, qint64 nowUtc);

    // Programmes scheduled or being recorded get a red dot.
    void setRecordingLookup(recordmark::Lookup lookup) { m_recordedOf = std::move(lookup); }

    QString guideId() const { return m_guideId; }
    QDate shownDay() const { return m_day; }
    bool showsFromNow() const { return m_fromNow; }

    // The parts, for the tests and the screenshots.
    QListWidget *channelList() const { return m_channels; }
    QTreeView *programmeView() const { return m_view; }
    QStandardItemModel *programmeModel() const { return m_model; }
    QLabel *dayLabel() const { return m_dayLabel; }
    QPushButton *earlierButton() const { return m_earlier; }
    QPushButton *laterButton() const { return m_later; }
    QTextBrowser *descriptionView() const { return m_description; }

    QByteArray shownAddress() const { return m_address; }

signals:
    // Double click or Enter on a channel of the list (or on its running
    // programme): tune to it.
    void channelActivated(const QByteArray &address);
    // Double click or Enter on a programme in the channel's archive, or
    // "Watch from the start" on the running one.
    void archiveRequested(const QByteArray &address, const GuideStore::Programme &programme);
    // "Record" and "Record series" on a programme that has not ended.
    void recordRequested(const QByteArray &address, const GuideStore::Programme &programme);
    void recordSeriesRequested(const QByteArray &address, const GuideStore::Programme &programme);

public slots:
    // Queries again (the guide changed), keeping channel, day and selection.
    void refresh();
    void showEarlier();
    void showLater();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void channels_currentRowChanged(int row);
    void view_currentChanged(const QModelIndex &current);
    void view_activated(const QModelIndex &index);
    void view_customContextMenuRequested(const QPoint &pos);

private:
    qint64 now() const;
    void load(qint64 keepSelectedStart);
    void showNoGuide(const QString &line);
    void updateDescription(int programme);
    QString dayText() const;

    GuideStore *m_store = nullptr;
    QListWidget *m_channels = nullptr;
    QPushButton *m_earlier = nullptr;
    QPushButton *m_later = nullptr;
    QLabel *m_dayLabel = nullptr;
    QTreeView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTextBrowser *m_description = nullptr;

    const GuideStore::Programme *programmeAt(const QModelIndex &index) const;

    QString m_guideId;
    QByteArray m_address; // the channel shown
    int m_archiveDays = 0;
    // The now given to showChannel, moved on by the real time since, so a
    // window left open keeps its running programme right.
    qint64 m_now = 0;
    QElapsedTimer m_sinceNow;
    QDate m_day;           // local day shown
    recordmark::Lookup m_recordedOf;
    bool m_fromNow = true; // the first view: today from its start and tomorrow
    GuideStore::Coverage m_coverage;
    QList<GuideStore::Programme> m_programmes; // rows of the list, in order
};
