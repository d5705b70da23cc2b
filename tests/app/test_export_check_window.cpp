// Record export and the scanned-check tool in the window, on a real receiver
// and database; workbooks made and read back by openpyxl.
#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "ShellFixture.h"
#include "app/gui/AddSearchBox.h"
#include "app/gui/CheckPanel.h"
#include "app/gui/CheckTool.h"
#include "app/gui/StatusStrip.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "support/Workbooks.h"

using namespace korvel;

namespace {

QString utf8(const char* s) { return QString::fromUtf8(s); }

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExportCheckWindowTest : public test::ShellTest {
protected:
    void SetUp() override {
        test::ShellTest::SetUp();
        out = std::filesystem::path(dir.path().toStdString()) / "out";
        std::filesystem::create_directories(out);
    }
    void seed(const std::vector<std::array<std::string, 3>>& records) {  // date, time, code
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage));
        for (const auto& r : records) {
            std::string barcode = text::utf8ToGbk(r[2]);
            ASSERT_TRUE(history.insertRecord(r[0], r[1], "p1", barcode, ""));
        }
    }
    void start() {
        startAndWait();
        window->calendar()->setSelectedDate(QDate(2026, 12, 1));
    }
    void saveAs(const std::filesystem::path& file, int filter = 0) {
        dialogs.saves.push_back(app::Dialogs::SaveChoice{QString::fromStdString(file), filter});
    }
    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const auto& b : dialogs.boxes) texts.push_back(b.title + "|" + b.text);
        return texts;
    }
    void trigger(const char* item) { test::menuAction(*window, utf8(item))->trigger(); }
    app::CheckTool& tool() { return shell->checkTool(); }
    QStringList gridColumn(int column) {
        QStringList values;
        auto* grid = tool().panel().grid();
        for (int r = 0; r < grid->rowCount(); ++r)
            values << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
        return values;
    }

    std::filesystem::path out;
};

TEST_F(ExportCheckWindowTest, DayExportWritesTheWorkbookSaysSoAndOpensIt) {
    seed({{"20261201", "08:00:00", "000123"},
          {"20261202", "09:00:00", "other"},
          {"20261201", "08:00:05", "123456789012345678"}});
    start();
    saveAs(out / "20261201.xlsx");
    trigger("导出当日记录");

    ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs.saveDialogs[0].name, "20261201");
    EXPECT_EQ(dialogs.saveDialogs[0].filters,
              QStringList({utf8("Excel 工作簿 (*.xlsx)"), utf8("CSV (*.csv)")}));
    EXPECT_EQ(messages(), std::vector<QString>{utf8("|导出成功!")});
    EXPECT_EQ(dialogs.openedFiles,
              std::vector<QString>{QString::fromStdString(out / "20261201.xlsx")});
    EXPECT_TRUE(window->isEnabled());
    const auto sheets = testsupport::readXlsxWithOpenpyxl(out / "20261201.xlsx");
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(sheets[0].rows[1][3], (testsupport::ReadCell{"s", "@", "000123"}));
    EXPECT_EQ(sheets[0].rows[2][3], (testsupport::ReadCell{"s", "@", "123456789012345678"}));

    // All records as text: the other filter, the other default name.
    saveAs(out / "all.csv", 1);
    trigger("导出全部记录");
    EXPECT_EQ(dialogs.saveDialogs[1].name, utf8("PC端所有记录"));
    EXPECT_EQ(slurp(out / "all.csv"), text::utf8ToGbk("序号,日期,时间,条码\r\n") +
                                          "1,20261201,08:00:00,=\"000123\"\r\n"
                                          "2,20261202,09:00:00,=\"other\"\r\n"
                                          "3,20261201,08:00:05,=\"123456789012345678\"\r\n");
}

TEST_F(ExportCheckWindowTest, CancelWritesNothingAndAFailedWriteIsShownNotReportedAsSuccess) {
    seed({{"20261201", "08:00:00", "A"}});
    start();
    trigger("导出当日记录");  // no answer queued: Cancel
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_TRUE(window->isEnabled());

    saveAs(out / "missing" / "x.xlsx");
    trigger("导出当日记录");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, utf8("导出失败"));
    EXPECT_TRUE(dialogs.boxes[0].text.contains("missing"));
    EXPECT_TRUE(dialogs.openedFiles.empty());
    EXPECT_TRUE(window->isEnabled());
}

// The export runs beside the phones: one that adds while a long export is
// written is answered before the export ends. A name typed with ".csv" under
// the workbook filter gets the text layout it asks for.
TEST_F(ExportCheckWindowTest, PhonesAreAnsweredDuringAnExportAndATypedExtensionDecides) {
    {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage));
        std::string batch;
        for (int i = 1; i <= 100000; ++i)
            batch += (i > 1 ? "," : "") + std::string("('20261201','10:00:00','p1','") +
                     std::to_string(i) + "','')";
        ASSERT_TRUE(history.insertUploadBatch(batch, "p1"));
    }
    start();
    auto phone = registeredPhone("p9", 10);
    bool answeredWhileExporting = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window->isEnabled() && phone->received().contains("success"))
            answeredWhileExporting = true;
    });
    watch.start(1);
    QTimer::singleShot(0, [&] { phone->add("p9", "during"); });
    saveAs(out / "all.xlsx");
    trigger("导出全部记录");
    EXPECT_EQ(messages(), std::vector<QString>{utf8("|导出成功!")});
    EXPECT_TRUE(answeredWhileExporting);

    saveAs(out / "typed.csv", 0);
    trigger("导出当日记录");
    const std::string head =
        text::utf8ToGbk("序号,日期,时间,条码\r\n") + "1,20261201,10:00:00,=\"1\"\r\n";
    EXPECT_EQ(slurp(out / "typed.csv").substr(0, head.size()), head);
}

TEST_F(ExportCheckWindowTest, CheckToolPastesRefreshesMarksCopiesAndExports) {
    const std::string today = QDate::currentDate().toString("yyyyMMdd").toStdString();
    seed({{today, "07:00:00", "A1"}, {today, "07:30:00", "A1"}});
    start();
    window->calendar()->setSelectedDate(QDate::currentDate());
    trigger("检测所给条码是否扫描");
    ASSERT_TRUE(tool().isOpen());
    EXPECT_EQ(window->width(), 1105);
    EXPECT_EQ(readConfig("定制功能", "检测条码扫描状态"), "开启");
    EXPECT_EQ(tool().panel().grid()->rowCount(), 4);  // the designed grid

    QGuiApplication::clipboard()->setText(QStringLiteral("A1\r\nB2,x\r\n"));
    tool().panel().pasteButton()->click();
    EXPECT_TRUE(tool().panel().instruction()->isHidden());
    EXPECT_EQ(gridColumn(0), QStringList({"1", "2"}));
    EXPECT_EQ(gridColumn(2), QStringList({utf8("已扫"), utf8("未扫")}));
    EXPECT_EQ(gridColumn(3), QStringList({"07:00:00", ""}));

    // Another day: today's pairs stay in the set until the grid is initialised.
    window->calendar()->setSelectedDate(QDate(2020, 1, 1));
    tool().panel().refreshButton()->click();
    EXPECT_EQ(gridColumn(2)[0], utf8("已扫"));

    // A barcode stored while the tool is open turns its first row at once.
    window->addSearchBox()->setFocus();
    window->addSearchBox()->insert(QStringLiteral("B2"));
    window->addButton()->click();
    EXPECT_EQ(gridColumn(2)[1], utf8("已扫"));
    EXPECT_FALSE(gridColumn(3)[1].isEmpty());

    // Enter moves down, and from the last row to the top of the next column.
    auto* grid = tool().panel().grid();
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(std::pair(grid->currentRow(), grid->currentColumn()), std::pair(0, 2));

    tool().panel().copyButton()->click();
    const QStringList copied = QGuiApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied[0], utf8("A1\t已扫\t07:00:00"));

    const auto results = out / "results.xlsx";
    saveAs(results);
    tool().panel().exportButton()->click();
    EXPECT_EQ(dialogs.saveDialogs.back().name, utf8("已扫状态导出20200101"));
    const auto sheets = testsupport::readXlsxWithOpenpyxl(results);
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(sheets[0].rows[0][2].value, "已扫状态");
    EXPECT_EQ(sheets[0].rows[1][1].value, "A1");

    trigger("检测所给条码是否扫描");
    EXPECT_FALSE(tool().isOpen());
    EXPECT_EQ(window->width(), 760);
    EXPECT_EQ(readConfig("定制功能", "检测条码扫描状态"), "关闭");
}

// A barcode typed into the grid is part of the list as a pasted one is: a
// refresh keeps it and a record stored afterwards marks its row.
TEST_F(ExportCheckWindowTest, TypedCellsJoinTheListARefreshKeepsThemAndARecordMarksThem) {
    start();
    window->calendar()->setSelectedDate(QDate::currentDate());
    trigger("检测所给条码是否扫描");
    QGuiApplication::clipboard()->setText(QStringLiteral("A1\r\nB2\r\n"));
    tool().panel().pasteButton()->click();
    auto* grid = tool().panel().grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    grid->item(0, 1)->setText(QStringLiteral("C3"));  // as the cell's editor commits it

    tool().panel().refreshButton()->click();
    EXPECT_EQ(gridColumn(1), QStringList({"C3", "B2"}));
    EXPECT_EQ(gridColumn(2), QStringList({utf8("未扫"), utf8("未扫")}));

    window->addSearchBox()->setFocus();
    window->addSearchBox()->insert(QStringLiteral("C3"));
    window->addButton()->click();
    EXPECT_EQ(gridColumn(2)[0], utf8("已扫"));
    EXPECT_EQ(gridColumn(2)[1], utf8("未扫"));
}

// The results export does as the record export: a typed ".csv" or ".xlsx"
// decides, and any other name gets the chosen type's extension, so bytes and
// name agree.
TEST_F(ExportCheckWindowTest, ResultsExportWritesTheFormatTheNameAsksFor) {
    start();
    trigger("检测所给条码是否扫描");
    QGuiApplication::clipboard()->setText(QStringLiteral("A1\r\n"));
    tool().panel().pasteButton()->click();
    const std::string textHead = text::utf8ToGbk("序号,条码值,已扫状态,备注\r\n");
    const struct {
        const char* typed;
        int filter;
        const char* written;
        bool workbook;
    } cases[] = {
        {"typed.csv", 0, "typed.csv", false},
        {"typed.xls", 0, "typed.xls.xlsx", true},
        {"plain", 1, "plain.csv", false},
        {"book.xlsx", 1, "book.xlsx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        saveAs(out / c.typed, c.filter);
        tool().panel().exportButton()->click();
        ASSERT_FALSE(dialogs.openedFiles.empty());
        EXPECT_EQ(dialogs.openedFiles.back(), QString::fromStdString(out / c.written));
        if (c.workbook) {
            const auto sheets = testsupport::readXlsxWithOpenpyxl(out / c.written);
            ASSERT_EQ(sheets.size(), 1u);
            EXPECT_EQ(sheets[0].rows[1][1].value, "A1");
        } else {
            EXPECT_EQ(slurp(out / c.written).substr(0, textHead.size()), textHead);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(out / "typed.xls"));
    EXPECT_EQ(dialogs.saveDialogs.back().filters,
              QStringList({utf8("Excel 工作簿 (*.xlsx)"), utf8("CSV (*.csv)")}));
}

TEST_F(ExportCheckWindowTest, TheToolLeftOpenComesBackAtStartWithItsInstruction) {
    writeConfig("定制功能", "检测条码扫描状态", "开启");
    start();
    ASSERT_TRUE(tool().isOpen());
    EXPECT_EQ(window->width(), 1105);
    EXPECT_FALSE(tool().panel().instruction()->isHidden());
    EXPECT_TRUE(tool().panel().instruction()->text().startsWith(utf8("导入数据")));
    // The grid was initialised: the trace file in the storage folder says so.
    EXPECT_EQ(slurp(storage / "日志.txt"),
              text::utf8ToGbk("\r\n_定制_是否已扫功能_过程_初始化界面结束"));
}

TEST_F(ExportCheckWindowTest, DroppedWorkbooksFillTheGridAndOtherDropsAreRefused) {
    start();
    trigger("检测所给条码是否扫描");
    const auto list = out / "LIST.XLSX";
    testsupport::makeWorkbook(list, {{1, 2, 's', "条码"}, {2, 2, 's', "000123"}, {4, 2, 's', "B"}});
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

    emit tool().panel().grid()->filesDropped({QString::fromStdString(list)});
    EXPECT_EQ(gridColumn(1), QStringList({"000123", "B"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");  // the clipboard is the user's

    const QStringList refused[] = {{QString::fromStdString(list), QString::fromStdString(list)},
                                   {QString::fromStdString(out / "list.txt")}};
    for (const QStringList& drop : refused) {
        dialogs.boxes.clear();
        emit tool().panel().grid()->filesDropped(drop);
        EXPECT_EQ(messages(), std::vector<QString>{utf8("提醒|仅支持拖入Excel格式文件")});
        EXPECT_EQ(gridColumn(1), QStringList({"000123", "B"}));  // unchanged
    }
    std::ofstream(out / "broken.xlsx") << "not a workbook";
    dialogs.boxes.clear();
    emit tool().panel().grid()->filesDropped({QString::fromStdString(out / "broken.xlsx")});
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(utf8("打开文件失败")));
    EXPECT_TRUE(dialogs.boxes[0].text.endsWith("http://service.test/pc/wps"));
    EXPECT_EQ(gridColumn(1), QStringList({"000123", "B"}));
}

}  // namespace
