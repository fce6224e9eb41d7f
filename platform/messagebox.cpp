#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace MessageBox {
namespace {
Handler &handler()
{
    static Handler h;
    return h;
}
} // namespace

void show(const QString &text, const QString &title, Icon icon)
{
    Message m{text, title.isEmpty() ? QCoreApplication::applicationName() : title, icon};
    if (handler()) {
        handler()(m);
        return;
    }
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning
                    : icon == Icon::Critical  ? QMessageBox::Critical
                                              : QMessageBox::Information,
                    m.title, m.text, QMessageBox::Ok);
    // Texts may quote file names and reasons from outside: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace MessageBox
