#pragma once

#include "accounts/account.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// "Add account": server address, user name, password and an optional user
// agent. OK is taken only with a server address the panel can be asked at
// and both names given; otherwise one line under the fields says why.
// Opened without a nested event loop: accepted() hands the account on.
class AccountDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AccountDialog(QWidget *parent = nullptr);

    // Edits an account the viewer has: its fields filled in, "Edit account".
    void setAccount(const Account &account);

    // The account as entered, its server normalised (valid after accepted).
    Account account() const { return m_account; }

    void accept() override;

signals:
    void accountEntered(const Account &account);

private:
    QLineEdit *m_server;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_userAgent;
    QLabel *m_problem;
    Account m_account;
};
