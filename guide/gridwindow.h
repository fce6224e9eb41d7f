#pragma once

#include "guide/gridview.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;

// "Grid guide": the groups of the list on the left, every channel of the
// list shown against time, and the selected programme's details below.
//
//   +---------+--------------------------------------+
//   | All     |  GridView                            |
//   | News    |                                      |
//   | Sport   |                                      |
//   +---------+--------------------------------------+
//   | 21:00-22:00  Title · episode                   |
//   | description · categories                        |
//   +------------------------------------------------+
//
// Choosing a group asks the owner to show that group's channels; the rows
// follow the list shown.
class GridWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GridWindow(const QString &storePath, QWidget *parent = nullptr);

    GridView *view() const { return m_view; }
    // The groups to choose from (the selector's), and the one applied
    // (empty: all).
    void setGroups(const QStringList &groups, const QString &current);
    QString detailsText() const;

signals:
    void groupChosen(const QString &group); // empty: all channels
    void channelActivated(const QByteArray &address);
    void archiveRequested(const QByteArray &address, const GuideStore::Programme &programme);
    void recordRequested(const QByteArray &address, const GuideStore::Programme &programme);
    void recordSeriesRequested(const QByteArray &address, const GuideStore::Programme &programme);
    void channelGuideRequested(const QByteArray &address);
    void favouriteRequested(const QByteArray &address);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showDetails();

    QListWidget *m_groups;
    GridView *m_view;
    QLabel *m_details;
    bool m_fillingGroups = false;
};
