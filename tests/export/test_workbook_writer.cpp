// The workbook writer's sheets, read back by openpyxl.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/WorkbookWriter.h"
#include "support/TempFolder.h"
#include "support/Workbooks.h"

namespace korvel::exporting {
namespace {

TEST(WorkbookWriter, RowsPastASheetsLastRowContinueOnTheNextUnderTheSameHeader) {
    testsupport::TempFolder folder;
    const auto file = folder.path() / "w.xlsx";
    WorkbookWriter writer(file, {"n", "v"}, 2);
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_TRUE(writer.addRow({n, "0" + n}));
    }
    ASSERT_TRUE(writer.close()) << writer.error();

    const auto sheets = testsupport::readXlsxWithOpenpyxl(file);
    ASSERT_EQ(sheets.size(), 3u);
    std::vector<std::string> seen;
    for (const auto& sheet : sheets) {
        ASSERT_FALSE(sheet.rows.empty());
        EXPECT_EQ(sheet.rows[0][0].value, "n");
        for (size_t r = 1; r < sheet.rows.size(); ++r) {
            EXPECT_EQ(sheet.rows[r][1].type, "s");
            EXPECT_EQ(sheet.rows[r][1].format, "@");
            seen.push_back(sheet.rows[r][0].value + "=" + sheet.rows[r][1].value);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1=01", "2=02", "3=03", "4=04", "5=05"}));
    EXPECT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(sheets[2].rows.size(), 2u);
}

TEST(WorkbookWriter, AFileThatCannotBeCreatedIsAnError) {
    testsupport::TempFolder folder;
    WorkbookWriter writer(folder.path() / "no" / "w.xlsx", {"h"});
    writer.addRow({"x"});
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(writer.error().empty());
}

}  // namespace
}  // namespace korvel::exporting
