#pragma once

#include "app/userpreferences.h"

#include <QDialog>

class CommandTable;
class QAbstractButton;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// "Preferences": the commands' keys, playback and files. A key pressed for
// the selected command is the table's at once (the caller saves the table
// when the window closes); the other pages count on OK or Apply, which send
// applied() once the fields are valid.
class PreferencesWindow : public QDialog
{
    Q_OBJECT
public:
    PreferencesWindow(CommandTable *commands, const UserPreferences &current, QWidget *parent = nullptr);

    // What the fields say now.
    UserPreferences preferences() const;
    void setPreferences(const UserPreferences &preferences);

signals:
    void applied(const UserPreferences &preferences);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void clearKey_clicked();
    void resetKeys_clicked();
    void commands_keysChanged(const QString &id);
    void chooseFolder_clicked();
    void chooseRecordingFolder_clicked();
    void buttons_clicked(QAbstractButton *button);
    void languages_textEdited();

private:
    QWidget *buildKeysPage();
    QWidget *buildPlaybackPage();
    QWidget *buildFilesPage();
    void addRow(QFormLayout *form, const QString &label, QWidget *field, QWidget *named = nullptr);
    void fillKeys();
    QString selectedCommand() const;
    void assignKey(const QKeySequence &key);
    // Sends applied() unless a field is wrong, which the message then names.
    bool apply();

    CommandTable *m_commands;
    QTableWidget *m_keysTable;
    QKeySequenceEdit *m_keyEdit;
    QLabel *m_keysMessage;
    QLineEdit *m_audioLanguages;
    QLineEdit *m_subtitleLanguages;
    QSpinBox *m_preparedChannels;
    QComboBox *m_backBuffer;
    QComboBox *m_hardwareDecoding;
    QSpinBox *m_networkTimeout;
    QLineEdit *m_playlistFolder;
    QLineEdit *m_recordingFolder;
    QSpinBox *m_undeclaredArchiveDays;
    QSpinBox *m_padBefore;
    QSpinBox *m_padAfter;
    QLabel *m_message;
    QDialogButtonBox *m_buttons;
};
