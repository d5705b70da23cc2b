// Menu items "导出当日记录" and "导出全部记录": the save dialog, the progress
// window, the export itself (export/RecordExport), the one-time notice when
// the workbook could not be written, and the finished file opened.
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QStandardPaths>
#include <memory>

#include "app/gui/Dialogs.h"
#include "app/gui/ExportProgressWindow.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/UpdateCheck.h"
#include "export/ExportTexts.h"
#include "export/RecordExport.h"
#include "receiver/Receiver.h"

namespace korvel::app {

QString GuiShell::exportFolder() const {
    // The program's own folder is not writable on this system; the documents
    // folder is where people look for what they exported.
    if (!config_.exportFolder.isEmpty()) return config_.exportFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void GuiShell::showSpreadsheetNoticeOnce() {
    if (spreadsheetNoticeShown_) return;
    spreadsheetNoticeShown_ = true;
    dialogs_.message(fromGbk(exporting::texts::reminder()),
                     fromGbk(exporting::texts::textFallbackNote()) +
                         serviceAddress(config_.serviceBase, "/pc/wps"),
                     BoxIcon::Information);
}

void GuiShell::exportRecords(bool wholeHistory) {
    if (exporting_) return;  // the tray menu stays usable while one runs
    exporting_ = true;
    window_.setEnabled(false);
    std::optional<std::string> day;
    if (!wholeHistory)
        day = window_.calendar()->selectedDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    const QStringList filters = {fromGbk(exporting::texts::workbookFilter()),
                                 fromGbk(exporting::texts::textFilter())};
    const auto choice =
        dialogs_.saveFile(exportFolder(), fromGbk(exporting::defaultExportName(day)), filters);
    if (!choice) {
        window_.setEnabled(true);
        exporting_ = false;
        return;
    }
    const std::filesystem::path file = choice->file.toStdString();
    const exporting::ExportFormat format =
        choice->filter == 1 ? exporting::ExportFormat::Text : exporting::ExportFormat::Workbook;

    auto progress = std::make_unique<ExportProgressWindow>(&window_);
    progress->show();
    QCoreApplication::processEvents();
    // Each advance paints the bar and lets phones be served meanwhile.
    const exporting::ExportProgress hooks{
        [&progress](int64_t total) { progress->setMaximum(total); },
        [&progress](int64_t done) {
            progress->setValue(done);
            QCoreApplication::processEvents();
        }};
    const exporting::ExportResult result =
        exporting::exportRecords(receiver_->history(), {day, file, format, true}, hooks);
    progress->hide();
    progress.reset();

    if (result.fellBack) showSpreadsheetNoticeOnce();
    if (result.ok) {
        dialogs_.message(QString(), fromGbk(exporting::texts::exported()), BoxIcon::Information);
        dialogs_.openFile(QString::fromStdString(result.written.string()));
    } else {
        dialogs_.message(fromGbk(exporting::texts::exportFailedTitle()),
                         QString::fromStdString(result.error), BoxIcon::Error);
    }
    window_.setEnabled(true);
    exporting_ = false;
}

}  // namespace korvel::app
