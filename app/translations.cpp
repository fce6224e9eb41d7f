#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace translations {

QString install(QCoreApplication &app)
{
    const QLocale locale;
    auto *own = new QTranslator(&app);
    if (!own->load(locale, QStringLiteral("vistrel"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        delete own;
        return {};
    }
    app.installTranslator(own);
    // Qt's own buttons and dialogs (OK, Cancel, file dialogs) in the same
    // language, when the system has them.
    auto *qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
    return own->language();
}

} // namespace translations
