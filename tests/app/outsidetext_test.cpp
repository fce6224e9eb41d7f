// Outside text (channel and programme names, file names, addresses, reasons)
// in every place the program shows it: shown as its characters, never read
// as markup, nothing it names loaded.
#include "app/mainwindow.h"
#include "guide/guidestore.h"
#include "guide/guidewindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "platform/messagebox.h"
#include "playlists/playlistswindow.h"
#include "app/statusline.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <functional>

using testsupport::shownByQt;

namespace {

// Each text mixes markup with outside characters: an image tag that names a file, an ampersand
// beside bold tags, and a rich-text link; each must show as typed in every place.
const QString Texts[] = {
    QStringLiteral("<img src=/tmp/vistrel-outside-text.png>"),
    QStringLiteral("Fish & Chips <b>not bold</b>"),
    QStringLiteral("<qt><a href=\"file:///etc/passwd\">link</a></qt>"),
};

// A label as Qt draws it.
QString shownLabel(const QLabel *label, QStringList *asked)
{
    // Passes the label's own text and format to shownByQt, so a label set to rich text is judged
    // as Qt would render it.
    return shownByQt(label->text(), label->textFormat(), asked);
}

// A menu entry as Qt draws it: "&&" is one "&", a lone "&" marks a letter.
QString shownMenuText(QString text)
{
    // Doubled ampersands are parked as \x01 while lone ones are dropped, so "Fish && Chips" comes
    // back as "Fish & Chips" and "&Open" as "Open".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// Runs `inside` once the next modal window or popup menu is open, from its
// own event loop, then closes it.
void whileOpen(const std::function<void(QWidget *)> &inside)
{
    // A parentless timer polls every 10 ms; it must be started before the call that opens the
    // window, since the window's own event loop is what fires it.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, inside] {
        // A popup menu is preferred over a modal window when both exist; while neither is open
        // yet, the tick is ignored and polling goes on.
        QWidget *open = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                           : QApplication::activeModalWidget();
        if (!open)
            return;
        // Stopping before calling inside keeps a later tick from running it twice; closing
        // afterwards lets the call that opened the window return.
        timer->stop();
        timer->deleteLater();
        inside(open);
        open->close();
    });
    timer->start(10);
}

std::unique_ptr<MainWindow> window()
{
    // Each place builds its own window; the country selector gets a single " All" entry, made
    // current before any channel is loaded.
    auto f = std::make_unique<MainWindow>();
    f->countrySelector()->addItem(QStringLiteral(" All"));
    f->countrySelector()->setCurrentIndex(0);
    return f;
}

} // namespace

TEST(OutsideText, IsShownAsWrittenEverywhere)
{
    testsupport::WorkDir dir;
    // One channel record, so that button 0 exists for the tool tip place.
    dir.write(QStringLiteral("uninit.dll"), "One;News`http://127.0.0.1/one``");
    QTemporaryDir cache;

    using Place = std::function<QString(const QString &text, QStringList *asked)>;
    const struct {
        const char *where;
        Place shown;
    } places[] = {
        {"a channel button's tip",
         [](const QString &text, QStringList *asked) {
             auto f = window();
             f->loadChannelsFromFile();
             f->loadChannels(false);
             // Every channel's guide line becomes "Now: " plus the text, and refreshing the tips
             // puts it into button 0's tool tip.
             f->setGuideLines([text](const QByteArray &, const QString &, bool) { return QStringLiteral("Now: ") + text; });
             f->refreshGuideTips();
             return shownByQt(f->channelButtons()[0]->toolTip(), Qt::AutoText, asked);
         }},
        {"the status line",
         [](const QString &text, QStringList *asked) {
             auto f = window();
             f->setStatusText(QStringLiteral("Playlist %1 could not be read").arg(text), true);
             const StatusLine *line = f->findChild<StatusLine *>();
             QStringList tipAsked;
             const QString tip = shownByQt(line->toolTip(), Qt::AutoText, &tipAsked);
             *asked = tipAsked;
             const QString label = shownLabel(line, &tipAsked);
             *asked += tipAsked;
             // The text appears in both the tool tip and the label; when they agree one copy is
             // returned, otherwise both are joined, and asked collects what either would load.
             return tip == label ? label : tip + QStringLiteral(" | ") + label;
         }},
        {"the guide window",
         [&cache](const QString &text, QStringList *asked) {
             GuideStore store(cache.filePath(QStringLiteral("guide.sqlite")));
             const qint64 now = 1797170400; // 2026-12-13 14:00 UTC
             store.beginSource(QStringLiteral("/guide.xml"), {}, now);
             store.addChannel({QStringLiteral("a.tv"), {QStringLiteral("A")}, {}});
             GuideStore::Programme p;
             p.channel = QStringLiteral("a.tv");
             // The programme runs from ten minutes before now to fifty minutes after, so
             // showChannel at now finds it running.
             p.start = now - 600;
             p.stop = now + 3000;
             p.title = text;
             p.description = text;
             store.addProgramme(p);
             store.commitSource();
             GuideWindow w(&store);
             w.setChannels({{text, QStringLiteral("a.tv"), "http://127.0.0.1/one"}});
             w.showChannel(QStringLiteral("a.tv"), now);
             QStringList shown;
             for (const QTreeView *view : w.findChildren<QTreeView *>())
                 for (int i = 0; i < view->model()->rowCount(); ++i)
                     shown << view->model()->index(i, GuideWindow::TitleColumn).data().toString();
             // The running programme's title in the list and in the details.
             const QTextBrowser *description = w.findChild<QTextBrowser *>();
             asked->clear();
             // A title missing from every list yields an empty string, which fails the contains
             // check; otherwise the details pane's plain text is judged.
             return shown.contains(text) ? description->toPlainText() : QString();
         }},
        {"the playlists window",
         [](const QString &text, QStringList *asked) {
             PlaylistsWindow w;
             // Slashes are stripped so the text stays a single file name inside /home/viewer/.
             w.setSources({QStringLiteral("/home/viewer/") + QString(text).remove(QLatin1Char('/')) + QStringLiteral(".m3u")});
             asked->clear();
             // Stripping slashes from the item also drops the folder separators, so the item can
             // be compared with the slash-free expected text.
             return w.findChild<QListWidget *>()->item(0)->text().remove(QLatin1Char('/')) ;
         }},
        {"a message box",
         [](const QString &text, QStringList *asked) {
             QString shown;
             // Armed before the box opens; it reads the message label that QMessageBox names
             // qt_msgbox_label.
             whileOpen([&](QWidget *open) {
                 if (auto *label = open->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                     shown = shownLabel(label, asked);
             });
             MessageBox::show(QStringLiteral("Unable to update your favorites. ") + text);
             return shown;
         }},
        {"the panel's menu",
         [](const QString &text, QStringList *asked) {
             auto f = window();
             // The text goes into a playlist's name and into a guide address's query, and the
             // panel menu is expected to list both.
             f->setPlaylistSources({{QStringLiteral("http://127.0.0.1/list.m3u"), text}});
             f->setGuideSources({QStringLiteral("http://127.0.0.1/guide.xml?") + text});
             QStringList shown;
             whileOpen([&](QWidget *open) {
                 for (const QMenu *sub : open->findChildren<QMenu *>())
                     for (const QAction *a : sub->actions())
                         shown << shownMenuText(a->text());
             });
             // A mouse context menu event at the first number label's centre, in window
             // coordinates, opens the panel menu; whileOpen then gathers the entries of every
             // submenu.
             const QPoint at = f->numberLabels()[0]->geometry().center();
             QContextMenuEvent event(QContextMenuEvent::Mouse, at, f->mapToGlobal(at));
             QApplication::sendEvent(f.get(), &event);
             asked->clear();
             return shown.join(QLatin1Char('|'));
         }},
    };
    for (const auto &place : places) {
        for (const QString &text : Texts) {
            // Failures name the place and the text that broke it.
            SCOPED_TRACE(std::string(place.where) + ": " + text.toStdString());
            QStringList asked;
            const QString shown = place.shown(text, &asked);
            // Only the playlists place drops slashes from the expected text, matching what its
            // file name and list item lost.
            const QString expected = QString(text).remove(place.where == std::string("the playlists window") ? QStringLiteral("/") : QString());
            EXPECT_TRUE(shown.contains(expected)) << shown.toStdString();
            // A non-empty asked list means that drawing the text would load something it names.
            EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        }
    }
}
