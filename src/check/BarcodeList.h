#pragma once
// Reading a list of barcodes from a workbook: column B of the first worksheet
// from row 2 down (row 1 is taken for a header), empty cells skipped, in row
// order. Text cells as they are, numbers as plain decimal text
// ("6901234567890", never "6.90123E+12"). Text comes back as GBK.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::check {

struct BarcodeList {
    bool ok = false;
    std::vector<std::string> barcodes;  // GBK
    std::string error;                  // UTF-8, when !ok
};

enum class ListKind { Xls, Xlsx, Other };

// By the extension, in any case: "LIST.XLSX" is a workbook like "list.xlsx".
ListKind listKindOf(const std::filesystem::path& file);

BarcodeList readXlsList(const std::filesystem::path& file);   // BIFF .xls, via freexl
BarcodeList readXlsxList(const std::filesystem::path& file);  // Office Open XML .xlsx
// The reader for the file's kind; an error for any other kind.
BarcodeList readBarcodeList(const std::filesystem::path& file);

// The barcodes as a paste takes them: joined by "\r\n", nothing after the last.
std::string joinForPaste(const std::vector<std::string>& barcodes);

// A number as a spreadsheet shows its value as text: plain decimal digits,
// no exponent, no trailing zeros after a decimal point ("1.5", "12", "-0.25").
std::string plainDecimal(double value);
// The same for a number as an .xlsx file stores it ("6.9012345678900002E+12",
// "12.50"); text that is not a number comes back unchanged.
std::string plainDecimal(std::string_view stored);

}  // namespace korvel::check
