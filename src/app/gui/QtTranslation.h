#pragma once
// Qt's own texts (standard buttons, file dialogs, input boxes) in Chinese, to
// match the rest of the window.
#include <QString>

class QCoreApplication;
class QTranslator;

namespace korvel::app {

// Loads Qt's Chinese translation from `folder` (Qt's translations folder,
// QLibraryInfo::TranslationsPath) and installs it into `app`. The translator
// belongs to `app` (deleting it takes the texts back out); nullptr, with
// nothing installed, when the translation cannot be loaded. Buttons given
// their own text keep it.
QTranslator* installQtChinese(QCoreApplication& app, const QString& folder);

}  // namespace korvel::app
