#pragma once

#include <QByteArrayView>
#include <QString>

// Outside text (channel and programme names, addresses, reasons) shown where
// Qt would read markup: a tool tip takes text that looks like HTML as rich
// text, so a title "<img src=/dev/zero>" would be loaded as a picture. Such
// text is turned into rich text that shows exactly its characters.
namespace plaintext {

QString toolTip(const QString &text);

// Whether outside bytes are text at all: no NUL, and control characters
// (other than tab and line breaks) at most one in a hundred bytes. Random or
// binary data fails; text in any 8-bit encoding or UTF-8 passes.
bool looksLikeText(QByteArrayView bytes);

} // namespace plaintext
