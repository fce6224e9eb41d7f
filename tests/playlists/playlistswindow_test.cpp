// The playlist file dialog opens where the viewer keeps playlists: the
// chosen folder, else the home folder (never the program's working folder,
// which is its data folder).
#include "playlists/playlistswindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The folder the dialog shows when it opens.
QString openedIn(const QString &folder)
{
    QString shown;
    QTimer::singleShot(200, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible()) {
                shown = dialog->directory().absolutePath();
                dialog->reject();
            }
        }
    });
    PlaylistsWindow::askForFile(nullptr, folder);
    return shown;
}

} // namespace

TEST(PlaylistsWindow, FileDialogOpensInTheChosenFolderElseHome)
{
    // Qt's own dialog, whatever the desktop offers, so the test can read it.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QTemporaryDir working;
    QTemporaryDir chosen;
    const QString before = QDir::currentPath();
    QDir::setCurrent(working.path());
    EXPECT_EQ(openedIn({}), QDir::homePath());
    EXPECT_EQ(openedIn(chosen.path()), QDir(chosen.path()).absolutePath());
    QDir::setCurrent(before);
}
