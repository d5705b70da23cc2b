#pragma once
// The scanned-check tool as a front end drives it: open and close, paste,
// refresh, marks for barcodes stored while it is open, copy, the results
// export and dropped workbooks. The grid is plain data (check/CheckGrid); a
// front end shows it and hears checkRowsChanged() when a stored barcode
// marked a row. Calls come on the receiver's thread; text is GBK.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "check/CheckGrid.h"
#include "check/CheckResultsExport.h"
#include "check/CheckTrace.h"
#include "check/ScannedSet.h"

namespace korvel::receiver {

class Receiver;

class CheckTool {
public:
    // `receiver` must outlive the tool.
    explicit CheckTool(Receiver& receiver);
    ~CheckTool();
    CheckTool(const CheckTool&) = delete;
    CheckTool& operator=(const CheckTool&) = delete;

    bool isOpen() const { return open_; }
    const check::CheckGrid& grid() const { return grid_; }
    const check::ScannedSet& scannedSet() const { return set_; }

    // The menu item: opens with a fresh grid, or closes; either is stored.
    void toggle();
    // Left open last time: a fresh grid, nothing stored.
    void openAtStart();

    // A list as a paste takes it, then a refresh against `day` ("yyyyMMdd").
    void pasteText(const std::string& text, const std::string& day);
    // Marks every row against the records of `day`.
    void refresh(const std::string& day);
    // A cell the user typed into (see check::editCell).
    bool editCell(int row, int column, const std::string& text) {
        return check::editCell(grid_, row, column, text);
    }
    // The results after a refresh, for the clipboard.
    std::string copyText(const std::string& day);
    // The results after a refresh, written to `file`.
    check::ResultsExport exportResults(
        const std::string& day, const std::filesystem::path& file,
        exporting::ExportFormat format = exporting::ExportFormat::Workbook);

    // The results export's file and format from a save dialog's answer (a
    // typed ".xlsx"/".csv" decides; see exporting::exportTarget), and the
    // writing of rows copied on this thread: safe on a worker thread.
    static exporting::ExportTarget resultsTarget(const std::filesystem::path& chosen,
                                                 bool textChosen);
    static check::ResultsExport writeResults(const check::CheckGrid& rows,
                                             const exporting::ExportTarget& target);

    enum class Drop { Pasted, NotAWorkbook, Unreadable };
    // Files dropped on the grid: the first workbook's list is pasted; the
    // user's clipboard is not touched.
    Drop importFiles(const std::vector<std::filesystem::path>& files, const std::string& day);
    // Why the last unreadable drop was refused when the list asked more than a
    // list holds (UTF-8, for a line of its own under the box's text), else empty.
    const std::string& dropRefusal() const { return refusal_; }
    // The row the last stored barcode marked (for checkRowsChanged()), if any.
    std::optional<int> changedRow() const { return changedRow_; }

private:
    void setOpen(bool open);
    void recordStored(const std::string& barcode);

    Receiver& receiver_;
    bool open_ = false;
    check::CheckGrid grid_;
    check::ScannedSet set_;
    check::CheckTrace trace_;
    std::string refusal_;
    std::optional<int> changedRow_;
};

}  // namespace korvel::receiver
