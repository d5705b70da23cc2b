// The record panel and the device-name editor in the window, on a real
// receiver and database: day views, the search button, adding by hand, the
// live search, the reload question, and nicknames edited and kept.
#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "ShellFixture.h"
#include "app/gui/AddSearchBox.h"
#include "app/gui/DeviceEditorWindow.h"
#include "app/gui/HistoryPanel.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

using namespace korvel;
using test::waitUntil;

namespace {

QString today() { return QDate::currentDate().toString("yyyyMMdd"); }

class PanelTest : public test::ShellTest {
protected:
    // Records stored before the receiver starts: (date, time, user, barcode).
    void seed(const std::vector<std::array<std::string, 4>>& records) {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage));
        for (const auto& r : records) {
            std::string barcode = text::utf8ToGbk(r[3]);
            ASSERT_TRUE(history.insertRecord(r[0], r[1], r[2], barcode, ""));
        }
    }
    void pickDay(const QDate& day) {
        window->calendar()->setSelectedDate(day);
        emit window->calendar()->clicked(day);
    }
    void tick(const char* item, bool on) {
        QAction* a = test::menuAction(*window, QString::fromUtf8(item));
        if (a->isChecked() != on) a->trigger();
    }
    app::AddSearchBox* box() { return window->addSearchBox(); }
    void type(const QString& text) {
        box()->setFocus();
        QTest::mouseClick(box(), Qt::LeftButton);
        box()->insert(text);  // as typed (keyClicks knows only ASCII)
    }
    QString history() { return window->historyBox()->toPlainText(); }
    QString results() { return window->liveSearchBox()->toPlainText(); }
    bool resultsInFront() {
        return window->liveSearchBox()->isVisible() && !window->historyBox()->isVisible();
    }
};

TEST_F(PanelTest, DayViewsWithAndWithoutNames) {
    seed({{"20261201", "08:00:00", "8f00b204e9800998", "A1"},
          {"20261201", "08:00:01", "p7", "B2"},
          {"20261201", "08:00:02", "PC", "条码"}});
    startAndWait();
    struct Case {
        const char* name;
        QDate day;
        bool names;
        QString expected;
    };
    const Case cases[] = {
        {"a day without records", QDate(2026, 11, 30), true, QString()},
        {"names: nickname, plain id, PC", QDate(2026, 12, 1), true,
         "1, 20261201, 08:00:00, 路人, A1\n2, 20261201, 08:00:01, p7, B2\n"
         "3, 20261201, 08:00:02, PC, 条码"},
        {"without names", QDate(2026, 12, 1), false,
         "1, 20261201, 08:00:00, A1\n2, 20261201, 08:00:01, B2\n3, 20261201, 08:00:02, 条码"},
    };
    for (const Case& c : cases) {
        dialogs.answers.push_back(false);  // the reload question, when the tick flips
        tick("显示来源设备", c.names);
        pickDay(c.day);
        EXPECT_EQ(history(), c.expected) << c.name;
    }
}

TEST_F(PanelTest, ADayOfMoreThanTheLimitShowsTheNoticeAndTheFirstThousand) {
    {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage));
        std::string batch;
        for (int i = 1; i <= 1200; ++i)
            batch += (i > 1 ? "," : "") + std::string("('20261202','10:00:00','p1','") +
                     std::to_string(i) + "','')";
        ASSERT_TRUE(history.insertUploadBatch(batch, "p1"));
    }
    startAndWait();
    tick("显示来源设备", false);
    pickDay(QDate(2026, 12, 2));
    const QStringList lines = history().split('\n');
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(lines[0], QStringLiteral("查询结果超过1000条，建议缩小范围或按日期导出后查看所有。"));
    EXPECT_EQ(lines[1], QStringLiteral("1, 20261202, 10:00:00, 1"));
    EXPECT_EQ(lines[1000], QStringLiteral("1000, 20261202, 10:00:00, 1000"));
}

TEST_F(PanelTest, SearchButtonShowsNewestFirstAndBringsThePlaceholderBack) {
    seed({{"20261201", "08:00:00", "p1", "6901"},
          {"20261201", "09:00:00", "p1", "123"},
          {"20261202", "10:00:00", "p1", "A690B"}});
    startAndWait();
    tick("显示来源设备", false);
    EXPECT_TRUE(box()->showsPlaceholder());
    EXPECT_EQ(box()->textColour(), QColor(128, 128, 128));
    type("690");
    EXPECT_EQ(box()->textColour(), QColor(0, 0, 0));
    window->searchButton()->click();
    EXPECT_TRUE(resultsInFront());
    EXPECT_EQ(results(), "1, 20261202, 10:00:00, A690B\n2, 20261201, 08:00:00, 6901");
    EXPECT_TRUE(box()->showsPlaceholder());
    EXPECT_EQ(box()->textColour(), QColor(128, 128, 128));
    // Still focused: typing now starts a fresh text in black.
    QTest::keyClicks(box(), "12");
    EXPECT_EQ(box()->text(), "12");
    EXPECT_EQ(box()->textColour(), QColor(0, 0, 0));
    box()->showPlaceholder();

    // The day view still goes to the hidden history box; the results stay in view.
    pickDay(QDate(2026, 12, 2));
    EXPECT_TRUE(resultsInFront());
    EXPECT_EQ(history(), "1, 20261202, 10:00:00, A690B");
    // An add attempt with nothing typed only brings the history box back.
    window->addButton()->click();
    EXPECT_FALSE(resultsInFront());
    EXPECT_EQ(history(), "1, 20261202, 10:00:00, A690B");
}

TEST_F(PanelTest, EnterAddsARecordOfPcAtTheTop) {
    startAndWait();
    tick("显示来源设备", false);
    window->appendHistoryLine(QStringLiteral("1, 20261201, 08:00:00, old\r\n"));
    type("新条码1");
    QTest::keyClick(box(), Qt::Key_Return);
    const QStringList lines = history().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(", 新条码1"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].startsWith(today() + ", ")) << lines[0].toStdString();
    EXPECT_TRUE(box()->showsPlaceholder());

    store::SqliteDatabase db;
    ASSERT_TRUE(db.open(store::HistoryStore::databasePath(storage).string(), "", false));
    store::SqliteCursor c = db.query("select user,tiaoma,Date from tiaoma");
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.columnText(0), "PC");
    EXPECT_EQ(text::gbkToUtf8(c.columnText(1)), "新条码1");
    EXPECT_EQ(c.columnText(2), today().toStdString());
    EXPECT_FALSE(c.step());
}

TEST_F(PanelTest, LiveSearchStartsAtTheSecondCharacterAndEndsOnTheLatestText) {
    seed({{"20261201", "08:00:00", "p1", "6901"},
          {"20261201", "09:00:00", "p1", "6902"},
          {"20261201", "09:30:00", "p1", "7000"}});
    startAndWait();
    tick("显示来源设备", false);

    tick("实时搜索", false);
    type("69");
    QTest::qWait(300);
    EXPECT_FALSE(resultsInFront()) << "live search off starts nothing";
    box()->clear();

    tick("实时搜索", true);
    QTest::keyClicks(box(), "6");
    QTest::qWait(300);
    EXPECT_FALSE(resultsInFront()) << "one ASCII character starts nothing";
    QTest::keyClicks(box(), "9");
    ASSERT_TRUE(waitUntil([&] { return resultsInFront() && !results().isEmpty(); }));
    EXPECT_EQ(results(), "1, 20261201, 08:00:00, 6901\n2, 20261201, 09:00:00, 6902");

    // Typed fast, then back to one result: the box ends on the latest text.
    QTest::keyClicks(box(), "02");
    box()->setText(QStringLiteral("70"));
    ASSERT_TRUE(waitUntil([&] { return results() == "1, 20261201, 09:30:00, 7000"; }));
    QTest::qWait(300);
    EXPECT_EQ(results(), "1, 20261201, 09:30:00, 7000");
    EXPECT_EQ(test::ShellTest::readConfig("设置", "实时搜索"), "真");

    // The search button and an add right after typing win over the live
    // search still on its way.
    box()->setText(QStringLiteral("69"));
    window->searchButton()->click();
    QTest::qWait(300);
    EXPECT_EQ(results(), "1, 20261201, 09:00:00, 6902\n2, 20261201, 08:00:00, 6901");
    box()->setText(QStringLiteral("6901"));
    window->addButton()->click();
    QTest::qWait(300);
    EXPECT_FALSE(resultsInFront());
}

TEST_F(PanelTest, ReloadQuestionAnsweredNoKeepsTheOldFormUntilTheNextQuery) {
    seed({{today().toStdString(), "08:00:00", "p7", "A1"}});
    startAndWait();
    tick("显示来源设备", true);
    dialogs.boxes.clear();
    pickDay(QDate::currentDate());
    ASSERT_EQ(history(), "1, " + today() + ", 08:00:00, p7, A1");

    dialogs.answers.push_back(false);
    tick("显示来源设备", false);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "yesNo");
    EXPECT_EQ(
        dialogs.boxes[0].text,
        QStringLiteral("更新右侧显示结果？\r\n\r\n【格式】序号, 日期, 时间, [来源设备ID（或代号）, "
                       "]条码内容"));
    EXPECT_EQ(history(), "1, " + today() + ", 08:00:00, p7, A1");
    EXPECT_EQ(readConfig("设置", "显示来源设备"), "假");
    pickDay(QDate::currentDate());
    EXPECT_EQ(history(), "1, " + today() + ", 08:00:00, A1");

    dialogs.answers.push_back(true);
    tick("显示来源设备", true);
    EXPECT_EQ(history(), "1, " + today() + ", 08:00:00, p7, A1");
}

TEST_F(PanelTest, ReceivedLinesFollowTheEndOnlyWhileTheViewIsThere) {
    startAndWait();
    for (int i = 0; i < 200; ++i) window->appendHistoryLine(QString("line %1\r\n").arg(i));
    QScrollBar* bar = window->historyBox()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(10);
    window->appendHistoryLine(QStringLiteral("another\r\n"));
    EXPECT_EQ(bar->value(), 10);
    bar->setValue(bar->maximum());
    window->appendHistoryLine(QStringLiteral("last\r\n"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

// ---- device-name editor --------------------------------------------------------------

class EditorTest : public PanelTest {
protected:
    app::DeviceEditorWindow& openEditor() {
        test::menuAction(*window, QStringLiteral("定义来源代号"))->trigger();
        EXPECT_NE(shell->deviceEditor(), nullptr);
        return *shell->deviceEditor();
    }
    // Each row as "address|id|name|time" (UTF-8 as shown).
    QStringList shownRows() {
        QStringList out;
        QTreeWidget* list = shell->deviceEditor()->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = list->topLevelItem(i);
            out << QStringList{it->text(1), it->text(2), it->text(3), it->text(4)}.join('|');
        }
        return out;
    }
    void clickRow(int row) {
        QTreeWidget* list = shell->deviceEditor()->list();
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(EditorTest, DefaultMapGivesTwoRowsAndClosingOnlyHides) {
    startAndWait();
    app::DeviceEditorWindow& editor = openEditor();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("来源信息设置"));
    EXPECT_EQ(shownRows(), (QStringList{"|null|佚名|", "|8f00b204e9800998|路人|"}));
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(shell->deviceEditor(), &editor);

    // A click below the rows asks nothing.
    QTest::mouseClick(editor.list()->viewport(), Qt::LeftButton, {},
                      QPoint(20, editor.list()->viewport()->height() - 5));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EditorTest, RegisteringPhoneGetsARowAndARenameSurvivesARestart) {
    startAndWait();
    EXPECT_EQ(shell->deviceEditor(), nullptr);
    auto phone = registeredPhone("PhoneX", 62);
    ASSERT_TRUE(waitUntil([&] { return shell->deviceEditor() != nullptr; }));
    EXPECT_FALSE(shell->deviceEditor()->isVisible()) << "created hidden";
    ASSERT_TRUE(waitUntil([&] { return shownRows().size() == 3; }));
    const QStringList row = shownRows()[2].split('|');
    EXPECT_TRUE(row[0].startsWith("127.0.0.1:")) << row[0].toStdString();
    EXPECT_EQ(row[1], "phonex");
    EXPECT_EQ(row[2], "phonex");
    EXPECT_FALSE(row[3].isEmpty());

    dialogs.inputs.push_back(QStringLiteral("仓库枪"));
    openEditor();
    clickRow(2);
    ASSERT_EQ(dialogs.boxes.back().kind, "input");
    EXPECT_EQ(dialogs.boxes.back().title, QStringLiteral("更改来源设备代号"));
    EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("phonex"));
    EXPECT_EQ(shownRows()[2], row[0] + "|phonex|仓库枪|" + row[3]) << "same place: kept";

    phone.reset();
    shell.reset();
    window.reset();
    startAndWait();
    openEditor();
    EXPECT_EQ(shownRows(),
              (QStringList{"|null|佚名|", "|8f00b204e9800998|路人|", "|phonex|仓库枪|"}));
}

TEST_F(EditorTest, ClearingTheSecondOfThreeKeepsTheFirstRowsColumns) {
    startAndWait();
    auto a = registeredPhone("aaa", 62, "127.0.0.2");
    auto b = registeredPhone("bbb", 62, "127.0.0.3");
    auto c = registeredPhone("ccc", 62, "127.0.0.4");
    openEditor();
    // After the default map's two devices: aaa, bbb, ccc; clear bbb.
    ASSERT_TRUE(waitUntil([&] { return shownRows().size() == 5; }));
    const QStringList before = shownRows();
    ASSERT_TRUE(before[2].startsWith("127.0.0.2:")) << before[2].toStdString();
    dialogs.inputs.push_back(QString());
    clickRow(3);
    const QStringList after = shownRows();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.mid(0, 3), before.mid(0, 3)) << "aaa keeps its address and time";
    EXPECT_EQ(after[3], "|ccc|ccc|") << "moved up: a fresh row";

    // Cancel changes nothing; the refresh asks first.
    clickRow(0);
    EXPECT_EQ(shownRows(), after);
    dialogs.answers.push_back(false);
    shell->deviceEditor()->refreshButton()->click();
    EXPECT_EQ(dialogs.boxes.back().kind, "yesNo");
    EXPECT_EQ(dialogs.boxes.back().title, QStringLiteral("提示"));
}

TEST_F(EditorTest, AnEntryWithAnEmptyNicknameShowsItsId) {
    // The map text "p5=#*#" encoded as the settings file keeps it.
    startAndWait();
    settings::DeviceNameMap& names = shell->state().deviceNames;
    names.setText(names.text() + "p5=#*#");
    app::DeviceEditorWindow& editor = openEditor();
    editor.resync();
    EXPECT_EQ(shownRows().back(), "|p5|p5|");
}

TEST_F(EditorTest, StatusBarClickLeftOf300OpensTheEditor) {
    startAndWait();
    shell->statusPressed(120);
    ASSERT_NE(shell->deviceEditor(), nullptr);
    EXPECT_TRUE(shell->deviceEditor()->isVisible());
}

}  // namespace
