#pragma once

#include "accounts/account.h"

#include <QList>

class QSettings;

// The account list in the settings: server, user name and user agent of
// each, in the order added. Passwords are not here (see PasswordStore).
namespace accountsettings {

QList<Account> load(QSettings &settings);
void save(QSettings &settings, const QList<Account> &accounts);

} // namespace accountsettings
