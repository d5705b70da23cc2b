// Lists read from workbooks that openpyxl (.xlsx) and xlwt (.xls) made, and
// the drop rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xlsxwriter.h>

#include <fstream>
#include <string>
#include <vector>

#include "check/BarcodeList.h"
#include "check/DropRules.h"
#include "check/ListLimits.h"
#include "export/WorkbookWriter.h"
#include "support/TempFolder.h"
#include "support/Workbooks.h"
#include "text/Gbk.h"

namespace korvel::check {
namespace {

using testsupport::ListCell;
using Strings = std::vector<std::string>;

std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }

// A header in row 1, barcodes from row 2 with gaps, numbers beside text, and
// other columns that must not be read.
const std::vector<ListCell> kList = {
    {1, 1, 's', "序号"},
    {1, 2, 's', "条码"},
    {2, 1, 'i', "1"},
    {2, 2, 's', "000123"},
    {3, 3, 's', "not column B"},
    {4, 2, 'i', "6901234567890"},
    {5, 2, 's', "条码甲"},
    {7, 2, 'f', "1.5"},
    {8, 2, 'f', "1e20"},
    {9, 2, 's', "123456789012345678"},
};
const Strings kExpected = {"000123", "6901234567890",         gbk("条码甲"),
                           "1.5",    "100000000000000000000", "123456789012345678"};

TEST(BarcodeList, ColumnBFromRowTwoOfTheFirstSheetWithoutGaps) {
    testsupport::TempFolder folder;
    for (const char* name : {"list.xlsx", "LIST.XLSX", "list.xls", "List.XLS"}) {
        SCOPED_TRACE(name);
        const auto file = folder.path() / name;
        testsupport::makeWorkbook(file, kList, {{2, 2, 's', "second sheet"}});
        const BarcodeList list = readBarcodeList(file);
        ASSERT_TRUE(list.ok) << list.error;
        EXPECT_EQ(list.barcodes, kExpected);
        EXPECT_EQ(joinForPaste(list.barcodes).substr(0, 21), "000123\r\n6901234567890");
    }
}

TEST(BarcodeList, InlineStringsOfAnotherWriterAreRead) {
    // libxlsxwriter's constant-memory mode writes inline strings, not shared ones.
    testsupport::TempFolder folder;
    const auto file = folder.path() / "inline.xlsx";
    exporting::WorkbookWriter writer(file, {"a", "b"});
    writer.addRow({"x", "0042"});
    writer.addRow({"y", ""});
    writer.addRow({"z", gbk("条码乙")});
    ASSERT_TRUE(writer.close());
    const BarcodeList list = readXlsxList(file);
    ASSERT_TRUE(list.ok) << list.error;
    EXPECT_EQ(list.barcodes, (Strings{"0042", gbk("条码乙")}));
}

TEST(BarcodeList, SharedStringsOfAnotherWriterAreRead) {
    // openpyxl writes inline strings; libxlsxwriter outside its constant-memory
    // mode writes a shared string table, as Excel does.
    testsupport::TempFolder folder;
    const auto file = folder.path() / "shared.xlsx";
    lxw_workbook* workbook = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 1, "head", nullptr);
    worksheet_write_string(sheet, 3, 1, "0042", nullptr);
    worksheet_write_string(sheet, 1, 1, "条码乙", nullptr);
    worksheet_write_number(sheet, 2, 1, 6901234567890.0, nullptr);
    worksheet_write_string(sheet, 1, 2, "0042", nullptr);  // column C: not read
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    const BarcodeList list = readXlsxList(file);
    ASSERT_TRUE(list.ok) << list.error;
    EXPECT_EQ(list.barcodes, (Strings{gbk("条码乙"), "6901234567890", "0042"}));
}

TEST(BarcodeList, FilesThatAreNotWorkbooksAreErrorsNamingTheFile) {
    testsupport::TempFolder folder;
    testsupport::makeWorkbook(folder.path() / "good.xlsx", kList);
    std::ifstream in(folder.path() / "good.xlsx", std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), {}};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.xlsx", "000123\r\n"},
        {"text.xls", "000123\r\n"},
        {"cut.xlsx", good.substr(0, good.size() / 2)},
        {"empty.xls", ""},
        {"list.txt", "000123\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.path() / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        const BarcodeList list = readBarcodeList(file);
        EXPECT_FALSE(list.ok);
        EXPECT_NE(list.error.find(c.name), std::string::npos) << list.error;
    }
    EXPECT_FALSE(readBarcodeList(folder.path() / "missing.xlsx").ok);
}

// Small files that ask a reader for gigabytes: the work is bounded by what a
// list holds, and a list beyond that is refused with its reason.
TEST(BarcodeList, AListIsReadWithinWhatAListCanHold) {
    testsupport::TempFolder folder;
    const struct {
        const char* kind;
        bool ok;
        std::string error;
    } cases[] = {
        {"empty-strings", true, ""},  // some 100 million shared strings, 3 of them named
        {"one-long-string", false, barcodeTooLong()},
        {"far-row", false, tooManyRows()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto file = folder.path() / (std::string(c.kind) + ".xlsx");
        testsupport::runWorkbooks(std::string("hostile ") + c.kind + " " +
                                  testsupport::shellWord(file.string()));
        const BarcodeList list = readBarcodeList(file);
        EXPECT_EQ(list.ok, c.ok);
        EXPECT_EQ(list.error, c.error);
        EXPECT_TRUE(list.barcodes.empty());
    }
    // Neither a FIFO under a workbook's name, which would never end a read.
    const auto fifo = folder.path() / "list.xlsx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readBarcodeList(fifo).error, notAFile());
}

TEST(PlainDecimal, NumbersAsTheirPlainDecimalText) {
    const struct {
        std::string stored, text;
    } cases[] = {
        {"6901234567890", "6901234567890"},
        {"6.9012345678900002E+12", "6901234567890"},
        {"1E+20", "100000000000000000000"},
        {"12.50", "12.5"},
        {"-3.0", "-3"},
        {"-0", "0"},
        {"2.5E-3", "0.0025"},
        {"123456789012345678901", "123456789012345678901"},  // kept digit for digit
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainDecimal(std::string_view(c.stored)), c.text) << c.stored;
    EXPECT_EQ(plainDecimal(6901234567890.0), "6901234567890");
    EXPECT_EQ(plainDecimal(0.1), "0.1");
}

TEST(DropRules, OneWorkbookInAnyCaseIsTakenEverythingElseRefused) {
    using Files = std::vector<std::filesystem::path>;
    EXPECT_EQ(acceptedDrop({"/d/a.xls"}), std::filesystem::path("/d/a.xls"));
    EXPECT_EQ(acceptedDrop({"/d/LIST.XLSX"}), std::filesystem::path("/d/LIST.XLSX"));
    for (const Files& refused : {Files{"/d/a.txt"}, Files{"/d/a.xlsx", "/d/b.xlsx"}, Files{},
                                 Files{"/d/a.xlsx.bak"}, Files{"/d/xlsx"}})
        EXPECT_EQ(acceptedDrop(refused), std::nullopt);
}

}  // namespace
}  // namespace korvel::check
