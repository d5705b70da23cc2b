#include "export/WorkbookWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "export/Utf8Path.h"
#include "text/Gbk.h"

namespace korvel::exporting {
namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

WorkbookWriter::WorkbookWriter(const std::filesystem::path& file, std::vector<std::string> header,
                               int64_t rowsPerSheet)
    : file_(file), header_(std::move(header)), rowsPerSheet_(std::max<int64_t>(1, rowsPerSheet)) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;  // a million rows pass the 4 GB of plain zip when unpacked
    // The rows wait in temporary files on the disk that receives the workbook,
    // so a disk too full for them is too full for the workbook as well.
    tmpdir_ =
        utf8Of(file_.parent_path().empty() ? std::filesystem::path(".") : file_.parent_path());
    options.tmpdir = tmpdir_.data();
    workbook_ = workbook_new_opt(utf8Of(file_).c_str(), &options);
    if (!workbook_) {
        error_ = std::strerror(errno ? errno : EIO);
        return;
    }
    text_ = workbook_add_format(workbook_);
    if (!text_) {
        error_ = lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    format_set_num_format(text_, "@");
    startSheet();
}

WorkbookWriter::~WorkbookWriter() {
    // A workbook never closed writes nothing worth keeping; closing is the only
    // way libxlsxwriter frees it, and the caller removes what it wrote.
    if (workbook_) workbook_close(workbook_);
}

bool WorkbookWriter::check(int status, int systemError) {
    if (status == LXW_NO_ERROR) return true;
    // The system's reason where a file operation failed (a full disk), else the library's.
    if (error_.empty())
        error_ =
            systemError ? std::strerror(systemError) : lxw_strerror(static_cast<lxw_error>(status));
    return false;
}

// The library writes the rows to its temporary files without checking the
// writes, so a full disk would give a damaged workbook that closes without an
// error: the files' error state is checked here instead.
bool WorkbookWriter::rowsStored() {
    for (lxw_worksheet* sheet : sheets_) {
        std::FILE* rows = sheet->optimize_tmpfile;
        if (rows && std::ferror(rows)) {
            if (error_.empty()) error_ = std::strerror(errno ? errno : EIO);
            return false;
        }
    }
    return true;
}

bool WorkbookWriter::startSheet() {
    sheet_ = workbook_add_worksheet(workbook_, nullptr);
    if (!sheet_) {
        error_ = lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    sheets_.push_back(sheet_);
    rowInSheet_ = 0;
    for (size_t c = 0; c < header_.size(); ++c)
        if (!writeCell(0, c, header_[c])) return false;
    return true;
}

bool WorkbookWriter::writeCell(int64_t row, size_t column, std::string_view gbk) {
    if (isAscii(gbk)) {
        utf8_.assign(gbk);
    } else {
        utf8_ = text::gbkToUtf8(gbk);
    }
    errno = 0;
    return check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row),
                                        static_cast<lxw_col_t>(column), utf8_.c_str(), text_)) &&
           rowsStored();
}

bool WorkbookWriter::addRow(const std::vector<std::string_view>& cells) {
    if (!error_.empty()) return false;
    if (rowInSheet_ == rowsPerSheet_ && !startSheet()) return false;
    ++rowInSheet_;
    for (size_t c = 0; c < cells.size(); ++c)
        if (!writeCell(rowInSheet_, c, cells[c])) return false;
    return true;
}

bool WorkbookWriter::close() {
    if (!workbook_) return false;
    // Rows still in the library's buffers reach the disk here, where a failure shows.
    for (lxw_worksheet* sheet : sheets_)
        if (sheet->optimize_tmpfile && std::fflush(sheet->optimize_tmpfile) != 0 && error_.empty())
            error_ = std::strerror(errno ? errno : EIO);
    if (error_.empty()) rowsStored();
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    errno = 0;
    const int status = workbook_close(workbook);
    const int systemError = errno;
    if (!error_.empty()) return false;
    return check(status, systemError);
}

}  // namespace korvel::exporting
