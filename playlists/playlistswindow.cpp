/*
 * Shows the playlist sources and the provider accounts in one list and turns button clicks into
 * request signals; it changes nothing itself. Each row stores its key (an address or an account
 * id) and its kind in two item data roles. fill() rebuilds the list from both remembered lists and
 * keeps the selected row when the same key and kind come back. The Remove, Refresh and Edit
 * buttons follow the current row.
 */
#include "playlists/playlistswindow.h"

#include "platform/logging.h"
#include "playlists/playlistlibrary.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

PlaylistsWindow::PlaylistsWindow(QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_streamInfo(new QLabel(this))
    , m_remove(new QPushButton(tr("Remove"), this))
    , m_refresh(new QPushButton(tr("Refresh"), this))
    , m_edit(new QPushButton(tr("Edit…"), this))
{
    setWindowTitle(tr("Playlists"));
    m_list->setAccessibleName(tr("Playlists and accounts"));
    m_list->setObjectName(QStringLiteral("sources"));
    setModal(false);
    resize(520, 280);
    auto *addFile = new QPushButton(tr("Add file…"), this);
    auto *addAddress = new QPushButton(tr("Add address…"), this);
    auto *addAccount = new QPushButton(tr("Add account…"), this);
    addAccount->setObjectName(QStringLiteral("addAccount"));
    auto *close = new QPushButton(tr("Close"), this);
    auto *buttons = new QHBoxLayout;
    m_edit->setObjectName(QStringLiteral("editAccount"));
    m_edit->setToolTip(tr("Change the account's server, user name, password or user agent"));
    for (QPushButton *b : {addFile, addAddress, addAccount, m_edit, m_remove, m_refresh})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    // Stream texts are outside input: never read as markup.
    m_streamInfo->setObjectName(QStringLiteral("streamInfo"));
    m_streamInfo->setTextFormat(Qt::PlainText);
    // Selectable so the text can be copied, never edited.
    m_streamInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_streamInfo->setAccessibleName(tr("The channel playing"));
    m_streamInfo->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_streamInfo);
    layout->addLayout(buttons);

    connect(addFile, &QPushButton::clicked, this, &PlaylistsWindow::addFile_clicked);
    connect(addAddress, &QPushButton::clicked, this, &PlaylistsWindow::addAddress_clicked);
    connect(addAccount, &QPushButton::clicked, this, &PlaylistsWindow::addAccountRequested);
    connect(m_remove, &QPushButton::clicked, this, &PlaylistsWindow::remove_clicked);
    connect(m_refresh, &QPushButton::clicked, this, &PlaylistsWindow::refresh_clicked);
    connect(m_edit, &QPushButton::clicked, this, &PlaylistsWindow::edit_clicked);
    // Close only hides, so the dialog and its lists survive until it is shown again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // Edit needs a selected row of the account kind; the Playlist default only matters when no row
    // is current, since selectedAddress then leaves kind as it is.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_remove->setEnabled(row >= 0);
        m_refresh->setEnabled(row >= 0);
        Kind kind = Playlist;
        m_edit->setEnabled(!selectedAddress(&kind).isEmpty() && kind == AccountKind);
    });
    // No row is current yet, so the buttons start disabled until currentRowChanged fires.
    m_remove->setEnabled(false);
    m_refresh->setEnabled(false);
    m_edit->setEnabled(false);
}

void PlaylistsWindow::setSources(const QStringList &addresses)
{
    // Each setter rebuilds the whole list, and sources always come before accounts.
    m_sources = addresses;
    fill();
}

void PlaylistsWindow::setStreamInfo(const QString &text)
{
    m_streamInfo->setText(text);
}

QString PlaylistsWindow::streamInfo() const
{
    return m_streamInfo->text();
}

void PlaylistsWindow::setAccounts(const QList<AccountRow> &accounts)
{
    m_accounts = accounts;
    fill();
}

void PlaylistsWindow::fill()
{
    Kind selectedKind = Playlist;
    // Read before clear(), which drops the current item; the kind check keeps a playlist and an
    // account with the same key apart.
    const QString selected = selectedAddress(&selectedKind);
    m_list->clear();
    auto add = [&](const QString &text, const QString &key, Kind kind) {
        auto *item = new QListWidgetItem(text);
        // UserRole holds the key and UserRole + 1 holds the Kind as an int; selectedAddress reads
        // the same roles.
        item->setData(Qt::UserRole, key);
        item->setData(Qt::UserRole + 1, int(kind));
        m_list->addItem(item);
        // clear() has set the current row to -1, so restoring the selection fires
        // currentRowChanged and the buttons follow it again.
        if (key == selected && kind == selectedKind)
            m_list->setCurrentItem(item);
    };
    for (const QString &a : std::as_const(m_sources))
        add(PlaylistLibrary::displayName(a) + QStringLiteral("\n    ") + logging::maskedAddress(a), a, Playlist);
    for (const AccountRow &a : std::as_const(m_accounts))
        add(a.title + QStringLiteral("\n    ") + a.details, a.id, AccountKind);
}

QString PlaylistsWindow::selectedAddress(Kind *kind) const
{
    const QListWidgetItem *item = m_list->currentItem();
    // When nothing is selected, kind keeps the caller's value and the key comes back empty.
    if (kind && item)
        *kind = Kind(item->data(Qt::UserRole + 1).toInt());
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString PlaylistsWindow::askForFile(QWidget *parent, const QString &folder)
{
    // Empty would be the working folder: the program runs in its data folder.
    return QFileDialog::getOpenFileName(parent, tr("Add playlist file"), folder.isEmpty() ? QDir::homePath() : folder,
                                        tr("Playlists (*.m3u *.m3u8);;All files (*)"));
}

QString PlaylistsWindow::askForAddress(QWidget *parent)
{
    bool ok = false;
    const QString address = QInputDialog::getText(parent, tr("Add playlist address"),
                                                  tr("Address of an M3U playlist (http or https):"),
                                                  QLineEdit::Normal, QString(), &ok);
    // Cancel gives an empty string, and an answer of only spaces also ends up empty, so callers
    // treat both as no answer.
    return ok ? address.trimmed() : QString();
}

void PlaylistsWindow::addFile_clicked()
{
    // The choice is not checked here; whoever handles addRequested decides whether to accept it.
    const QString file = askForFile(this, m_folder);
    if (!file.isEmpty())
        emit addRequested(file);
}

void PlaylistsWindow::addAddress_clicked()
{
    const QString address = askForAddress(this);
    if (!address.isEmpty())
        emit addRequested(address);
}

void PlaylistsWindow::remove_clicked()
{
    Kind kind = Playlist;
    const QString a = selectedAddress(&kind);
    if (a.isEmpty())
        return;
    // Account rows send their id and playlist rows their address, each on its own signal.
    if (kind == AccountKind)
        emit removeAccountRequested(a);
    else
        emit removeRequested(a);
}

void PlaylistsWindow::refresh_clicked()
{
    Kind kind = Playlist;
    const QString a = selectedAddress(&kind);
    if (a.isEmpty())
        return;
    if (kind == AccountKind)
        emit refreshAccountRequested(a);
    else
        emit refreshRequested(a);
}

void PlaylistsWindow::edit_clicked()
{
    Kind kind = Playlist;
    const QString a = selectedAddress(&kind);
    // The kind check repeats the rule that enables the Edit button.
    if (!a.isEmpty() && kind == AccountKind)
        emit editAccountRequested(a);
}
