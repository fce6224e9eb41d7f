/*
 * Keeps the account list as a QSettings array named "accounts", one element per account holding
 * its server, user name and user agent; load rebuilds Account values from it and save rewrites the
 * whole array.
 */
#include "accounts/accountsettings.h"

#include "accounts/accountaddress.h"

#include <QSettings>

namespace accountsettings {

QList<Account> load(QSettings &settings)
{
    QList<Account> out;
    const int n = settings.beginReadArray(QStringLiteral("accounts"));
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        Account a;
        // An address edited by hand into something unsafe is dropped.
        a.server = accountaddress::normalisedServer(settings.value(QStringLiteral("server")).toString());
        a.user = settings.value(QStringLiteral("user")).toString();
        a.userAgent = settings.value(QStringLiteral("userAgent")).toString().simplified();
        // An element whose server was refused by normalisation, or whose user name is blank, is
        // skipped, so the result can be shorter than the stored array.
        if (!a.server.isEmpty() && !a.user.isEmpty())
            out << a;
    }
    settings.endArray();
    return out;
}

void save(QSettings &settings, const QList<Account> &accounts)
{
    // Clearing the group first stops elements of a longer earlier list from lingering past the new
    // size.
    settings.remove(QStringLiteral("accounts"));
    settings.beginWriteArray(QStringLiteral("accounts"), int(accounts.size()));
    for (int i = 0; i < accounts.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("server"), accounts[i].server);
        settings.setValue(QStringLiteral("user"), accounts[i].user);
        settings.setValue(QStringLiteral("userAgent"), accounts[i].userAgent);
    }
    settings.endArray();
}

} // namespace accountsettings
