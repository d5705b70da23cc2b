#include "app/gui/QtTranslation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace korvel::app {

QTranslator* installQtChinese(QCoreApplication& app, const QString& folder) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace korvel::app
