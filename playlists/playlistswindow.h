#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// "Playlists": the viewer's playlist sources with their names and addresses
// (credentials masked), and Add, Remove and Refresh. It only asks; whoever
// owns the playlists does it and sends the new list back.
class PlaylistsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PlaylistsWindow(QWidget *parent = nullptr);

    void setSources(const QStringList &addresses);

    // The standard dialogs that ask for a playlist; empty when cancelled.
    static QString askForFile(QWidget *parent, const QString &folder = {});
    // Where its "Add file" dialog opens (empty: the home folder).
    void setPlaylistFolder(const QString &folder) { m_folder = folder; }
    static QString askForAddress(QWidget *parent);

signals:
    void addRequested(const QString &fileOrAddress);
    void removeRequested(const QString &address);
    void refreshRequested(const QString &address);

private slots:
    void addFile_clicked();
    void addAddress_clicked();
    void remove_clicked();
    void refresh_clicked();

private:
    QString selectedAddress() const;

    QListWidget *m_list;
    QPushButton *m_remove;
    QPushButton *m_refresh;
    QString m_folder;
};
