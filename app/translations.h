#pragma once

class QCoreApplication;
class QString;

// The viewer's language for every text the program shows: the program's own
// translations (compiled in) and Qt's for its standard dialogs, chosen from
// the system locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). English needs none.
namespace translations {

// Installs them into app; returns the language used ("" for English).
QString install(QCoreApplication &app);

} // namespace translations
