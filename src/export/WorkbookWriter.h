#pragma once
// A workbook (.xlsx) of text cells, written row by row through libxlsxwriter in
// its constant-memory mode: rows go to a temporary file as they come, so a
// million rows cost no more memory than ten. Every cell has the text format "@"
// and holds text, numbers included, so leading zeros and long digit strings stay
// as they are. Each sheet starts with the header row; rows past a sheet's last
// row continue on the next sheet.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korvel::exporting {

// Data rows of one sheet: the sheet's rows less the header row.
inline constexpr int64_t kWorkbookRowsPerSheet = 1048575;

class WorkbookWriter {
public:
    // The file is created by close(); `header` holds GBK cells.
    WorkbookWriter(const std::filesystem::path& file, std::vector<std::string> header,
                   int64_t rowsPerSheet = kWorkbookRowsPerSheet);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // One row of GBK cells; false (with error()) once anything failed.
    bool addRow(const std::vector<std::string_view>& cells);
    // Writes and closes the file; false (with error()) when it could not.
    bool close();
    // What failed, UTF-8; empty while all went well.
    // Why it failed: the system's or the library's reason, without a file name.
    const std::string& error() const { return error_; }

private:
    bool startSheet();
    bool writeCell(int64_t row, size_t column, std::string_view gbk);
    bool check(int status, int systemError = 0);
    bool rowsStored();

    std::filesystem::path file_;
    std::vector<std::string> header_;
    int64_t rowsPerSheet_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::vector<lxw_worksheet*> sheets_;
    std::string tmpdir_;  // the library's temporary files, beside the file
    lxw_format* text_ = nullptr;
    int64_t rowInSheet_ = 0;  // data rows written on the current sheet
    std::string utf8_;        // conversion buffer
    std::string error_;
};

}  // namespace korvel::exporting
