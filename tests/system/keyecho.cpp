// Another X client for the keyboard tests: a focused window that reports
// every key it receives on stdout.
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <cstdio>

namespace {

class EchoWindow : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *e) override { report("press", e); }
    void keyReleaseEvent(QKeyEvent *e) override { report("release", e); }
    void focusInEvent(QFocusEvent *) override { line("focus"); }

private:
    static void report(const char *what, QKeyEvent *e)
    {
        // Auto-repeat events are dropped, so a held key prints exactly one press line and one
        // release line; the keyboard test counts these lines exactly.
        if (e->isAutoRepeat())
            return;
        // The key is printed as QKeySequence text, e.g. Qt::Key_Escape becomes "Esc" and Qt::Key_A
        // becomes "A".
        const QByteArray name = QKeySequence(e->key()).toString().toUtf8();
        std::printf("%s %s\n", what, name.constData());
        // Flushes after each line because stdout into a pipe is block-buffered, and the reading
        // test would otherwise see nothing until the process exits.
        std::fflush(stdout);
    }
    static void line(const char *text)
    {
        std::printf("%s\n", text);
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    EchoWindow w;
    w.setWindowTitle(QStringLiteral("keyecho"));
    w.setFocusPolicy(Qt::StrongFocus);
    w.resize(300, 200);
    w.move(700, 100);
    w.show();
    // Prints the native window id so the test can activate this window with xdotool.
    std::printf("ready %llu\n", static_cast<unsigned long long>(w.winId()));
    std::fflush(stdout);
    return app.exec();
}
