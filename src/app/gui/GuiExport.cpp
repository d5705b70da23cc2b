// Menu items "导出当日记录" and "导出全部记录": the save dialog, the progress
// window, the export itself (export/RecordExport), the one-time notice when
// the workbook could not be written, and the finished file opened.
#include <QCalendarWidget>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/gui/Dialogs.h"
#include "app/gui/ExportProgressWindow.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/UpdateCheck.h"
#include "export/ExportTexts.h"
#include "export/RecordExport.h"
#include "receiver/Receiver.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "text/Gbk.h"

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

// What the worker tells the window, read by its timer.
struct ExportState {
    std::mutex mutex;
    int64_t total = 0;
    int64_t done = 0;
    std::optional<exporting::ExportResult> result;
};

// The export reads through a connection of its own on a worker thread while
// this thread runs its events, so phones are answered during all of it, the
// packing of a large workbook included.
exporting::ExportResult exportOnWorker(const std::filesystem::path& storage,
                                       const exporting::ExportRequest& request,
                                       ExportProgressWindow& progress) {
    auto state = std::make_shared<ExportState>();
    std::thread worker([state, storage, request] {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        exporting::ExportResult result;
        const std::filesystem::path file = store::HistoryStore::databasePath(storage);
        if (!db.open(store::sqliteFileName(file), {}, false)) {
            result.error = "cannot open " + file.string() + ": " + text::gbkToUtf8(db.lastError());
        } else {
            db.setBusyTimeout(std::chrono::milliseconds(5000));  // a phone's add holds it briefly
            const exporting::ExportProgress hooks{
                [state](int64_t total) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->total = total;
                },
                [state](int64_t done) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->done = done;
                }};
            result = exporting::exportRecords(history, request, hooks);
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->result = std::move(result);
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        std::lock_guard<std::mutex> lock(state->mutex);
        progress.setMaximum(state->total);
        progress.setValue(state->done);
        if (state->result) loop.quit();
    });
    poll.start(30);
    loop.exec();
    worker.join();
    return *state->result;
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
    const std::filesystem::path file = choice->file.toStdString();
    // A typed ".csv" or ".xlsx" decides over the filter left as it was.
    const exporting::ExportFormat format = exporting::formatOfName(file).value_or(
        choice->filter == 1 ? exporting::ExportFormat::Text : exporting::ExportFormat::Workbook);

    auto progress = std::make_unique<ExportProgressWindow>(&window_);
    progress->show();
    const exporting::ExportResult result =
        exportOnWorker(receiver_->storageFolder(), {day, file, format, true}, *progress);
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
