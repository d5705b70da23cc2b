#pragma once
// Dialogs shown with QMessageBox, QFileDialog and QDesktopServices.
#include "app/gui/Dialogs.h"

namespace korvel::app {

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    void message(const QString& title, const QString& text, BoxIcon icon) override;
    bool okCancel(const QString& title, const QString& text, BoxIcon icon) override;
    bool yesNo(const QString& title, const QString& text, BoxIcon icon) override;
    bool confirmClose() override;
    std::optional<QString> textInput(const QString& title, const QString& initial) override;
    void openUrl(const QString& url) override;
    std::optional<SaveChoice> saveFile(const QString& folder, const QString& name,
                                       const QStringList& filters) override;
    void openFile(const QString& file) override;

private:
    QWidget* parent_;
};

}  // namespace korvel::app
