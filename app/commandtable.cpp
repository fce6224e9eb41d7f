/*
 * Keeps every command's QAction, its default keys and a key-to-command index that ChannelKeys
 * queries through commandFor. Actions get the WidgetShortcut context, and each change of keys sets
 * the action's shortcuts, rebuilds the index and only then emits keysChanged. setKeys refuses
 * multi-key sequences, reserved keys and keys owned by another command. load applies stored keys,
 * falling back to the defaults for unreadable or clashing ones, and save writes only keys that
 * differ from the defaults. The same portable text serves both the settings and the generated
 * Markdown keys table.
 */
#include "app/commandtable.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>

Q_LOGGING_CATEGORY(lcCommands, "vistrel.commands", QtWarningMsg)

namespace {

const QString keysGroup = QStringLiteral("keys");
// Between keys in settings and in the README. A comma key stays apart:
// "Ctrl+,, F" splits at the comma that a space follows.
const QString keySeparator = QStringLiteral(", ");

QString portable(const QList<QKeySequence> &keys)
{
    QStringList parts;
    for (const QKeySequence &k : keys)
        parts << k.toString(QKeySequence::PortableText);
    // Example: Down and PgDown become "Down, PgDown". PortableText does not depend on the
    // interface language, so the stored value reads back the same under any translation.
    return parts.join(keySeparator);
}

// Empty sequences dropped, each key once, in the order given.
QList<QKeySequence> tidied(const QList<QKeySequence> &keys)
{
    QList<QKeySequence> out;
    for (const QKeySequence &k : keys) {
        // Duplicates keep their first place: Down, Down, PgDown gives Down, PgDown.
        if (!k.isEmpty() && !out.contains(k))
            out << k;
    }
    return out;
}

// A settings value back into keys; false when any part is not one known
// key combination.
bool parseKeys(const QString &text, QList<QKeySequence> *keys)
{
    keys->clear();
    // A blank value is an empty key list, a valid stored choice that means the command has no
    // keys.
    if (text.trimmed().isEmpty())
        return true;
    for (const QString &part : text.split(keySeparator)) {
        const QKeySequence k = QKeySequence::fromString(part.trimmed(), QKeySequence::PortableText);
        // A part that parses to no key, or to a sequence of several keys, fails the whole value,
        // so load keeps the defaults for that command.
        if (k.count() != 1 || k[0].key() == Qt::Key_unknown)
            return false;
        *keys << k;
    }
    *keys = tidied(*keys);
    return true;
}

// A hand-edited file may hold "Down, PgDown" unquoted, which QSettings
// reads as a list.
QString storedText(const QVariant &value)
{
    // Joined with the same separator, so parseKeys splits it just as it would a quoted value.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(keySeparator);
    return value.toString();
}

QString withoutMnemonic(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "&Quit" becomes "Quit", "A && B" becomes "A & B", and a lone trailing "&" is
        // dropped.
        if (text[i] == QLatin1Char('&')) {
            // "&&" is a shown "&".
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

QString markdownCell(QString text)
{
    // An unescaped pipe would end the Markdown cell early.
    return text.replace(QLatin1Char('|'), QLatin1String("\\|"));
}

} // namespace

CommandTable::CommandTable(QObject *parent)
    : QObject(parent)
{
}

QAction *CommandTable::add(const QString &id, const char *text, const QList<QKeySequence> &defaultKeys,
                           bool autoRepeat)
{
    // A second add with the same id leaves the first command unchanged and returns its action; the
    // new text, keys and autoRepeat are ignored.
    if (const Command *existing = find(id)) {
        qCWarning(lcCommands) << "command added twice:" << id;
        return existing->action;
    }
    const QList<QKeySequence> keys = tidied(defaultKeys);
    for (const QKeySequence &k : keys) {
        // A default key that is already taken only warns. The action still lists the key, but
        // rebuildIndex gives it to the earlier command.
        if (m_byKey.contains(k))
            qCWarning(lcCommands) << "default key" << k << "of" << id << "is already" << m_byKey.value(k) << "'s";
    }
    auto *action = new QAction(QCoreApplication::translate("CommandTable", text), this);
    action->setObjectName(id);
    action->setShortcuts(keys);
    action->setAutoRepeat(autoRepeat);
    // Shown in menus only; see the class comment.
    action->setShortcutContext(Qt::WidgetShortcut);
    // m_byId holds indexes into m_commands rather than pointers, which push_back may invalidate
    // when the vector grows.
    m_byId.insert(id, qsizetype(m_commands.size()));
    m_commands.push_back(Command{id, action, keys});
    rebuildIndex();
    return action;
}

const CommandTable::Command *CommandTable::find(const QString &id) const
{
    const auto it = m_byId.constFind(id);
    // The returned pointer stays valid only until the next add grows m_commands.
    return it == m_byId.cend() ? nullptr : &m_commands[size_t(*it)];
}

QAction *CommandTable::action(const QString &id) const
{
    const Command *c = find(id);
    return c ? c->action : nullptr;
}

QList<QAction *> CommandTable::actions() const
{
    QList<QAction *> out;
    out.reserve(qsizetype(m_commands.size()));
    for (const Command &c : m_commands)
        out << c.action;
    return out;
}

QList<QKeySequence> CommandTable::keys(const QString &id) const
{
    const Command *c = find(id);
    // Current keys are read from the action, where they are kept; the Command holds only the
    // defaults.
    return c ? c->action->shortcuts() : QList<QKeySequence>();
}

QList<QKeySequence> CommandTable::defaultKeys(const QString &id) const
{
    const Command *c = find(id);
    return c ? c->defaults : QList<QKeySequence>();
}

QString CommandTable::displayText(const QString &id) const
{
    const Command *c = find(id);
    return c ? withoutMnemonic(c->action->text()) : QString();
}

QString CommandTable::commandFor(const QKeySequence &key) const
{
    return m_byKey.value(key);
}

QKeySequence CommandTable::keyFor(const QKeyEvent &event)
{
    int key = event.key();
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
    case 0:
        // A modifier key on its own or an unknown key gives an empty sequence, which ChannelKeys
        // treats as no command.
        return QKeySequence();
    default:
        break;
    }
    Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Backtab) {
        // Shift+Tab arrives as Backtab and is turned into Shift+Tab, so both forms match one
        // entry.
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Shift that only picks a character ("?" on "/") is part of the key,
    // or the key would change with the keyboard layout's Shift level.
    const QString text = event.text();
    // Example: "?" typed as Shift+"/" gives the key ? without Shift, while Shift+G keeps its Shift
    // because letters are excluded here.
    if (text.size() == 1 && text[0].isPrint() && !text[0].isLetterOrNumber() && !text[0].isSpace())
        modifiers &= ~Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

void CommandTable::setReservedKeys(const QList<QKeySequence> &keys, const QString &reason)
{
    // A key reserved twice keeps the later reason.
    for (const QKeySequence &k : keys)
        m_reserved.insert(k, reason);
}

QString CommandTable::refusal(const QString &id, const QList<QKeySequence> &keys) const
{
    for (const QKeySequence &k : keys) {
        const QString shown = k.toString(QKeySequence::NativeText);
        // Each key is checked in turn for being more than one key, reserved, or owned by another
        // command; the first failure becomes the message.
        if (k.count() != 1)
            return tr("%1 is more than one key").arg(shown);
        const auto reserved = m_reserved.constFind(k);
        if (reserved != m_reserved.cend())
            return tr("%1 is reserved: %2").arg(shown, *reserved);
        const QString owner = m_byKey.value(k);
        // A key the command already owns passes, so setting a command's own keys again is allowed.
        if (!owner.isEmpty() && owner != id)
            return tr("%1 is already the key of “%2”").arg(shown, displayText(owner));
    }
    return QString();
}

bool CommandTable::setKeys(const QString &id, const QList<QKeySequence> &keys, QString *why)
{
    const Command *c = find(id);
    if (!c) {
        if (why)
            *why = tr("No such command: %1").arg(id);
        return false;
    }
    const QList<QKeySequence> wanted = tidied(keys);
    const QString line = refusal(id, wanted);
    // why is set on success as well, to an empty string.
    if (why)
        *why = line;
    if (!line.isEmpty())
        return false;
    apply(*c, wanted);
    return true;
}

void CommandTable::apply(const Command &command, const QList<QKeySequence> &keys)
{
    // Unchanged keys neither rebuild the index nor emit keysChanged.
    if (command.action->shortcuts() == keys)
        return;
    command.action->setShortcuts(keys);
    rebuildIndex();
    emit keysChanged(command.id);
}

void CommandTable::resetToDefaults()
{
    // All first, then the signals: a listener never sees two commands
    // sharing a key halfway through a swap.
    QStringList changed;
    for (const Command &c : m_commands) {
        if (c.action->shortcuts() != c.defaults) {
            c.action->setShortcuts(c.defaults);
            changed << c.id;
        }
    }
    rebuildIndex();
    for (const QString &id : std::as_const(changed))
        emit keysChanged(id);
}

void CommandTable::rebuildIndex()
{
    m_byKey.clear();
    for (const Command &c : m_commands) {
        for (const QKeySequence &k : c.action->shortcuts()) {
            // The first command keeps a key two defaults share.
            if (!m_byKey.contains(k))
                m_byKey.insert(k, c.id);
        }
    }
}

void CommandTable::load(QSettings &settings)
{
    // Every command's keys as stored, then the clashes taken back to the
    // defaults until none is left: stored keys may swap two commands' keys,
    // which no order of one-at-a-time changes would allow.
    std::vector<QList<QKeySequence>> wanted;
    std::vector<bool> stored;
    settings.beginGroup(keysGroup);
    for (const Command &c : m_commands) {
        QList<QKeySequence> keys = c.defaults;
        bool fromSettings = false;
        // A missing entry keeps the defaults, and save removes the entry of every command that has
        // its defaults.
        if (settings.contains(c.id)) {
            const QString text = storedText(settings.value(c.id));
            QList<QKeySequence> parsed;
            // A value longer than maxStoredLength is not parsed at all.
            if (text.size() > maxStoredLength)
                qCWarning(lcCommands) << "keys of" << c.id << "too long; the defaults stay";
            else if (!parseKeys(text, &parsed))
                qCWarning(lcCommands) << "keys of" << c.id << "not understood; the defaults stay:" << text;
            else {
                keys = parsed;
                fromSettings = true;
            }
        }
        wanted.push_back(keys);
        stored.push_back(fromSettings);
    }
    settings.endGroup();

    // Each pass counts users over every wanted list, defaults included. A stored key with two
    // users, or a reserved key, sends that command back to its defaults and forces another pass,
    // since those defaults may now clash. The loop ends because each pass that repeats turns at
    // least one stored flag off. Example: a stored M for Info while Mute keeps its default M gives
    // M two users, so Info returns to its defaults and Mute keeps M.
    for (bool again = true; again;) {
        again = false;
        QHash<QKeySequence, int> users;
        for (const QList<QKeySequence> &keys : wanted) {
            for (const QKeySequence &k : keys)
                ++users[k];
        }
        for (size_t i = 0; i < m_commands.size(); ++i) {
            if (!stored[i])
                continue;
            for (const QKeySequence &k : wanted[i]) {
                if (users.value(k) > 1 || m_reserved.contains(k)) {
                    qCWarning(lcCommands) << "stored key" << k.toString(QKeySequence::PortableText) << "of"
                                          << m_commands[i].id << "is taken or reserved; the defaults stay";
                    wanted[i] = m_commands[i].defaults;
                    stored[i] = false;
                    again = true;
                    break;
                }
            }
        }
    }

    QStringList changed;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        // Only actions whose keys differ are changed, and they are signalled after the index is
        // rebuilt.
        if (m_commands[i].action->shortcuts() != wanted[i]) {
            m_commands[i].action->setShortcuts(wanted[i]);
            changed << m_commands[i].id;
        }
    }
    rebuildIndex();
    for (const QString &id : std::as_const(changed))
        emit keysChanged(id);
}

void CommandTable::save(QSettings &settings) const
{
    // Only the viewer's own choices are written, so a new default key
    // reaches everyone who never changed that command.
    settings.beginGroup(keysGroup);
    for (const Command &c : m_commands) {
        const QList<QKeySequence> keys = c.action->shortcuts();
        // An empty key list that differs from the defaults is written as an empty string, which
        // parseKeys reads back as no keys.
        if (keys == c.defaults)
            settings.remove(c.id);
        else
            settings.setValue(c.id, portable(keys));
    }
    settings.endGroup();
}

QString CommandTable::keysTable() const
{
    QString out = QStringLiteral("| Key | Command |\n| --- | --- |\n");
    for (const Command &c : m_commands) {
        const QList<QKeySequence> keys = c.action->shortcuts();
        // Commands without keys are left out of the table.
        if (keys.isEmpty())
            continue;
        QString text = withoutMnemonic(c.action->text());
        // The trailing ellipsis of a menu text is dropped in the table.
        if (text.endsWith(QChar(0x2026)))
            text.chop(1);
        out += QStringLiteral("| %1 | %2 |\n").arg(markdownCell(portable(keys)), markdownCell(text));
    }
    return out;
}
