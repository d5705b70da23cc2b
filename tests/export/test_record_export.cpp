// Exporting stored records: workbooks read back by openpyxl, text files
// compared byte for byte, failures that leave nothing behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/RecordExport.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "support/TempFolder.h"
#include "support/Workbooks.h"
#include "text/Gbk.h"

namespace korvel::exporting {
namespace {

using testsupport::ReadCell;
using testsupport::readXlsxWithOpenpyxl;

std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes past `bytes` fail with EFBIG (its signal ignored) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

const std::string kLong = "123456789012345678";  // 18 digits: a number would lose the tail

class RecordExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.openOrCreate(storage.path()));
        // Two days interleaved, so "oldest first" and "that day only" both show.
        add("20260301", "08:00:01", "000123");
        add("20260302", "09:00:00", "other-day");
        add("20260301", "08:00:02", kLong);
        add("20260301", "23:59:59", gbk("条码甲"));
        std::filesystem::create_directory(out.path() / "out");
    }
    void add(const char* date, const char* time, std::string code) {
        ASSERT_TRUE(store.insertRecord(date, time, "dev", code, ""));
    }
    std::filesystem::path target(const std::string& name) const {
        return out.path() / "out" / name;
    }

    testsupport::TempFolder storage, out;
    store::SqliteDatabase db;
    store::HistoryStore store{db};
};

ReadCell text(const std::string& utf8) { return {"s", "@", utf8}; }

TEST_F(RecordExportTest, WorkbookOfADayHoldsTextCellsOldestFirst) {
    std::vector<int64_t> totals, advances;
    const ExportResult r = exportRecords(
        store, {"20260301", target("20260301.xlsx"), ExportFormat::Workbook, false},
        {[&](int64_t t) { totals.push_back(t); }, [&](int64_t d) { advances.push_back(d); }});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.written, target("20260301.xlsx"));
    EXPECT_EQ(totals, std::vector<int64_t>{3});
    ASSERT_FALSE(advances.empty());
    EXPECT_EQ(advances.back(), 3);

    const auto sheets = readXlsxWithOpenpyxl(target("20260301.xlsx"));
    ASSERT_EQ(sheets.size(), 1u);
    using Row = std::vector<ReadCell>;
    const std::vector<Row> expected = {
        {text("序号"), text("日期"), text("时间"), text("条码")},
        {text("1"), text("20260301"), text("08:00:01"), text("000123")},
        {text("2"), text("20260301"), text("08:00:02"), text(kLong)},
        {text("3"), text("20260301"), text("23:59:59"), text("条码甲")},
    };
    EXPECT_EQ(sheets[0].rows, expected);
    EXPECT_EQ(filesIn(out.path() / "out"), std::vector<std::string>{"20260301.xlsx"});
}

TEST_F(RecordExportTest, TextLayoutIsGbkWithCrLfAndTheFormulaForm) {
    const ExportResult r =
        exportRecords(store, {std::nullopt, target("all.csv"), ExportFormat::Text, false});
    ASSERT_TRUE(r.ok) << r.error;
    const std::string expected = gbk("序号,日期,时间,条码") + "\r\n" +
                                 "1,20260301,08:00:01,=\"000123\"\r\n"
                                 "2,20260302,09:00:00,=\"other-day\"\r\n"
                                 "3,20260301,08:00:02,=\"" +
                                 kLong + "\"\r\n" + "4,20260301,23:59:59,=\"" + gbk("条码甲") +
                                 "\"\r\n";
    EXPECT_EQ(slurp(target("all.csv")), expected);
}

TEST_F(RecordExportTest, AnEmptyDayGivesTheHeaderAloneAndSucceeds) {
    ASSERT_TRUE(
        exportRecords(store, {"20250101", target("e.xlsx"), ExportFormat::Workbook, false}).ok);
    ASSERT_TRUE(exportRecords(store, {"20250101", target("e.csv"), ExportFormat::Text, false}).ok);
    const auto sheets = readXlsxWithOpenpyxl(target("e.xlsx"));
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 1u);
    EXPECT_EQ(sheets[0].rows[0][3], text("条码"));
    EXPECT_EQ(slurp(target("e.csv")), gbk("序号,日期,时间,条码") + "\r\n");
}

TEST_F(RecordExportTest, AnExistingFileIsReplacedOnlyByAWholeExport) {
    std::ofstream(target("keep.csv")) << "old";
    ASSERT_TRUE(exportRecords(store, {"20260302", target("keep.csv"), ExportFormat::Text}).ok);
    EXPECT_EQ(slurp(target("keep.csv")),
              gbk("序号,日期,时间,条码") + "\r\n1,20260302,09:00:00,=\"other-day\"\r\n");

    // The history cannot be read: the old file stays, and no temporary file.
    std::ofstream(target("keep.xlsx")) << "old";
    ASSERT_TRUE(db.exec("drop table tiaoma"));
    for (ExportFormat format : {ExportFormat::Workbook, ExportFormat::Text}) {
        const auto file = target(format == ExportFormat::Text ? "keep.csv" : "keep.xlsx");
        std::ofstream(file) << "old";
        const ExportResult r = exportRecords(store, {std::nullopt, file, format, true});
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.fellBack);
        EXPECT_EQ(r.error, "无法读取历史记录。");
        EXPECT_EQ(slurp(file), "old");
    }
    EXPECT_EQ(filesIn(out.path() / "out"), (std::vector<std::string>{"keep.csv", "keep.xlsx"}));
}

TEST_F(RecordExportTest, AnUnwritableFolderFailsWithItsNameAndLeavesNothing) {
    const auto file = out.path() / "missing-folder" / "x.xlsx";
    for (bool fallback : {false, true}) {
        const ExportResult r =
            exportRecords(store, {std::nullopt, file, ExportFormat::Workbook, fallback});
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.fellBack);  // nothing was written, in no layout
        EXPECT_EQ(r.error.rfind("无法创建文件：" + file.string(), 0), 0u) << r.error;
    }
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

// A disk that fills up while writing (here: a file size limit): the box names
// the file the user chose, not the hidden temporary one, with the reason.
TEST_F(RecordExportTest, AWriteThatRunsOutOfRoomNamesTheChosenFile) {
    for (int i = 0; i < 60; ++i) add("20260304", "10:00:01", std::string(20000, '7'));
    const auto file = target("full.csv");
    ExportResult r;
    {
        FileSizeLimit limit(64 * 1024);
        r = exportRecords(store, {"20260304", file, ExportFormat::Text, false});
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "无法写入文件：" + file.string() + "\n" + std::strerror(EFBIG));
    EXPECT_TRUE(filesIn(out.path() / "out").empty());
}

TEST_F(RecordExportTest, AWorkbookThatCannotHoldARecordFallsBackToTextWhenAllowed) {
    // A cell holds at most 32,767 characters; the text layout has no limit.
    add("20260303", "10:00:00", std::string(40000, '7'));
    const auto file = target("big.xlsx");
    const ExportResult refused = exportRecords(store, {"20260303", file, ExportFormat::Workbook});
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_TRUE(filesIn(out.path() / "out").empty());

    const ExportResult r = exportRecords(store, {"20260303", file, ExportFormat::Workbook, true});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.fellBack);
    EXPECT_FALSE(r.workbookError.empty());
    EXPECT_EQ(r.written, textFallbackPath(file));
    EXPECT_EQ(filesIn(out.path() / "out"), std::vector<std::string>{"big.xlsx.csv"});
    EXPECT_EQ(slurp(r.written), gbk("序号,日期,时间,条码") + "\r\n1,20260303,10:00:00,=\"" +
                                    std::string(40000, '7') + "\"\r\n");
}

// Text from a phone may hold what CSV and spreadsheets give meaning to. Every
// cell must read back as exactly the text stored: one cell, never a formula.
TEST_F(RecordExportTest, EveryCsvCellReadsBackAsTheStoredText) {
    const struct {
        const char* what;
        std::string date, time, barcode;
    } cases[] = {
        {"a quote ending the formula early", "20260305", "10:00:00",
         R"(a"&HYPERLINK("http://x.example/","click")&")"},
        {"a comma splitting the cell", "20260305", "10:00:01", "x,y"},
        {"a lone quote", "20260305", "10:00:02", "\""},
        {"line breaks", "20260305", "10:00:03", "a\r\nb\nc\rd"},
        {"a formula as barcode", "20260305", "10:00:04", "=1+1"},
        {"Chinese beside a quote", "20260305", "10:00:05", gbk("条\"码,甲")},
        {"leading zeros stay", "20260305", "10:00:06", "000123"},
        {"a date holding a formula", "=HYPERLINK(\"http://x.example/\")", "10:00:07", "d"},
        {"a time holding a comma and a quote", "20260305", "10:00,\"08", "t"},
        {"a date starting with a minus", "-2+3", "@now", "m"},
    };
    for (const auto& c : cases) add(c.date.c_str(), c.time.c_str(), c.barcode);
    ASSERT_TRUE(exportRecords(store, {std::nullopt, target("hostile.csv"), ExportFormat::Text}).ok);
    ASSERT_TRUE(
        exportRecords(store, {std::nullopt, target("hostile.xlsx"), ExportFormat::Workbook}).ok);

    const auto csvRows = testsupport::readCsvAsSpreadsheet(target("hostile.csv"));
    const auto sheets = readXlsxWithOpenpyxl(target("hostile.xlsx"));
    ASSERT_EQ(sheets.size(), 1u);
    const size_t first = 5;  // header and the fixture's four records
    ASSERT_EQ(csvRows.size(), first + std::size(cases));
    ASSERT_EQ(sheets[0].rows.size(), first + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::vector<std::string> expected = {std::to_string(first + i),
                                                   text::gbkToUtf8(c.date), text::gbkToUtf8(c.time),
                                                   text::gbkToUtf8(c.barcode)};
        std::vector<std::string> fromCsv, fromWorkbook;
        for (const ReadCell& cell : csvRows[first + i]) fromCsv.push_back(cell.value);
        for (const ReadCell& cell : sheets[0].rows[first + i]) fromWorkbook.push_back(cell.value);
        EXPECT_EQ(fromCsv, expected);
        EXPECT_EQ(fromWorkbook, expected);
    }
}

// The workbook's rows wait in the library's temporary files, whose writes the
// library does not check: a disk that fills up there must fail the export, not
// give a damaged workbook reported as written. Repeated rows compress so well
// that the workbook itself would still fit.
TEST_F(RecordExportTest, AWorkbookWhoseRowsCannotBeStoredFailsAndLeavesNothing) {
    for (int i = 0; i < 2000; ++i) add("20260306", "10:00:01", std::string(300, '7'));
    std::ofstream(target("full.xlsx")) << "old";
    const auto file = target("full.xlsx");
    ExportResult r;
    {
        FileSizeLimit limit(256 * 1024);
        r = exportRecords(store, {"20260306", file, ExportFormat::Workbook, false});
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "无法写入文件：" + file.string() + "\n" + std::strerror(EFBIG));
    EXPECT_EQ(slurp(file), "old");
    EXPECT_EQ(filesIn(out.path() / "out"), std::vector<std::string>{"full.xlsx"});
}

TEST(RecordExportNames, FormatsDefaultNamesAndTheFallbackName) {
    EXPECT_EQ(formatOfName("a.xlsx"), ExportFormat::Workbook);
    EXPECT_EQ(formatOfName("/x/A.XLSX"), ExportFormat::Workbook);
    EXPECT_EQ(formatOfName("a.Csv"), ExportFormat::Text);
    EXPECT_EQ(formatOfName("a.xls"), std::nullopt);
    EXPECT_EQ(formatOfName("xlsx"), std::nullopt);
    EXPECT_EQ(defaultExportName("20260301"), "20260301");
    EXPECT_EQ(defaultExportName(std::nullopt), gbk("PC端所有记录"));
    EXPECT_EQ(textFallbackPath("/d/abc.xls"), std::filesystem::path("/d/abc.xls.csv"));
    EXPECT_EQ(textFallbackPath("/d/abc.xlsx"), std::filesystem::path("/d/abc.xlsx.csv"));
}

TEST(ExportTarget, ATypedExtensionDecidesAndAnyOtherGetsTheChosenTypes) {
    using W = ExportFormat;
    const struct {
        const char* chosen;
        ExportFormat type;
        const char* file;
        ExportFormat format;
    } cases[] = {
        {"/d/a.xlsx", W::Text, "/d/a.xlsx", W::Workbook},
        {"/d/a.CSV", W::Workbook, "/d/a.CSV", W::Text},
        {"/d/a.xls", W::Workbook, "/d/a.xls.xlsx", W::Workbook},
        {"/d/a.xls", W::Text, "/d/a.xls.csv", W::Text},
        {"/d/a", W::Workbook, "/d/a.xlsx", W::Workbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const ExportTarget t = exportTarget(c.chosen, c.type);
        EXPECT_EQ(t.file, std::filesystem::path(c.file));
        EXPECT_EQ(t.format, c.format);
    }
}

}  // namespace
}  // namespace korvel::exporting
