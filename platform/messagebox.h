#pragma once

#include <QString>
#include <functional>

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

} // namespace MessageBox
