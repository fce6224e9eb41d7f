/*
 * Builds the Preferences dialog from three tabs (keys, playback, files) and connects them to a
 * CommandTable and to the applied() signal. On the keys page, eventFilter takes every key press on
 * the key field and assignKey writes it straight into the CommandTable; the table's keysChanged
 * signal then rewrites the matching row, so the Key column follows the CommandTable rather than
 * the field. The playback and files fields are filled by setPreferences and read back by
 * preferences(). OK and Apply both go through apply(), which emits applied() only when both
 * language lists are valid; otherwise it shows a refusal in m_message.
 */
#include "app/preferenceswindow.h"

#include "app/commandtable.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the keys table; the item in CommandColumn also holds the command's id under
// Qt::UserRole, which selectedCommand and commands_keysChanged match against.
enum Column { CommandColumn, KeyColumn };

// Words for the player's hardware decoding values; a value missing here is
// shown as it is.
const struct
{
    const char *value;
    const char *text;
} hardwareDecodingTexts[] = {
    {"no", QT_TRANSLATE_NOOP("PreferencesWindow", "Off (the processor decodes)")},
    {"auto-safe", QT_TRANSLATE_NOOP("PreferencesWindow", "Automatic, tried and tested methods only")},
    {"auto", QT_TRANSLATE_NOOP("PreferencesWindow", "Automatic")},
    {"auto-copy", QT_TRANSLATE_NOOP("PreferencesWindow", "Automatic, frames copied back")},
    {"vaapi", QT_TRANSLATE_NOOP("PreferencesWindow", "VA-API")},
    {"vaapi-copy", QT_TRANSLATE_NOOP("PreferencesWindow", "VA-API, frames copied back")},
    {"vdpau", QT_TRANSLATE_NOOP("PreferencesWindow", "VDPAU")},
    {"vdpau-copy", QT_TRANSLATE_NOOP("PreferencesWindow", "VDPAU, frames copied back")},
    {"nvdec", QT_TRANSLATE_NOOP("PreferencesWindow", "NVDEC")},
    {"nvdec-copy", QT_TRANSLATE_NOOP("PreferencesWindow", "NVDEC, frames copied back")},
};

// Linear search of hardwareDecodingTexts: "vaapi" gives the translated "VA-API", while a value the
// table lacks comes back unchanged, so the combo still shows something readable for it.
QString hardwareDecodingText(const QString &value)
{
    for (const auto &t : hardwareDecodingTexts) {
        if (value == QLatin1String(t.value))
            return QCoreApplication::translate("PreferencesWindow", t.text);
    }
    return value;
}

// Each key is written in the platform's native text and joined with ", "; a command with no keys
// gives an empty string, which is how an unassigned command shows in the Key column.
QString shownKeys(const QList<QKeySequence> &keys)
{
    QStringList parts;
    for (const QKeySequence &k : keys)
        parts << k.toString(QKeySequence::NativeText);
    return parts.join(QStringLiteral(", "));
}

// "Preferred &audio languages:" -> "Preferred audio languages", the name a
// screen reader says for the field.
QString fieldName(QString label)
{
    label.remove(QLatin1Char('&'));
    // Strips trailing colons and spaces in a loop, so "Name: :" ends as "Name" no matter how the
    // two are mixed.
    while (label.endsWith(QLatin1Char(':')) || label.endsWith(QLatin1Char(' ')))
        label.chop(1);
    return label;
}

// Makes a word-wrapped, plain-text label for status lines; both the window's message and the keys
// page's message come from here.
QLabel *messageLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // The lines name commands and keys, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The pages are built first because fillKeys and setPreferences write into the widgets those
// builders create; setPreferences runs last and also leaves m_message empty.
PreferencesWindow::PreferencesWindow(CommandTable *commands, const UserPreferences &current, QWidget *parent)
    : QDialog(parent)
    , m_commands(commands)
{
    setObjectName(QStringLiteral("preferencesWindow"));
    setWindowTitle(tr("Preferences"));
    resize(560, 460);

    auto *tabs = new QTabWidget(this);
    tabs->addTab(buildKeysPage(), tr("Keys"));
    tabs->addTab(buildPlaybackPage(), tr("Playback"));
    tabs->addTab(buildFilesPage(), tr("Files"));

    // Sits under the tabs, so a refusal from apply() is visible whichever page is showing.
    m_message = messageLabel(QStringLiteral("preferencesMessage"), this);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(m_message);
    layout->addWidget(m_buttons);

    // OK, Cancel and Apply all reach one slot, which acts on the clicked button's role.
    connect(m_buttons, &QDialogButtonBox::clicked, this, &PreferencesWindow::buttons_clicked);
    // Keeps the Key column in step with the CommandTable for every change it reports, not only
    // those made from this window.
    connect(m_commands, &CommandTable::keysChanged, this, &PreferencesWindow::commands_keysChanged);

    fillKeys();
    setPreferences(current);
}

QWidget *PreferencesWindow::buildKeysPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("keysPage"));

    // Rows are added by fillKeys; cells cannot be edited, so keys change only through m_keyEdit,
    // Clear and Reset.
    m_keysTable = new QTableWidget(0, 2, page);
    m_keysTable->setObjectName(QStringLiteral("keysTable"));
    m_keysTable->setAccessibleName(tr("Commands and their keys"));
    m_keysTable->setHorizontalHeaderLabels({tr("Command"), tr("Key")});
    m_keysTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keysTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keysTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table instead of walking its cells.
    m_keysTable->setTabKeyNavigation(false);
    m_keysTable->verticalHeader()->hide();
    m_keysTable->horizontalHeader()->setSectionResizeMode(CommandColumn, QHeaderView::Stretch);
    m_keysTable->horizontalHeader()->setSectionResizeMode(KeyColumn, QHeaderView::ResizeToContents);

    m_keyEdit = new QKeySequenceEdit(page);
    m_keyEdit->setObjectName(QStringLiteral("keyEdit"));
    m_keyEdit->setToolTip(tr("Press the new key for the selected command"));
    // Key presses are taken before the edit sees them: each is one key,
    // given at once (the edit would wait a second and string presses
    // together), and Tab moves on instead of becoming a key.
    m_keyEdit->installEventFilter(this);
    auto *clear = new QPushButton(tr("C&lear"), page);
    clear->setObjectName(QStringLiteral("clearKey"));
    clear->setAccessibleName(tr("Clear the selected command's key"));
    auto *reset = new QPushButton(tr("&Reset to defaults"), page);
    reset->setObjectName(QStringLiteral("resetKeys"));
    m_keysMessage = messageLabel(QStringLiteral("keysMessage"), page);

    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(m_keyEdit, 1);
    keyRow->addWidget(clear);
    auto *form = new QFormLayout;
    auto *keyLabel = new QLabel(tr("New &key:"), page);
    keyLabel->setBuddy(m_keyEdit);
    m_keyEdit->setAccessibleName(fieldName(keyLabel->text()));
    form->addRow(keyLabel, keyRow);

    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch();
    resetRow->addWidget(reset);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_keysTable, 1);
    layout->addLayout(form);
    layout->addWidget(m_keysMessage);
    layout->addLayout(resetRow);

    connect(clear, &QPushButton::clicked, this, &PreferencesWindow::clearKey_clicked);
    connect(reset, &QPushButton::clicked, this, &PreferencesWindow::resetKeys_clicked);
    // Moving to another row empties the key field and the keys message, so neither keeps showing a
    // key or a refusal that belonged to the previous command.
    connect(m_keysTable, &QTableWidget::currentCellChanged, this, [this] {
        m_keyEdit->clear();
        m_keysMessage->clear();
    });
    return page;
}

QWidget *PreferencesWindow::buildPlaybackPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("playbackPage"));
    // An empty audio field means the system's languages, so those are shown as its placeholder;
    // the subtitle field gets no placeholder because empty means no automatic subtitles.
    const QString system = UserPreferences::systemLanguages();
    const QString languagesTip =
        tr("Language codes, most wanted first, separated by commas (de,en). Empty: the system's languages.");

    m_audioLanguages = new QLineEdit(page);
    m_audioLanguages->setObjectName(QStringLiteral("audioLanguages"));
    m_subtitleLanguages = new QLineEdit(page);
    m_subtitleLanguages->setObjectName(QStringLiteral("subtitleLanguages"));
    m_audioLanguages->setPlaceholderText(system);
    m_audioLanguages->setToolTip(languagesTip);
    // Subtitles the viewer did not ask for stay off: no language, no pick.
    m_subtitleLanguages->setToolTip(
        tr("Language codes, most wanted first, separated by commas (de,en). Empty: subtitles only when chosen."));
    // Both fields share the length limit and the slot that drops a refusal once both lists are
    // valid again.
    for (QLineEdit *field : {m_audioLanguages, m_subtitleLanguages}) {
        field->setMaxLength(UserPreferences::maxLanguagesLength);
        connect(field, &QLineEdit::textEdited, this, &PreferencesWindow::languages_textEdited);
    }

    m_preparedChannels = new QSpinBox(page);
    m_preparedChannels->setObjectName(QStringLiteral("preparedChannels"));
    // 0 is allowed, for no channels kept open besides the shown one.
    m_preparedChannels->setRange(0, UserPreferences::maxPreparedChannels);
    m_preparedChannels->setToolTip(tr("Channels kept open beside the shown one, so that changing to them is "
                                      "instant. 0 for metered connections."));

    m_backBuffer = new QComboBox(page);
    m_backBuffer->setObjectName(QStringLiteral("backBuffer"));
    // Each item's data is its minute count, which preferences() reads and setPreferences()
    // searches for; 0 is labelled "Off".
    for (int minutes : UserPreferences::backBufferChoices())
        m_backBuffer->addItem(minutes == 0 ? tr("Off") : tr("%n minute(s)", nullptr, minutes), minutes);
    m_backBuffer->setToolTip(tr("How much of the channel playing is kept on disk for pausing and going back "
                                "(Space, Left, Right); it starts anew with every channel."));

    m_hardwareDecoding = new QComboBox(page);
    m_hardwareDecoding->setObjectName(QStringLiteral("hardwareDecoding"));
    // The item data keeps the raw value that is stored, and the text the translated words for it.
    for (const QString &value : UserPreferences::hardwareDecodingChoices())
        m_hardwareDecoding->addItem(hardwareDecodingText(value), value);

    m_networkTimeout = new QSpinBox(page);
    m_networkTimeout->setObjectName(QStringLiteral("networkTimeout"));
    m_networkTimeout->setRange(UserPreferences::minNetworkTimeout, UserPreferences::maxNetworkTimeout);
    m_networkTimeout->setSuffix(tr(" s"));
    m_networkTimeout->setToolTip(tr("How long a stream or a server may stay silent before it counts as lost"));

    m_undeclaredArchiveDays = new QSpinBox(page);
    m_undeclaredArchiveDays->setObjectName(QStringLiteral("undeclaredArchiveDays"));
    m_undeclaredArchiveDays->setRange(0, UserPreferences::maxUndeclaredArchiveDays);
    m_undeclaredArchiveDays->setSuffix(tr(" days"));
    m_undeclaredArchiveDays->setToolTip(tr("How far back the archive is offered for a playlist channel that "
                                           "declares catch-up without saying for how many days"));

    // Every row goes through addRow, so each label focuses its field by mnemonic and gives the
    // field its accessible name.
    auto *form = new QFormLayout(page);
    addRow(form, tr("Preferred a&udio languages:"), m_audioLanguages);
    addRow(form, tr("&Subtitle languages:"), m_subtitleLanguages);
    addRow(form, tr("&Prepared channels:"), m_preparedChannels);
    addRow(form, tr("Pause &buffer:"), m_backBuffer);
    addRow(form, tr("&Hardware decoding:"), m_hardwareDecoding);
    addRow(form, tr("&Network time-out:"), m_networkTimeout);
    addRow(form, tr("Archive &days when a playlist gives none:"), m_undeclaredArchiveDays);
    return page;
}

QWidget *PreferencesWindow::buildFilesPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("filesPage"));
    m_playlistFolder = new QLineEdit(page);
    m_playlistFolder->setObjectName(QStringLiteral("playlistFolder"));
    m_playlistFolder->setPlaceholderText(QDir::homePath());
    m_playlistFolder->setToolTip(tr("Where the dialog for adding a playlist file opens. Empty: the home folder."));
    auto *choose = new QPushButton(tr("Choos&e…"), page);
    choose->setObjectName(QStringLiteral("chooseFolder"));
    choose->setAccessibleName(tr("Choose the folder for playlist files"));

    // The edit and its Choose button share a row widget; addRow is given the edit as named, so the
    // label's mnemonic and accessible name reach the edit and not the container.
    auto *row = new QWidget(page);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(m_playlistFolder, 1);
    rowLayout->addWidget(choose);
    auto *form = new QFormLayout(page);
    addRow(form, tr("&Folder for playlist files:"), row, m_playlistFolder);

    m_recordingFolder = new QLineEdit(page);
    m_recordingFolder->setObjectName(QStringLiteral("recordingFolder"));
    m_recordingFolder->setPlaceholderText(UserPreferences::defaultRecordingFolder());
    m_recordingFolder->setToolTip(tr("Where recordings are saved. Empty: %1").arg(UserPreferences::defaultRecordingFolder()));
    auto *chooseRecordings = new QPushButton(tr("Choose…"), page);
    chooseRecordings->setObjectName(QStringLiteral("chooseRecordingFolder"));
    chooseRecordings->setAccessibleName(tr("Choose the folder for recordings"));
    auto *recordingRow = new QWidget(page);
    auto *recordingLayout = new QHBoxLayout(recordingRow);
    recordingLayout->setContentsMargins(0, 0, 0, 0);
    recordingLayout->addWidget(m_recordingFolder, 1);
    recordingLayout->addWidget(chooseRecordings);
    addRow(form, tr("Folder for &recordings:"), recordingRow, m_recordingFolder);

    // Helper for the padding spin boxes: range 0 to max, shown in minutes; each box is parented to
    // the page.
    auto minutes = [page](const char *name, int max) {
        auto *box = new QSpinBox(page);
        box->setObjectName(QLatin1String(name));
        box->setRange(0, max);
        box->setSuffix(tr(" min"));
        return box;
    };
    m_padBefore = minutes("padBefore", UserPreferences::maxPadBefore);
    m_padBefore->setToolTip(tr("A scheduled recording begins this long before its programme."));
    m_padAfter = minutes("padAfter", UserPreferences::maxPadAfter);
    m_padAfter->setToolTip(tr("A scheduled recording ends this long after its programme."));
    addRow(form, tr("Record &before a programme:"), m_padBefore);
    addRow(form, tr("Record &after a programme:"), m_padAfter);

    connect(choose, &QPushButton::clicked, this, &PreferencesWindow::chooseFolder_clicked);
    connect(chooseRecordings, &QPushButton::clicked, this, &PreferencesWindow::chooseRecordingFolder_clicked);
    return page;
}

// named defaults to field; in composite rows it is the inner widget that should take focus and
// carry the name. The label is parented to the field's parent widget.
void PreferencesWindow::addRow(QFormLayout *form, const QString &label, QWidget *field, QWidget *named)
{
    if (!named)
        named = field;
    auto *l = new QLabel(label, field->parentWidget());
    l->setBuddy(named);
    // The buddy gives the name too, but only through Qt's own bridge.
    named->setAccessibleName(fieldName(label));
    form->addRow(l, field);
}

void PreferencesWindow::fillKeys()
{
    // One row per action, in the CommandTable's order; the action's objectName is the id stored in
    // the row and passed back to the CommandTable.
    const QList<QAction *> actions = m_commands->actions();
    m_keysTable->setRowCount(int(actions.size()));
    for (int row = 0; row < int(actions.size()); ++row) {
        const QString id = actions[row]->objectName();
        auto *command = new QTableWidgetItem(m_commands->displayText(id));
        command->setData(Qt::UserRole, id);
        m_keysTable->setItem(row, CommandColumn, command);
        m_keysTable->setItem(row, KeyColumn, new QTableWidgetItem(shownKeys(m_commands->keys(id))));
    }
    // The first row is made current so that a key pressed at once has a command to go to; with no
    // actions nothing is selected, and assignKey then says to choose a command.
    if (!actions.isEmpty())
        m_keysTable->setCurrentCell(0, CommandColumn);
}

// Returns an empty string when no row is current or the row has no command item; callers treat
// empty as "nothing selected".
QString PreferencesWindow::selectedCommand() const
{
    const int row = m_keysTable->currentRow();
    const QTableWidgetItem *item = row >= 0 ? m_keysTable->item(row, CommandColumn) : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Builds the preferences from the fields: the language lists pass through
// UserPreferences::normalizedLanguages, folders are trimmed, and the combos give their item data
// rather than their shown text.
UserPreferences PreferencesWindow::preferences() const
{
    UserPreferences p;
    p.audioLanguages = UserPreferences::normalizedLanguages(m_audioLanguages->text());
    p.subtitleLanguages = UserPreferences::normalizedLanguages(m_subtitleLanguages->text());
    p.preparedChannels = m_preparedChannels->value();
    p.backBufferMinutes = m_backBuffer->currentData().toInt();
    p.hardwareDecoding = m_hardwareDecoding->currentData().toString();
    p.networkTimeout = m_networkTimeout->value();
    p.playlistFolder = m_playlistFolder->text().trimmed();
    p.recordingFolder = m_recordingFolder->text().trimmed();
    p.undeclaredArchiveDays = m_undeclaredArchiveDays->value();
    p.padBeforeMinutes = m_padBefore->value();
    p.padAfterMinutes = m_padAfter->value();
    return p;
}

void PreferencesWindow::setPreferences(const UserPreferences &preferences)
{
    m_audioLanguages->setText(preferences.audioLanguages);
    m_subtitleLanguages->setText(preferences.subtitleLanguages);
    m_preparedChannels->setValue(preferences.preparedChannels);
    // findData gives -1 for a minute count that is not among the choices; std::max turns that into
    // index 0, so such a value shows the first choice.
    m_backBuffer->setCurrentIndex(std::max(0, m_backBuffer->findData(preferences.backBufferMinutes)));
    int hwdec = m_hardwareDecoding->findData(preferences.hardwareDecoding);
    if (hwdec < 0) {
        // A value the installation set that this list lacks stays as it is.
        m_hardwareDecoding->addItem(preferences.hardwareDecoding, preferences.hardwareDecoding);
        // Index of the item just appended, so the unknown value is the one selected.
        hwdec = m_hardwareDecoding->count() - 1;
    }
    m_hardwareDecoding->setCurrentIndex(hwdec);
    m_networkTimeout->setValue(preferences.networkTimeout);
    m_playlistFolder->setText(preferences.playlistFolder);
    m_recordingFolder->setText(preferences.recordingFolder);
    m_undeclaredArchiveDays->setValue(preferences.undeclaredArchiveDays);
    m_padBefore->setValue(preferences.padBeforeMinutes);
    m_padAfter->setValue(preferences.padAfterMinutes);
    // A refusal about earlier field values would no longer apply, so it is removed.
    m_message->clear();
}

// Only key presses on m_keyEdit are handled here; everything else goes to QDialog. Every such
// press is consumed, so the edit never records a key on its own.
bool PreferencesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_keyEdit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *press = static_cast<QKeyEvent *>(event);
    // Plain means no modifier other than Shift or keypad. Tab moves focus forward; Shift+Tab,
    // which arrives as Key_Backtab with Shift, moves back. Ctrl+Tab is not plain, so it is offered
    // to CommandTable::keyFor like any other key.
    const bool plain = (press->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (plain && (press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab))
        focusNextPrevChild(press->key() == Qt::Key_Tab && !(press->modifiers() & Qt::ShiftModifier));
    else if (const QKeySequence key = CommandTable::keyFor(*press); !key.isEmpty())
        assignKey(key);
    return true;
}

// The selected command's keys are replaced by this one key; the row itself is not touched here,
// only through commands_keysChanged.
void PreferencesWindow::assignKey(const QKeySequence &key)
{
    // The field shows the key pressed; the table what the command has.
    m_keyEdit->setKeySequence(key);
    const QString id = selectedCommand();
    if (id.isEmpty()) {
        m_keysMessage->setText(tr("Choose a command first"));
        return;
    }
    QString why;
    // setKeys writes any reason into why; the message shows it, or is emptied when why stays
    // empty.
    m_commands->setKeys(id, {key}, &why);
    m_keysMessage->setText(why);
}

// Removes every key of the selected command; with no row selected nothing changes, and the keys
// message is emptied either way.
void PreferencesWindow::clearKey_clicked()
{
    const QString id = selectedCommand();
    if (!id.isEmpty())
        m_commands->setKeys(id, {});
    m_keysMessage->clear();
}

// The table is not refilled here; its rows change only as commands_keysChanged reports each id.
void PreferencesWindow::resetKeys_clicked()
{
    m_commands->resetToDefaults();
    m_keysMessage->clear();
}

// Finds the first row whose stored id matches and rewrites its Key text from the CommandTable; an
// id with no row is ignored.
void PreferencesWindow::commands_keysChanged(const QString &id)
{
    for (int row = 0; row < m_keysTable->rowCount(); ++row) {
        const QTableWidgetItem *command = m_keysTable->item(row, CommandColumn);
        if (command && command->data(Qt::UserRole).toString() == id) {
            m_keysTable->item(row, KeyColumn)->setText(shownKeys(m_commands->keys(id)));
            return;
        }
    }
}

// The dialog opens at the typed folder, or at the default recording folder when the field is
// empty; cancelling gives an empty string, which leaves the field as it was.
void PreferencesWindow::chooseRecordingFolder_clicked()
{
    const QString current = m_recordingFolder->text().trimmed();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder for recordings"),
                                                             current.isEmpty() ? UserPreferences::defaultRecordingFolder() : current);
    if (!folder.isEmpty())
        m_recordingFolder->setText(folder);
}

// Same as for recordings, but an empty field opens the home folder, matching the placeholder.
void PreferencesWindow::chooseFolder_clicked()
{
    const QString current = m_playlistFolder->text().trimmed();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder for playlist files"),
                                                             current.isEmpty() ? QDir::homePath() : current);
    if (!folder.isEmpty())
        m_playlistFolder->setText(folder);
}

// OK closes only when apply() succeeds, so an invalid list keeps the window open with its message;
// Apply never closes; Cancel closes without applying, though keys already given stay in the
// CommandTable.
void PreferencesWindow::buttons_clicked(QAbstractButton *button)
{
    switch (m_buttons->buttonRole(button)) {
    case QDialogButtonBox::AcceptRole:
        if (apply())
            accept();
        break;
    case QDialogButtonBox::ApplyRole:
        apply();
        break;
    case QDialogButtonBox::RejectRole:
        reject();
        break;
    default:
        break;
    }
}

void PreferencesWindow::languages_textEdited()
{
    // The refusal goes once the lists are mended, not only on the next OK.
    if (!m_message->text().isEmpty() && UserPreferences::validLanguageList(m_audioLanguages->text())
        && UserPreferences::validLanguageList(m_subtitleLanguages->text()))
        m_message->clear();
}

// The lists are checked in order, audio first; the first invalid one is named in the message and
// given focus, and checking stops there. Only when both pass is the message emptied and applied()
// sent with preferences().
bool PreferencesWindow::apply()
{
    const struct
    {
        QLineEdit *field;
        QString name;
    } lists[] = {
        {m_audioLanguages, tr("Audio languages")},
        {m_subtitleLanguages, tr("Subtitle languages")},
    };
    for (const auto &l : lists) {
        if (!UserPreferences::validLanguageList(l.field->text())) {
            m_message->setText(tr("%1: language codes of two or three letters, separated by commas, such as de,en")
                                   .arg(l.name));
            l.field->setFocus();
            return false;
        }
    }
    m_message->clear();
    emit applied(preferences());
    return true;
}
