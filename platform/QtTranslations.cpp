/*
 * Loads two Russian Qt catalogues from Qt's own translations folder and installs each one that
 * loads.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

void InstallQtTranslations(QCoreApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_ru", "qtwebengine_ru"}) {
        // The application owns each translator as its parent, since installing one does not
        // transfer ownership.
        auto* translator = new QTranslator(&app);
        if (translator->load(QLatin1String(name), folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

}  // namespace platform
