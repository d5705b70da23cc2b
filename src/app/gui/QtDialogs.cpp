#include "app/gui/QtDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "app/gui/QtText.h"
#include "app/gui/UiTexts.h"

namespace korvel::app {

namespace {

QMessageBox::Icon toQt(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::Warning:
            return QMessageBox::Warning;
        case BoxIcon::Error:
            return QMessageBox::Critical;
        case BoxIcon::NoIcon:
            break;
    }
    return QMessageBox::NoIcon;
}

void prepare(QMessageBox& box, const QString& title, const QString& text, BoxIcon icon) {
    box.setWindowTitle(title.isEmpty() ? QString::fromUtf8(ui::kUntitledBox) : title);
    box.setText(forDisplay(text));
    box.setIcon(toQt(icon));
}

}  // namespace

void QtDialogs::message(const QString& title, const QString& text, BoxIcon icon) {
    QMessageBox box(parent_);
    prepare(box, title, text, icon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

bool QtDialogs::okCancel(const QString& title, const QString& text, BoxIcon icon) {
    QMessageBox box(parent_);
    prepare(box, title, text, icon);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool QtDialogs::yesNo(const QString& title, const QString& text, BoxIcon icon) {
    QMessageBox box(parent_);
    prepare(box, title, text, icon);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::textInput(const QString& title, const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, title, QString(), QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
}

bool QtDialogs::confirmClose() {
    QMessageBox box(parent_);
    prepare(box, QString::fromUtf8(ui::kTitleNotice), QString::fromUtf8(ui::kCloseQuestion),
            BoxIcon::NoIcon);
    QPushButton* quit = box.addButton(QString::fromUtf8(ui::kCloseQuit), QMessageBox::AcceptRole);
    QPushButton* hide =
        box.addButton(QString::fromUtf8(ui::kCloseMinimise), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("closeQuit"));
    hide->setObjectName(QStringLiteral("closeMinimise"));
    box.setDefaultButton(quit);
    box.setEscapeButton(hide);
    box.exec();
    return box.clickedButton() == quit;
}

void QtDialogs::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

namespace {

// "Excel 工作簿 (*.xlsx)" -> "xlsx"
QString suffixOf(const QString& filter) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

std::optional<Dialogs::SaveChoice> QtDialogs::saveFile(const QString& folder, const QString& name,
                                                       const QStringList& filters) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDirectory(folder);
    dialog.selectFile(name);
    // The suffix follows the chosen type, so the overwrite question asks about
    // the file that will really be written.
    if (!filters.isEmpty()) dialog.setDefaultSuffix(suffixOf(filters.first()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& f) { dialog.setDefaultSuffix(suffixOf(f)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return SaveChoice{dialog.selectedFiles().first(),
                      std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())))};
}

void QtDialogs::openFile(const QString& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace korvel::app
