#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// "Playlists": the viewer's playlist sources with their names and addresses
// (credentials masked), then the provider accounts with their status, and
// Add, Remove and Refresh. It only asks; whoever owns the playlists and
// accounts does it and sends the new lists back.
class PlaylistsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PlaylistsWindow(QWidget *parent = nullptr);

    void setSources(const QStringList &addresses);
    // An account as shown: its name and a line of status (expiry,
    // connections, what is wrong).
    struct AccountRow
    {
        QString id;
        QString title;
        QString details;
    };
    void setAccounts(const QList<AccountRow> &accounts);
    // What the channel playing is (resolution, codecs, rates, its address
    // masked), under the list; plain text.
    void setStreamInfo(const QString &text);
    QString streamInfo() const;

    // The standard dialogs that ask for a playlist; empty when cancelled.
    static QString askForFile(QWidget *parent, const QString &folder = {});
    // Where its "Add file" dialog opens (empty: the home folder).
    void setPlaylistFolder(const QString &folder) { m_folder = folder; }
    static QString askForAddress(QWidget *parent);

signals:
    void addRequested(const QString &fileOrAddress);
    void removeRequested(const QString &address);
    void refreshRequested(const QString &address);
    void addAccountRequested();
    void removeAccountRequested(const QString &id);
    void refreshAccountRequested(const QString &id);
    void editAccountRequested(const QString &id);

private slots:
    void addFile_clicked();
    void addAddress_clicked();
    void remove_clicked();
    void refresh_clicked();
    void edit_clicked();

private:
    enum Kind { Playlist = 1, AccountKind = 2 };
    QString selectedAddress(Kind *kind = nullptr) const;
    void fill();

    QListWidget *m_list;
    QLabel *m_streamInfo;
    QPushButton *m_remove;
    QPushButton *m_refresh;
    QPushButton *m_edit;
    QString m_folder;
    QStringList m_sources;
    QList<AccountRow> m_accounts;
};
