/*
 * Walks JSON text in one pass, with the caller driving it through enterObject/enterArray,
 * nextKey/nextElement, value() and skip(). A stack of Container flags, one per open level, records
 * whether the next member still needs a comma; separatorBefore pops a level at its closing
 * bracket. Every step reads through peek(), which skips white space and gives 0 once anything has
 * failed. fail() records the offset of the first error only, so after it each later step fails
 * too.
 */
#include "accounts/jsonscanner.h"

#include <cstring>

// Only a view is held, so the bytes must outlive the scanner.
JsonScanner::JsonScanner(QByteArrayView json)
    : m_json(json)
{
}

// Only the four JSON white-space bytes are skipped.
void JsonScanner::skipSpace()
{
    while (m_pos < m_json.size()) {
        const char c = m_json[m_pos];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return;
        ++m_pos;
    }
}

// Only the first error's offset is kept. It always returns false, so callers can end with return
// fail().
bool JsonScanner::fail()
{
    if (!m_failed) {
        m_failed = true;
        m_errorAt = m_pos;
    }
    return false;
}

// A 0 at the end or after an error matches no opening character, so every comparison a caller
// makes with it fails.
char JsonScanner::peek()
{
    if (m_failed)
        return 0;
    skipSpace();
    return m_pos < m_json.size() ? m_json[m_pos] : 0;
}

bool JsonScanner::expect(char c)
{
    if (peek() != c)
        return fail();
    ++m_pos;
    return true;
}

bool JsonScanner::enterObject()
{
    // The depth test comes first, so at MaxDepth even a well-formed '{' is an error; skip() avoids
    // this by switching to skipByBrackets.
    if (m_depth >= MaxDepth || !expect('{'))
        return fail();
    m_stack[m_depth++] = {true, true};
    return true;
}

bool JsonScanner::enterArray()
{
    if (m_depth >= MaxDepth || !expect('['))
        return fail();
    m_stack[m_depth++] = {false, true};
    return true;
}

// Before a member or element: the container's end (popped, *more false), or
// the comma any but the first needs.
bool JsonScanner::separatorBefore(char closing, bool *more)
{
    *more = false;
    if (m_depth == 0)
        return fail();
    Container &top = m_stack[m_depth - 1];
    const char c = peek();
    if (c == closing) {
        ++m_pos;
        --m_depth;
        return true;
    }
    // first is cleared only after the comma check, so in "[1 2]" the second element fails for want
    // of a comma.
    if (!top.first && !expect(','))
        return false;
    top.first = false;
    *more = true;
    return true;
}

bool JsonScanner::nextKey(QByteArray *key)
{
    // Only an object may be the innermost container here.
    if (m_failed || m_depth == 0 || !m_stack[m_depth - 1].object)
        return fail();
    bool more = false;
    if (!separatorBefore('}', &more) || !more)
        return false;
    // Keys must be strings; they are read as raw UTF-8 with escapes resolved.
    if (peek() != '"')
        return fail();
    return string(key, nullptr) && expect(':');
}

bool JsonScanner::nextElement()
{
    if (m_failed || m_depth == 0 || m_stack[m_depth - 1].object)
        return fail();
    bool more = false;
    if (!separatorBefore(']', &more) || !more)
        return false;
    // "[1,]" is not JSON.
    return peek() != ']' || fail();
}

namespace {

// Gives -1 for any byte that is not a hex digit.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Encodes one code point as UTF-8; for example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8(QByteArray *out, char32_t u)
{
    if (u < 0x80) {
        out->append(char(u));
    } else if (u < 0x800) {
        out->append(char(0xC0 | (u >> 6)));
        out->append(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out->append(char(0xE0 | (u >> 12)));
        out->append(char(0x80 | ((u >> 6) & 0x3F)));
        out->append(char(0x80 | (u & 0x3F)));
    } else {
        out->append(char(0xF0 | (u >> 18)));
        out->append(char(0x80 | ((u >> 12) & 0x3F)));
        out->append(char(0x80 | ((u >> 6) & 0x3F)));
        out->append(char(0x80 | (u & 0x3F)));
    }
}

} // namespace

// A string at m_pos (its opening quote), as UTF-8 bytes into *raw or as
// text into *text. Most strings have no escapes and are copied in one go.
bool JsonScanner::string(QByteArray *raw, QString *text)
{
    // Callers have already seen the quote through peek().
    ++m_pos; // the opening quote
    const qsizetype start = m_pos;
    const char *data = m_json.data();
    const qsizetype size = m_json.size();
    qsizetype i = start;
    // Fast path: scan to the first quote or backslash.
    while (i < size && data[i] != '"' && data[i] != '\\')
        ++i;
    if (i < size && data[i] == '"') {
        m_pos = i + 1;
        if (raw)
            *raw = QByteArray(data + start, i - start);
        if (text)
            *text = QString::fromUtf8(data + start, i - start);
        return true;
    }
    // The slow path starts with the bytes already scanned and then resolves escapes one by one.
    QByteArray out(data + start, i - start);
    while (i < size) {
        const char c = data[i];
        if (c == '"') {
            m_pos = i + 1;
            if (text)
                *text = QString::fromUtf8(out);
            if (raw)
                *raw = std::move(out);
            return true;
        }
        if (c != '\\') {
            out.append(c);
            ++i;
            continue;
        }
        // A backslash at the very end leaves the loop and fails as a cut-off string.
        if (++i >= size)
            break;
        const char e = data[i++];
        switch (e) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '/': out.append('/'); break;
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u': {
            // Reads exactly four hex digits at i and moves i only on success.
            auto unit = [&](char32_t *u) {
                if (i + 4 > size)
                    return false;
                char32_t v = 0;
                for (int k = 0; k < 4; ++k) {
                    const int d = hexDigit(data[i + k]);
                    if (d < 0)
                        return false;
                    v = v * 16 + char32_t(d);
                }
                i += 4;
                *u = v;
                return true;
            };
            char32_t u = 0;
            if (!unit(&u)) {
                // The error offset points just past the bad escape.
                m_pos = i;
                return fail();
            }
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < size && data[i] == '\\' && data[i + 1] == 'u') {
                const qsizetype back = i;
                i += 2;
                char32_t low = 0;
                if (unit(&low) && low >= 0xDC00 && low <= 0xDFFF)
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                else
                    i = back; // the next escape is read on its own
            }
            // A lone half of a pair is no character.
            appendUtf8(&out, u >= 0xD800 && u <= 0xDFFF ? char32_t(0xFFFD) : u);
            break;
        }
        default:
            // Not JSON, but a document reader takes it as the character
            // itself, and panels have been seen to write "\'".
            out.append(e);
            break;
        }
    }
    // The input ended before a closing quote, so the error is placed at its end.
    m_pos = size;
    return fail(); // cut off inside the string
}

// Takes an optional minus, digits, a fraction and an exponent; a lone "-" or an "e" without digits
// fails.
bool JsonScanner::number(QJsonValue *out)
{
    const qsizetype start = m_pos;
    const char *data = m_json.data();
    const qsizetype size = m_json.size();
    qsizetype i = m_pos;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < size && data[i] >= '0' && data[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < size && data[i] == '-')
        ++i;
    const bool integerDigits = digits();
    bool whole = true;
    if (i < size && data[i] == '.') {
        ++i;
        whole = false;
        // "1." and ".5" are taken and "." is not, as by a document reader.
        if (!digits() && !integerDigits)
            return fail();
    } else if (!integerDigits) {
        return fail();
    }
    if (i < size && (data[i] == 'e' || data[i] == 'E')) {
        ++i;
        whole = false;
        if (i < size && (data[i] == '+' || data[i] == '-'))
            ++i;
        if (!digits())
            return fail();
    }
    m_pos = i;
    const QByteArrayView text(data + start, i - start);
    bool ok = false;
    // Whole numbers try qint64 first; 9223372036854775808 does not fit and becomes a double.
    if (whole) {
        const qint64 n = text.toLongLong(&ok);
        if (ok) {
            *out = QJsonValue(n);
            return true;
        }
    }
    // Out of a double's range (1e400): refused, as by a document reader.
    const double d = text.toDouble(&ok);
    if (!ok)
        return fail();
    *out = QJsonValue(d);
    return true;
}

// The byte after the word is not checked here; whatever follows is judged by the next call.
bool JsonScanner::literal(const char *word)
{
    const qsizetype n = qsizetype(std::strlen(word));
    if (m_json.size() - m_pos < n || std::memcmp(m_json.data() + m_pos, word, size_t(n)) != 0)
        return fail();
    m_pos += n;
    return true;
}

// Undefined is returned both for a skipped container and on failure; callers can tell the two
// apart only with failed().
QJsonValue JsonScanner::value()
{
    const char c = peek();
    switch (c) {
    case '"': {
        QString text;
        if (string(nullptr, &text))
            return QJsonValue(text);
        return QJsonValue(QJsonValue::Undefined);
    }
    case 't':
        return literal("true") ? QJsonValue(true) : QJsonValue(QJsonValue::Undefined);
    case 'f':
        return literal("false") ? QJsonValue(false) : QJsonValue(QJsonValue::Undefined);
    case 'n':
        return literal("null") ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonValue::Undefined);
    case '{':
    case '[':
        skip();
        return QJsonValue(QJsonValue::Undefined);
    default:
        if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            QJsonValue n;
            if (number(&n))
                return n;
        } else {
            // This includes the 0 that peek gives at the end or after an error.
            fail();
        }
        return QJsonValue(QJsonValue::Undefined);
    }
}

// A container past MaxDepth: passed over by counting brackets outside
// strings, its grammar unchecked; nothing in it is read.
bool JsonScanner::skipByBrackets()
{
    int open = 0;
    bool inString = false;
    for (; m_pos < m_json.size(); ++m_pos) {
        const char c = m_json[m_pos];
        if (inString) {
            // The byte after a backslash is passed over, so \" does not end the string.
            if (c == '\\')
                ++m_pos;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++open;
        } else if (c == '}' || c == ']') {
            if (--open == 0) {
                ++m_pos;
                m_tooDeep = true;
                return true;
            }
        }
    }
    // If the brackets never balance before the end, the scan fails.
    return fail();
}

bool JsonScanner::skip()
{
    const char c = peek();
    // Below MaxDepth the walk recurses, and enterObject/enterArray keep the recursion within
    // MaxDepth levels.
    if ((c == '{' || c == '[') && m_depth >= MaxDepth)
        return skipByBrackets();
    if (c == '{') {
        if (!enterObject())
            return false;
        QByteArray key;
        while (nextKey(&key)) {
            if (!skip())
                return false;
        }
        // The loop ends at the closing brace or on an error; m_failed tells which.
        return !m_failed;
    }
    if (c == '[') {
        if (!enterArray())
            return false;
        while (nextElement()) {
            if (!skip())
                return false;
        }
        return !m_failed;
    }
    value();
    return !m_failed;
}

bool JsonScanner::atEnd()
{
    if (m_failed)
        return false;
    skipSpace();
    if (m_pos != m_json.size())
        return fail();
    // Containers still open at the end make the text incomplete, as in "{" followed only by
    // spaces.
    return m_depth == 0 || fail();
}
