#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every modal message of the program goes through here, so tests can read
// the text and answer it without a person at the screen.
namespace MessageBox {

enum class Icon { Information, Exclamation, Critical };

struct Message {
    QString text;
    QString title;
    Icon icon = Icon::Information;
};

using Handler = std::function<void(const Message &)>;

// Shows an OK-only modal box. The title defaults to the application's name.
void show(const QString &text, const QString &title = {}, Icon icon = Icon::Information);

// Replaces the interactive box (tests); an empty handler restores it.
void setHandler(Handler handler);

// A yes-or-no question over parent, without a nested event loop: answered
// is called once with the viewer's answer (false when the box is closed).
// yes names the action ("Replace", "Stop and close").
void ask(QWidget *parent, const QString &text, const QString &yes, std::function<void(bool)> answered);

// Answers questions instead of the viewer (tests); empty restores the box.
using QuestionHandler = std::function<bool(const Message &)>;
void setQuestionHandler(QuestionHandler handler);

} // namespace MessageBox
