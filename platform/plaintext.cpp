#include "plaintext.h"

#include <QTextDocument>

namespace plaintext {

QString toolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped, line breaks kept; "<qt>" makes the tip read it as rich text.
    return QStringLiteral("<qt>") + Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) + QStringLiteral("</qt>");
}

bool looksLikeText(QByteArrayView bytes)
{
    qsizetype controls = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return false;
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            ++controls;
    }
    return controls * 100 <= bytes.size();
}

} // namespace plaintext
