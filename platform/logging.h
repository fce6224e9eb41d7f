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
// credentials in a server or stream address never reach the journal.
QString maskedAddress(const QString &address);

} // namespace logging
