// The results export, read back by openpyxl.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/CheckResultsExport.h"
#include "check/CheckTexts.h"
#include "support/TempFolder.h"
#include "support/Workbooks.h"
#include "text/Gbk.h"

namespace korvel::check {
namespace {

TEST(CheckResultsExport, HeaderAndEveryRowAsTextCells) {
    testsupport::TempFolder folder;
    CheckGrid grid;
    ScannedSet set;
    pasteBarcodes(grid, set, nullptr, "000123\r\n" + text::utf8ToGbk("条码甲"));
    set.add("000123", "08:00:00");
    refreshCheck(grid, set);
    const auto file = folder.path() / "results.xlsx";
    const ResultsExport r = exportCheckResults(grid, file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.fellBack);

    const auto sheets = testsupport::readXlsxWithOpenpyxl(file);
    ASSERT_EQ(sheets.size(), 1u);
    std::vector<std::vector<std::string>> values;
    for (const auto& row : sheets[0].rows) {
        values.emplace_back();
        for (const auto& cell : row) {
            values.back().push_back(cell.value);
            if (!cell.value.empty()) {
                EXPECT_EQ(cell.type + cell.format, "s@") << cell.value;
            }
        }
    }
    EXPECT_EQ(values, (std::vector<std::vector<std::string>>{{"序号", "条码值", "已扫状态", "备注"},
                                                             {"1", "000123", "已扫", "08:00:00"},
                                                             {"2", "条码甲", "未扫", ""}}));
    EXPECT_EQ(defaultResultsName("20260301"), text::utf8ToGbk("已扫状态导出20260301"));
}

// The text layout asked for (a typed ".csv") goes to the chosen name itself.
TEST(CheckResultsExport, TheTextLayoutWhenAskedFor) {
    testsupport::TempFolder folder;
    CheckGrid grid;
    ScannedSet set;
    pasteBarcodes(grid, set, nullptr, "000123\r\nB");
    set.add("000123", "08:00:00");
    refreshCheck(grid, set);
    const auto file = folder.path() / "results.csv";
    const ResultsExport r = exportCheckResults(grid, file, exporting::ExportFormat::Text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.fellBack);
    EXPECT_EQ(r.written, file);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              text::utf8ToGbk("序号,条码值,已扫状态,备注\r\n1,=\"000123\",已扫,08:00:00\r\n"
                              "2,=\"B\",未扫,\r\n"));
}

}  // namespace
}  // namespace korvel::check
