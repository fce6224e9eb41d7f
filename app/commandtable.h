#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QKeyEvent;
class QSettings;

// The things a viewer can ask for, each a QAction owned by the table, with
// its default keys and the keys the viewer chose. A key belongs to at most
// one command; keys the window handles itself can be reserved.
//
// The window's own key filter dispatches keys through commandFor(): the
// actions' shortcuts only label menus, they never fire through Qt's
// shortcut map (so nothing runs twice).
class CommandTable : public QObject
{
    Q_OBJECT
public:
    explicit CommandTable(QObject *parent = nullptr);

    // A command; id is stable (it names the settings entry), text is a
    // QT_TRANSLATE_NOOP("CommandTable", ...) source text. The caller
    // connects the action's triggered().
    QAction *add(const QString &id, const char *text, const QList<QKeySequence> &defaultKeys,
                 bool autoRepeat = false);

    // nullptr for an unknown id.
    QAction *action(const QString &id) const;
    // In the order they were added.
    QList<QAction *> actions() const;
    QList<QKeySequence> keys(const QString &id) const;
    QList<QKeySequence> defaultKeys(const QString &id) const;
    // The command's text as a viewer reads it: without the mnemonic "&".
    QString displayText(const QString &id) const;

    // The command one key combination runs, empty for none.
    QString commandFor(const QKeySequence &key) const;
    // A key press as the table names keys: "?" rather than Shift+?, Shift+Tab
    // for Backtab, the keypad like the main keys; empty for a modifier alone.
    static QKeySequence keyFor(const QKeyEvent &event);

    // Keys no command may take, with why ("it leaves full screen"). Calls
    // add up, so each group keeps its own reason.
    void setReservedKeys(const QList<QKeySequence> &keys, const QString &reason);

    // The command's keys (empty: none), each one key combination. A key of
    // another command or a reserved key refuses the whole list: nothing
    // changes and *why says so in one line.
    bool setKeys(const QString &id, const QList<QKeySequence> &keys, QString *why = nullptr);
    void resetToDefaults();

    // Group "keys": one entry per command whose keys differ from its
    // defaults, e.g. next-channel=Down, PgDown (empty: no key).
    void load(QSettings &settings);
    void save(QSettings &settings) const;

    // "| Key | Command |" in Markdown, a row per command that has keys.
    QString keysTable() const;

    // Longest settings value read; anything longer is not a list of keys.
    static constexpr int maxStoredLength = 200;

signals:
    void keysChanged(const QString &id);

private:
    struct Command
    {
        QString id;
        QAction *action;
        QList<QKeySequence> defaults;
    };

    const Command *find(const QString &id) const;
    // Why keys cannot be the command's, empty when they can.
    QString refusal(const QString &id, const QList<QKeySequence> &keys) const;
    void apply(const Command &command, const QList<QKeySequence> &keys);
    void rebuildIndex();

    std::vector<Command> m_commands;
    QHash<QString, qsizetype> m_byId;
    QHash<QKeySequence, QString> m_byKey;
    QHash<QKeySequence, QString> m_reserved; // key -> reason
};
