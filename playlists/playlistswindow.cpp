#include "playlists/playlistswindow.h"

#include "platform/logging.h"
#include "playlists/playlistlibrary.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

PlaylistsWindow::PlaylistsWindow(QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_remove(new QPushButton(tr("Remove"), this))
    , m_refresh(new QPushButton(tr("Refresh"), this))
{
    setWindowTitle(tr("Playlists"));
    m_list->setAccessibleName(tr("Playlists"));
    setModal(false);
    resize(520, 280);
    auto *addFile = new QPushButton(tr("Add file…"), this);
    auto *addAddress = new QPushButton(tr("Add address…"), this);
    auto *close = new QPushButton(tr("Close"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {addFile, addAddress, m_remove, m_refresh})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(addFile, &QPushButton::clicked, this, &PlaylistsWindow::addFile_clicked);
    connect(addAddress, &QPushButton::clicked, this, &PlaylistsWindow::addAddress_clicked);
    connect(m_remove, &QPushButton::clicked, this, &PlaylistsWindow::remove_clicked);
    connect(m_refresh, &QPushButton::clicked, this, &PlaylistsWindow::refresh_clicked);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_remove->setEnabled(row >= 0);
        m_refresh->setEnabled(row >= 0);
    });
    m_remove->setEnabled(false);
    m_refresh->setEnabled(false);
}

void PlaylistsWindow::setSources(const QStringList &addresses)
{
    const QString selected = selectedAddress();
    m_list->clear();
    for (const QString &a : addresses) {
        auto *item = new QListWidgetItem(PlaylistLibrary::displayName(a) + QStringLiteral("\n    ") +
                                         logging::maskedAddress(a));
        item->setData(Qt::UserRole, a);
        m_list->addItem(item);
        if (a == selected)
            m_list->setCurrentItem(item);
    }
}

QString PlaylistsWindow::selectedAddress() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString PlaylistsWindow::askForFile(QWidget *parent, const QString &folder)
{
    return QFileDialog::getOpenFileName(parent, tr("Add playlist file"), folder,
                                        tr("Playlists (*.m3u *.m3u8);;All files (*)"));
}

QString PlaylistsWindow::askForAddress(QWidget *parent)
{
    bool ok = false;
    const QString address = QInputDialog::getText(parent, tr("Add playlist address"),
                                                  tr("Address of an M3U playlist (http or https):"),
                                                  QLineEdit::Normal, QString(), &ok);
    return ok ? address.trimmed() : QString();
}

void PlaylistsWindow::addFile_clicked()
{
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
    const QString a = selectedAddress();
    if (!a.isEmpty())
        emit removeRequested(a);
}

void PlaylistsWindow::refresh_clicked()
{
    const QString a = selectedAddress();
    if (!a.isEmpty())
        emit refreshRequested(a);
}
