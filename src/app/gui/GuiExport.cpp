// Menu items "导出当日记录" and "导出全部记录": the save dialog, the progress
// window, the export itself (export/RecordExport), the one-time notice when
// the workbook could not be written, and the finished file opened.
#include <QCalendarWidget>
#include <QEventLoop>
#include <QStandardPaths>
#include <memory>
#include <optional>

#include "app/gui/Dialogs.h"
#include "app/gui/ExportProgressWindow.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/UpdateCheck.h"
#include "export/ExportTexts.h"
#include "receiver/Receiver.h"
#include "receiver/workbooks/ExportJob.h"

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

namespace {

// The receiver's export job runs on its worker while this thread runs its
// events (phones are answered meanwhile); the window waits for its end here.
exporting::ExportResult exportOnWorker(receiver::Receiver& receiver,
                                       const exporting::ExportRequest& request,
                                       ExportProgressWindow& progress) {
    std::optional<exporting::ExportResult> result;
    QEventLoop loop;
    receiver::ExportJob job(receiver.storageFolder(), request, receiver.executor(),
                            {[&progress](int64_t done, int64_t total) {
                                 progress.setMaximum(total);
                                 progress.setValue(done);
                             },
                             [&](const exporting::ExportResult& r) {
                                 result = r;
                                 loop.quit();
                             }});
    if (!result) loop.exec();
    return *result;
}

}  // namespace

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
    const exporting::ExportTarget target = exporting::exportTarget(
        choice->file.toStdString(),
        choice->filter == 1 ? exporting::ExportFormat::Text : exporting::ExportFormat::Workbook);

    auto progress = std::make_unique<ExportProgressWindow>(&window_);
    progress->show();
    const exporting::ExportResult result =
        exportOnWorker(*receiver_, {day, target.file, target.format, true}, *progress);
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
