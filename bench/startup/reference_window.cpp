// The reference for start-up time: the least a Qt Widgets program does to
// put one top-level window of the main window's size on screen.

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Reference"));
    w.resize(800, 600);
    w.show();
    return QApplication::exec();
}
