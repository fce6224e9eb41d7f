#pragma once

#include "recording/recordingstore.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

// The recordings: scheduled, recording, done, failed and interrupted ones
// with their reasons. A finished one plays in the main window.
class RecordingsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingsWindow(QWidget *parent = nullptr);

    void setRecordings(const QList<RecordingStore::Recording> &recordings);
    void setFolder(const QString &folder);
    // The state column's text of a recording.
    static QString stateText(const RecordingStore::Recording &recording);
    // A stored reason in the viewer's language where it is one of ours.
    static QString reasonText(const QString &reason);

signals:
    void playRequested(const QString &file, const QString &title);
    void stopRequested(qint64 id);
    void removeRequested(qint64 id);
    void removeSeriesRequested(qint64 seriesId);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateButtons();
    void playCurrent();
    qint64 currentId() const;
    const RecordingStore::Recording *current() const;

    QTreeWidget *m_list;
    QLabel *m_folder;
    QPushButton *m_play;
    QPushButton *m_stop;
    QPushButton *m_remove;
    QPushButton *m_removeSeries;
    QList<RecordingStore::Recording> m_recordings;
};
