#pragma once
// The about window "关于Korvel": contact lines, the program's picture and a link to
// the product web site.
#include <QDialog>

namespace korvel::app {

class Dialogs;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(const QString& siteRoot, Dialogs& dialogs, QWidget* owner);
};

}  // namespace korvel::app
