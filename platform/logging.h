#pragma once

#include <QLoggingCategory>
#include <QString>

// One category per area. Warnings are on by default, detail is off:
//   QT_LOGGING_RULES="vistrel.*.debug=true"   turns every area's detail on.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcMixer)
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace logging {

// An address fit for a log: any user name and password become "***", so
// credentials in a server or stream address never reach the journal; so do
// the known secrets (a provider's play addresses carry the password in their
// path).
QString maskedAddress(const QString &address);

// Passwords to be masked wherever they appear in a log line or status text,
// as typed or percent-encoded. Secrets under MinSecretChars are not masked
// in free text (they would hide every such digit); addresses built from
// them are masked where they are built.
inline constexpr qsizetype MinSecretChars = 3;
void addSecret(const QString &secret);
QString masked(const QString &text);

// Every message through Qt's logging is masked before it is written.
void installMaskingHandler();

} // namespace logging
