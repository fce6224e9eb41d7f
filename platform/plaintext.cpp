#include "platform/plaintext.h"

#include <QTextDocument>

namespace plaintext {

QString toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped, line breaks kept; "<qt>" makes the tip read it as rich text.
    return QStringLiteral("<qt>") + Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) + QStringLiteral("</qt>");
}

QString menuText(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace plaintext
