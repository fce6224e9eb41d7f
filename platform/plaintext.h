#pragma once

#include <QString>

// Outside text (channel and programme names, addresses, reasons) shown where
// Qt would read markup: a tool tip takes text that looks like HTML as rich
// text, so a title "<img src=/dev/zero>" would be loaded as a picture. Such
// text is turned into rich text that shows exactly its characters.
namespace plaintext {

QString toolTip(const QString &text);
// For a menu entry: "&" is shown, not read as the entry's shortcut letter.
QString menuText(const QString &text);

} // namespace plaintext
