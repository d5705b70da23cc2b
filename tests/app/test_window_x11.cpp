// The window on a real X server (Xvfb with openbox): what another program
// puts on the clipboard, what the user sees of the panels and of the history
// box, and lists that ask too much of the reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "ShellFixture.h"
#include "app/gui/AddSearchBox.h"
#include "app/gui/CheckPanel.h"
#include "app/gui/CheckTool.h"
#include "check/ListLimits.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "support/Workbooks.h"
#include "x11/XSession.h"

using namespace korvel;
using test::waitUntil;

namespace {

QString utf8(const char* s) { return QString::fromUtf8(s); }
QString utf8(const std::string& s) { return QString::fromStdString(s); }

// One X server for the whole run, started before the first window and
// stopped after the last (the application goes first: its connection would
// break under it).
class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        session = std::make_unique<korvel::testing::XSession>();
        ASSERT_TRUE(session->ok()) << "Xvfb or openbox did not start";
        ::setenv("DISPLAY", session->name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("KORVEL_INSTANCE_NAME",
                 ("korvel-window-x11-" + std::to_string(::getpid())).c_str(), 1);
    }
    void TearDown() override {
        delete &test::app();
        session.reset();
    }
    static inline std::unique_ptr<korvel::testing::XSession> session;
};
[[maybe_unused]] ::testing::Environment* const kXServer =
    ::testing::AddGlobalTestEnvironment(new XServer);

class WindowOnX11 : public test::ShellTest {
protected:
    void seed(const std::string& date, int count, const std::string& prefix) {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage));
        ASSERT_TRUE(db.exec("begin"));
        for (int i = 0; i < count; ++i) {
            std::string code = prefix + std::to_string(i);
            ASSERT_TRUE(history.insertRecord(date, "08:00:00", "p1", code, ""));
        }
        ASSERT_TRUE(db.exec("commit"));
    }
    void start() {
        startAndWait();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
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
    // The first line the history box shows at its top.
    QString topLine() {
        QPlainTextEdit* box = window->historyBox();
        return box->cursorForPosition(QPoint(4, 4)).block().text();
    }
    // The window as the X server shows it, once the window has settled.
    // The window's area of the screen, as the X server shows it.
    QImage onScreen() {
        QTest::qWait(300);  // the window manager applies the size, then we repaint
        QCoreApplication::processEvents();
        const QPoint at = window->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), window->width(), window->height())
            .toImage();
    }
    // Whether the columns [from, to) of the picture show nothing of their own
    // over the form's height: the window's bare background, or what the row
    // shows at the window's left edge too (the line under the menu bar runs
    // across the whole window).
    bool columnsArePlain(const QImage& shot, int from, int to, int height) {
        if (const char* keep = std::getenv("KORVEL_KEEP_SHOT"); keep && !QFile::exists(keep))
            shot.save(QString::fromUtf8(keep));
        const QRgb plain = window->palette().color(QPalette::Window).rgb();
        const int top = window->centralWidget()->y();
        for (int y = top; y < top + height; ++y)
            for (int x = from; x < to; ++x)
                if (shot.pixel(x, y) != plain && shot.pixel(x, y) != shot.pixel(2, y)) return false;
        return true;
    }
};

// Linux programs put lists on the clipboard with LF alone.
TEST_F(WindowOnX11, APasteTakesEveryLineOfAListAnotherProgramCopied) {
    start();
    trigger("检测所给条码是否扫描");
    const auto list = std::filesystem::path(dir.path().toStdString()) / "copied.txt";
    std::ofstream(list, std::ios::binary) << "A1\nB2\nC3\n";
    ASSERT_EQ(XServer::session->run("xclip -selection clipboard -i " +
                                    testsupport::shellWord(list.string())),
              0);
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == "A1\nB2\nC3\n"; }));
    tool().panel().pasteButton()->click();
    EXPECT_EQ(gridColumn(1), QStringList({"A1", "B2", "C3"}));
    EXPECT_EQ(gridColumn(2), QStringList({utf8("未扫"), utf8("未扫"), utf8("未扫")}));
}

// A list beyond what a list holds, or a FIFO under a workbook's name: the
// failure box with the reason on a line of its own, promptly, and the grid
// stays as it was.
TEST_F(WindowOnX11, ListsThatAskTooMuchAreRefusedWithTheirReason) {
    start();
    trigger("检测所给条码是否扫描");
    const std::filesystem::path folder = dir.path().toStdString();
    const auto longString = folder / "one-long-string.xlsx";
    testsupport::runWorkbooks("hostile one-long-string " +
                              testsupport::shellWord(longString.string()));
    const auto fifo = folder / "list.xlsx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path file;
        std::string reason;
    } cases[] = {{longString, check::barcodeTooLong()}, {fifo, check::notAFile()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        dialogs.boxes.clear();
        emit tool().panel().grid()->filesDropped({utf8(c.file.string())});
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_TRUE(dialogs.boxes[0].text.startsWith(utf8("打开文件失败")));
        EXPECT_TRUE(
            dialogs.boxes[0].text.endsWith(utf8("http://service.test/pc/wps\r\n\r\n" + c.reason)))
            << dialogs.boxes[0].text.toStdString();
        EXPECT_EQ(tool().panel().grid()->rowCount(), 4);  // the designed grid, untouched
    }
}

// A day past the view's 1000 lines shows its notice; a line added by hand
// shows, however far down the view was.
TEST_F(WindowOnX11, TheHistoryBoxShowsTheNoticeAndWhatWasJustAdded) {
    const QDate today = QDate::currentDate();
    seed(today.toString("yyyyMMdd").toStdString(), 1200, "busy-");
    seed("20200101", 200, "quiet-");
    start();
    QScrollBar* bar = window->historyBox()->verticalScrollBar();

    window->calendar()->setSelectedDate(QDate(2020, 1, 1));
    emit window->calendar()->clicked(QDate(2020, 1, 1));
    EXPECT_EQ(bar->value(), bar->maximum()) << "an ordinary day shows its newest lines";

    window->calendar()->setSelectedDate(today);
    emit window->calendar()->clicked(today);
    EXPECT_TRUE(topLine().startsWith(utf8("查询结果超过1000条"))) << topLine().toStdString();

    bar->setValue(bar->maximum());  // the user reads the newest lines
    window->addSearchBox()->setFocus();
    window->addSearchBox()->insert(QStringLiteral("by-hand-1"));
    window->addButton()->click();
    EXPECT_TRUE(topLine().endsWith(QStringLiteral("by-hand-1"))) << topLine().toStdString();
}

// A panel the window is too narrow for is not shown at all: no strip of its
// frame or caption at the window's right edge.
TEST_F(WindowOnX11, APanelOutsideTheNarrowedWindowLeavesNoStripAtItsEdge) {
    // Started with the record panel off: 238 wide, the panel starts at 233.
    writeConfig("设置", "显示右侧记录框", "假");
    start();
    ASSERT_TRUE(waitUntil([&] { return window->width() == 238; }));
    QImage shot = onScreen();
    EXPECT_TRUE(columnsArePlain(shot, 233, 238, 376)) << "the record panel peeks out";
    trigger("显示右侧记录框");
    ASSERT_TRUE(waitUntil([&] { return window->width() == 760; }));
    EXPECT_TRUE(window->recordPanel()->isVisible());

    trigger("检测所给条码是否扫描");  // 1105 wide, the check panel starts at 755
    ASSERT_TRUE(waitUntil([&] { return window->width() == 1105; }));
    trigger("查看历史记录");  // 760 wide again, the tool still open
    ASSERT_TRUE(waitUntil([&] { return window->width() == 760; }));
    EXPECT_TRUE(tool().isOpen());
    shot = onScreen();
    EXPECT_TRUE(columnsArePlain(shot, 755, 760, 376)) << "the check panel peeks out";
    // Widened again by the tool, the panel is back.
    trigger("检测所给条码是否扫描");
    trigger("检测所给条码是否扫描");
    ASSERT_TRUE(waitUntil([&] { return window->width() == 1105; }));
    EXPECT_TRUE(tool().panel().isVisible());
}

}  // namespace
