#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <utility>

// A one-pass reader of JSON text that builds no document: the caller walks
// objects and arrays and takes only the values it wants, as QJsonValue
// scalars. A panel's list of 100,000 streams is 30 MB of JSON; as a
// QJsonDocument it takes ten times that in memory before the first entry
// can be read.
//
//   [ { "name": "One", "num": 1, "x": [ ... ] }, ... ]
//     ^ enterObject  ^ key    ^ scalar  ^ skip
//
// Every step checks the grammar; after the first error every call fails and
// error() says where. Entering a container deeper than MaxDepth is an error;
// skip() passes over one by its brackets alone and notes it (takeTooDeep()),
// so one absurd entry need not fail a whole list.
class JsonScanner
{
public:
    static constexpr int MaxDepth = 256;

    explicit JsonScanner(QByteArrayView json);

    // The first character of the next value, after white space; 0 at the
    // end or after an error.
    char peek();

    // '{' or '[' consumed; false (an error) when the next value is another.
    bool enterObject();
    bool enterArray();
    // Inside an object: true with the next member's key, ready for its value;
    // false at the closing brace (consumed) or on an error.
    bool nextKey(QByteArray *key);
    // Inside an array: true when a value follows; false at the closing
    // bracket (consumed) or on an error.
    bool nextElement();

    // The next value when it is a string, number, true, false or null; a
    // nested object or array is skipped and gives an undefined value.
    QJsonValue value();
    // Skips the next value whatever it is.
    bool skip();

    // True when only white space is left and nothing failed.
    bool atEnd();
    bool failed() const { return m_failed; }
    // Whether skip() passed over something nested deeper than MaxDepth
    // since the last call.
    bool takeTooDeep() { return std::exchange(m_tooDeep, false); }
    qsizetype errorOffset() const { return m_errorAt; }

private:
    struct Container
    {
        bool object = false;
        bool first = true;
    };

    void skipSpace();
    bool fail();
    bool expect(char c);
    bool string(QByteArray *raw, QString *text);
    bool number(QJsonValue *out);
    bool literal(const char *word);
    bool separatorBefore(char closing, bool *more);
    bool skipByBrackets();

    QByteArrayView m_json;
    qsizetype m_pos = 0;
    bool m_failed = false;
    qsizetype m_errorAt = -1;
    // Only what is needed to check commas: is the innermost container new.
    Container m_stack[MaxDepth];
    int m_depth = 0;
    bool m_tooDeep = false;
};
