// Run with LANGUAGE=de (see CMakeLists.txt): the program's texts in German,
// from the translations compiled into it.
#include "app/mainwindow.h"
#include "controls/gxbuttons/gxbuttons.h"
#include "app/translations.h"
#include "recording/recordingswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Translations, GermanMenusAndTips)
{
    const QString language = translations::install(*QCoreApplication::instance());
    ASSERT_TRUE(language.startsWith(QLatin1String("de"))) << "LANGUAGE=" << qgetenv("LANGUAGE").constData();
    MainWindow form;
    form.countrySelector()->addItem(QStringLiteral(" All"));
    // Tool tips of the mode and volume buttons.
    QStringList tips;
    for (const QWidget *w : form.findChildren<gxButtons_H *>())
        tips << w->toolTip();
    EXPECT_TRUE(tips.contains(QStringLiteral("Vollbild"))) << tips.join('|').toStdString();
    EXPECT_TRUE(tips.contains(QStringLiteral("Lauter"))) << tips.join('|').toStdString();

    // The channel panel's menu, as a right-click opens it.
    QStringList entries;
    auto *timer = new QTimer(&form);
    QObject::connect(timer, &QTimer::timeout, [&] {
        QWidget *menu = QApplication::activePopupWidget();
        if (!menu)
            return;
        timer->stop();
        for (const QAction *a : menu->actions())
            entries << a->text();
        menu->close();
    });
    timer->start(10);
    const QPoint at = form.numberLabels()[0]->geometry().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.mapToGlobal(at));
    QApplication::sendEvent(&form, &event);
    EXPECT_TRUE(entries.contains(QStringLiteral("Suchen…"))) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Wiedergabelisten…"))) << entries.join('|').toStdString();
    // Texts the viewer's data brings stay as they are: the country item.
    EXPECT_EQ(form.countrySelector()->itemText(0), QStringLiteral(" All"));

    // A reason kept in English by an earlier run reads in German; one the
    // program does not know stays as written.
    EXPECT_EQ(RecordingsWindow::reasonText(QStringLiteral("The program stopped while recording")),
              QStringLiteral("Das Programm endete während der Aufnahme"));
    EXPECT_EQ(RecordingsWindow::reasonText(QStringLiteral("HTTP 404")), QStringLiteral("HTTP 404"));
}
