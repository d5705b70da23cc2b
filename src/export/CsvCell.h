#pragma once
// Cells of the GBK comma-separated files (record export, check results): a
// barcode is written as ="…", a formula that yields the text, so spreadsheets
// keep leading zeros and long digit strings; the other cells as they are.
// Text from a phone may hold anything, so a cell is quoted where it must be
// for a spreadsheet to read back exactly that text: never a second column,
// never a formula of the sender's making.
#include <string>
#include <string_view>

namespace korvel::exporting {

// The barcode cell: ="…" with a '"' inside doubled; the whole cell quoted
// ("=""…""") when the barcode holds '"', ',', CR or LF.
void appendTextFormulaCell(std::string& out, std::string_view gbk);

// Any other cell: as it is, unless it holds '"', ',', CR or LF (then quoted
// with '"' doubled) or starts as a formula would ('=', '+', '-', '@'; then
// written as the barcode is).
void appendPlainCell(std::string& out, std::string_view gbk);

}  // namespace korvel::exporting
