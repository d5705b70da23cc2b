#include "receiver/workbooks/CheckTool.h"

#include "check/BarcodeList.h"
#include "check/DayScans.h"
#include "check/DropRules.h"
#include "check/ListLimits.h"
#include "link/TimeTexts.h"
#include "receiver/HistoryQuery.h"
#include "receiver/Receiver.h"
#include "settings/SettingsFile.h"

namespace korvel::receiver {

CheckTool::CheckTool(Receiver& receiver)
    : receiver_(receiver), trace_(check::traceFileIn(receiver.storageFolder())) {}

CheckTool::~CheckTool() { receiver_.setRecordWatcher({}); }

void CheckTool::setOpen(bool open) {
    open_ = open;
    // While open, every record a history query returns joins the set, and a
    // barcode stored marks its row.
    if (!open) {
        receiver_.setRecordWatcher({});
        return;
    }
    RecordWatcher watcher;
    watcher.queried = [this](const store::BarcodeRecord& r) { set_.add(r.tiaoma, r.time); };
    watcher.stored = [this](const std::string& barcode) { recordStored(barcode); };
    receiver_.setRecordWatcher(std::move(watcher));
}

void CheckTool::toggle() {
    if (!open_) {
        openAtStart();
        receiver_.writeSetting(settings::WriteName::scannedCheckOpen);
        return;
    }
    setOpen(false);
    // The record panel comes back in the tool's place.
    receiver_.state().recordPanel = true;
    receiver_.writeSetting(settings::WriteName::scannedCheckClosed);
}

void CheckTool::openAtStart() {
    check::initCheckGrid(grid_, set_, &trace_);
    setOpen(true);
}

void CheckTool::pasteText(const std::string& text, const std::string& day) {
    check::pasteBarcodes(grid_, set_, &trace_, text);
    setOpen(true);
    refresh(day);
}

void CheckTool::refresh(const std::string& day) {
    // Every record of the day joins the set, however many the day view would show.
    check::addScansOfDay(receiver_.history(), day, set_);
    check::refreshCheck(grid_, set_);
}

void CheckTool::recordStored(const std::string& barcode) {
    const std::string now = link::recordTime(receiver_.now());
    // Found through the grid's index; a front end redraws that row alone.
    changedRow_ = check::markScanned(grid_, barcode, now);
    if (changedRow_) receiver_.view().checkRowsChanged();
}

std::string CheckTool::copyText(const std::string& day) {
    refresh(day);
    return check::copyCheckResults(grid_);
}

check::ResultsExport CheckTool::exportResults(const std::string& day,
                                              const std::filesystem::path& file,
                                              exporting::ExportFormat format) {
    refresh(day);
    return check::exportCheckResults(grid_, file, format);
}

exporting::ExportTarget CheckTool::resultsTarget(const std::filesystem::path& chosen,
                                                 bool textChosen) {
    return exporting::exportTarget(
        chosen, textChosen ? exporting::ExportFormat::Text : exporting::ExportFormat::Workbook);
}

check::ResultsExport CheckTool::writeResults(const check::CheckGrid& rows,
                                             const exporting::ExportTarget& target) {
    return check::exportCheckResults(rows, target.file, target.format);
}

CheckTool::Drop CheckTool::importFiles(const std::vector<std::filesystem::path>& files,
                                       const std::string& day) {
    const auto file = check::acceptedDrop(files);
    if (!file) return Drop::NotAWorkbook;
    const check::BarcodeList list = check::readBarcodeList(*file);
    refusal_ = check::isListRefusal(list.error) ? list.error : std::string();
    if (!list.ok) return Drop::Unreadable;
    pasteText(check::joinForPaste(list.barcodes), day);
    return Drop::Pasted;
}

}  // namespace korvel::receiver
