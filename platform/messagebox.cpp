/*
 * Routes every modal message and yes-or-no question either to a replaceable handler held in a
 * function-local static, or to a plain-text QMessageBox. setHandler() and setQuestionHandler()
 * fill those statics; while one is set, show() or ask() calls it and opens no box. show() blocks
 * in exec(), while ask() opens a self-deleting box and reports the answer later from its finished
 * signal.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QPushButton>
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
    // An empty title becomes the application's name, for a handler as well as for the box.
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

namespace {
QuestionHandler &questionHandler()
{
    static QuestionHandler h;
    return h;
}
} // namespace

void ask(QWidget *parent, const QString &text, const QString &yes, std::function<void(bool)> answered)
{
    const Message m{text, QCoreApplication::applicationName(), Icon::Information};
    if (questionHandler()) {
        // A question handler answers at once, so answered runs before ask() returns; with the box
        // it runs later.
        answered(questionHandler()(m));
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, m.title, m.text, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *accept = box->addButton(yes, QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    // Enter and Escape both choose Cancel, so only the yes button can confirm.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, accept, answered = std::move(answered)](int) {
        // Cancel, Escape and closing the window all leave clickedButton() different from accept,
        // giving false.
        answered(box->clickedButton() == accept);
    });
    box->open();
}

void setQuestionHandler(QuestionHandler h)
{
    questionHandler() = std::move(h);
}

} // namespace MessageBox
