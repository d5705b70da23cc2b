#pragma once
// The about window "关于Korvel": contact lines, the program's picture, a link to the
// product web site, the program's version and "许可证…", which opens the licence
// window.
#include <QDialog>
#include <QPointer>

namespace korvel::app {

class Dialogs;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(const QString& siteRoot, Dialogs& dialogs, QWidget* owner);

    // The licence window "许可证" (Korvel's licence and the third-party list), one
    // at a time, owned by this window; opened again it comes forward.
    QDialog* showLicences();

private:
    QPointer<QDialog> licences_;
};

}  // namespace korvel::app
