/*
 * Collects one account in four fields and checks it on OK. accept() takes one of two routes: it
 * splits a whole account address pasted into the server field, or it normalises the server field
 * and reads the names from their own fields. On any refusal the reason goes into the problem label
 * and the dialog stays open. On success the account is stored, the dialog closes, and
 * accountEntered carries the account. setAccount turns the same dialog into an editor.
 */
#include "accounts/accountdialog.h"

#include "accounts/accountaddress.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// All child widgets are parented to the dialog, so it deletes them.
AccountDialog::AccountDialog(QWidget *parent)
    : QDialog(parent)
    , m_server(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_userAgent(new QLineEdit(this))
    , m_problem(new QLabel(this))
{
    setWindowTitle(tr("Add account"));
    m_server->setObjectName(QStringLiteral("server"));
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_userAgent->setObjectName(QStringLiteral("userAgent"));
    m_problem->setObjectName(QStringLiteral("problem"));
    m_server->setPlaceholderText(QStringLiteral("http://provider.example:8080"));
    m_password->setEchoMode(QLineEdit::Password);
    m_userAgent->setPlaceholderText(QString::fromLatin1(DefaultUserAgent));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    // Every field is capped at MaxAddressChars, the length normalisedServer also enforces.
    for (QLineEdit *e : {m_server, m_user, m_password, m_userAgent})
        e->setMaxLength(int(accountaddress::MaxAddressChars));

    auto *form = new QFormLayout;
    form->addRow(tr("&Server:"), m_server);
    form->addRow(tr("&User name:"), m_user);
    form->addRow(tr("&Password:"), m_password);
    form->addRow(tr("User &agent:"), m_userAgent);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

// Also clears any reason left from an earlier refused OK.
void AccountDialog::setAccount(const Account &account)
{
    setWindowTitle(tr("Edit account"));
    m_server->setText(account.server);
    m_user->setText(account.user);
    m_password->setText(account.password);
    m_userAgent->setText(account.userAgent);
    m_problem->clear();
}

void AccountDialog::accept()
{
    QString why;
    Account a;
    // A whole account address pasted into the server field is taken apart.
    if (m_user->text().isEmpty() && m_server->text().contains(QLatin1String("username="))) {
        // On this route the password field is ignored, and parseAccountUrl leaves the user agent
        // empty; it is set below from its field.
        if (!accountaddress::parseAccountUrl(m_server->text().trimmed(), &a, &why)) {
            m_problem->setText(why);
            return;
        }
    } else {
        a.server = accountaddress::normalisedServer(m_server->text().trimmed(), &why);
        a.user = m_user->text().trimmed();
        // The user name is trimmed but the password is not, so spaces typed into a password are
        // kept.
        a.password = m_password->text();
        if (a.server.isEmpty()) {
            m_problem->setText(why);
            return;
        }
    }
    // parseAccountUrl already refuses empty names, so this check matters for the separate-fields
    // route.
    if (a.user.isEmpty() || a.password.isEmpty()) {
        m_problem->setText(tr("Enter the user name and the password."));
        return;
    }
    // simplified() collapses runs of whitespace; an agent of only spaces becomes empty, which
    // means the default agent.
    a.userAgent = m_userAgent->text().simplified();
    m_account = a;
    // The dialog is accepted before the signal, so receivers already see account() set.
    QDialog::accept();
    emit accountEntered(a);
}
