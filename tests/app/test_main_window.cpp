// The main window's form and life: menus, controls, status bar, the close
// confirmation (through the seam and on the real message box), the exit question.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "GuiTestSupport.h"
#include "about/Licences.h"
#include "about/Version.h"
#include "app/gui/AboutWindow.h"
#include "app/gui/AutostartItem.h"
#include "app/gui/CodeView.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/StatusStrip.h"
#include "support/TempFolder.h"

using namespace korvel;
using korvel::test::FakeDialogs;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        window = std::make_unique<app::MainWindow>(dialogs);
    }
    FakeDialogs dialogs;
    std::unique_ptr<app::MainWindow> window;
};

TEST_F(MainWindowTest, CaptionPlaceAndStatusBar) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Korvel电脑端 " KORVEL_DISPLAY_VERSION));
    EXPECT_EQ(window->geometry(), QRect(50, 50, 760, 454));
    EXPECT_EQ(window->status()->objectName(), QStringLiteral("状态条1"));
    EXPECT_EQ(window->status()->part(2), QStringLiteral("版本：" KORVEL_DISPLAY_VERSION));
}

// The icon is the SVG's picture at every size the build drew: a blue square
// with white bars (the first bar spans x 3..4 of 16, blue lies between it and the next).
TEST_F(MainWindowTest, WindowIconIsTheSvgsPictureAtEverySize) {
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> expected = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                   {64, 64}, {128, 128}, {256, 256}};
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, expected);
    for (const QSize& size : expected) {
        SCOPED_TRACE(size.width());
        const QImage picture = icon.pixmap(size).toImage();
        ASSERT_EQ(picture.size(), size);
        const int s = size.width();
        EXPECT_EQ(picture.pixelColor(s * 7 / 32, s / 2), QColor(Qt::white));
        EXPECT_EQ(picture.pixelColor(s * 5 / 16, s / 2), QColor(0x1f, 0x6f, 0xd0));
        EXPECT_EQ(picture.pixelColor(s / 2, s / 64).alpha(), 255);
    }
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
    struct Menu {
        QString title;
        QStringList items;  // "-" a separator, "*" prefix a tick item
    };
    const Menu menus[] = {
        {"程序", {"显示界面", "*最小化至托盘", "-", "关于", "退出"}},
        {"查看",
         {"*显示右侧记录框", "-", "查看历史记录", "导出当日记录", "导出全部记录", "-",
          "取设备所有记录", "-", "显示二维码连接"}},
        {"设置",
         {"更换端口", "*实时搜索", "-", "*显示来源设备", "*只接受已知设备", "定义来源代号",
          "*开机启动", "输出规则…", "输入间隔…", "-", "帮助"}},
        {"其他功能", {"检测所给条码是否扫描"}},
    };
    const QList<QAction*> tops = window->menuBar()->actions();
    ASSERT_EQ(tops.size(), 4);
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(menus[m].title.toStdString());
        EXPECT_EQ(tops[m]->text(), menus[m].title);
        QStringList seen;
        for (QAction* a : tops[m]->menu()->actions())
            seen << (a->isSeparator()
                         ? QStringLiteral("-")
                         : (a->isCheckable() ? QStringLiteral("*") : QString()) + a->text());
        EXPECT_EQ(seen, menus[m].items);
    }
}

TEST_F(MainWindowTest, ControlsSitAtTheirPlaces) {
    struct Control {
        const char* name;
        QRect place;  // relative to the form, or to the named group box
        QString text;
    };
    const Control controls[] = {
        {"图片框1", {57, 27, 110, 110}, {}},
        {"月历1", {21, 13, 192, 152}, {}},
        {"标签_初始化二维码", {56, 80, 120, 32}, "正在生成二维码"},
        {"标签_生成二维码失败", {56, 80, 120, 32}, "生成二维码失败"},
        {"分组框1", {11, 174, 208, 202}, "无线传码（鼠标先点击打字处）"},
        {"选择框_同步条码", {25, 21, 88, 24}, "开启功能"},
        {"选择框_同步条码Plus", {112, 21, 73, 24}, "增强输入"},
        {"选择框_模拟回车", {24, 45, 160, 24}, "输出后模拟按键："},
        {"组合框1", {141, 47, 64, 21}, {}},
        {"选择框_显示说明", {24, 71, 160, 24}, "显示使用说明"},
        {"编辑框_说明", {16, 272, 192, 96}, {}},
        {"列表框1", {12, 264, 208, 112}, {}},
        {"分组框3", {-8, 6, 242, 2}, {}},
        {"分组框2", {233, 0, 512, 376}, "结果显示"},
        {"编辑框_历史", {10, 51, 494, 313}, {}},
        {"编辑框_实时搜索", {243, 51, 494, 313}, {}},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = window->findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.place);
        if (c.text.isEmpty()) continue;
        if (auto* box = qobject_cast<QGroupBox*>(w))
            EXPECT_EQ(box->title(), c.text);
        else
            EXPECT_EQ(w->property("text").toString(), c.text);
    }
    auto* keys = window->findChild<QComboBox*>(QStringLiteral("组合框1"));
    QStringList labels;
    for (int i = 0; i < keys->count(); ++i) labels << keys->itemText(i);
    EXPECT_EQ(labels, (QStringList{"回车键", "Tab键", "上键", "下键", "左键", "右键"}));
}

TEST_F(MainWindowTest, AboutWindowControlsSitAtTheirPlaces) {
    app::AboutWindow about(QStringLiteral("http://service.test/"), dialogs, window.get());
    EXPECT_EQ(about.size(), QSize(312, 130));
    const struct {
        const char* name;
        QRect place;
    } controls[] = {
        {"编辑框1", {40, 19, 207, 41}},    {"图片框1", {207, 6, 60, 60}},
        {"超级链接框2", {0, 67, 288, 20}}, {"版本", {0, 87, 140, 20}},
        {"许可证", {148, 87, 140, 20}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = about.findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.place);
    }
    // All three contact lines show within their small box.
    about.show();
    auto* lines = about.findChild<QTextEdit*>(QStringLiteral("编辑框1"));
    ASSERT_NE(lines, nullptr);
    EXPECT_LE(lines->document()->size().height(), lines->viewport()->height());
    // The version and the licence link are whole inside the window's fixed size.
    for (const char* name : {"版本", "许可证"}) {
        SCOPED_TRACE(name);
        auto* label = about.findChild<QLabel*>(QString::fromUtf8(name));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(about.rect().contains(label->geometry()));
        EXPECT_LE(label->sizeHint().height(), label->height());
        EXPECT_LE(label->sizeHint().width(), label->width());
    }
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("版本"))->text(),
              QStringLiteral("Korvel " KORVEL_VERSION));
}

TEST_F(MainWindowTest, LicenceLinkShowsTheLicenceAndTheThirdPartyList) {
    app::AboutWindow aboutWindow(QStringLiteral("http://service.test/"), dialogs, window.get());
    aboutWindow.show();
    auto* link = aboutWindow.findChild<QLabel*>(QStringLiteral("许可证"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(QStringLiteral(">许可证…</a>")))
        << link->text().toStdString();
    emit link->linkActivated(QStringLiteral("licences"));
    QDialog* shown = aboutWindow.findChild<QDialog*>(QStringLiteral("许可证窗口"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("许可证"));
    auto* text = shown->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    const QString all = text->toPlainText();
    EXPECT_TRUE(all.startsWith(QStringLiteral("Korvel " KORVEL_VERSION "\n\nMIT License\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("Copyright (c) 2026 The Korvel authors")));
    // The third-party list in full, to its last line: MPL-2.0 for libxlsxwriter's tmpfileplus.
    EXPECT_TRUE(all.contains(QStringLiteral("third_party/tmpfileplus/*")));
    EXPECT_TRUE(all.endsWith(QString::fromStdString(std::string(about::thirdPartyLicences()))));
    EXPECT_TRUE(about::thirdPartyLicences().find("Mozilla Public License Version 2.0") !=
                std::string_view::npos);
    // Asked again, the same window comes forward.
    emit link->linkActivated(QStringLiteral("licences"));
    EXPECT_EQ(aboutWindow.findChildren<QDialog*>(QStringLiteral("许可证窗口")).size(), 1);
}

TEST_F(MainWindowTest, TopLeftSwitchesBetweenCodeAndCalendar) {
    window->show();
    QSignalSpy days(window.get(), &app::MainWindow::dayChosen);
    test::menuAction(*window, QStringLiteral("查看历史记录"))->trigger();
    EXPECT_TRUE(window->calendar()->isVisible());
    EXPECT_FALSE(window->codePicture()->isVisible());
    EXPECT_EQ(days.count(), 1);

    // Every way of choosing a day loads it exactly once.
    auto* cells = window->calendar()->findChild<QAbstractItemView*>();
    ASSERT_NE(cells, nullptr);
    QTest::keyClick(cells, Qt::Key_Left);
    ASSERT_TRUE(test::waitUntil([&] { return days.count() == 2; })) << "arrow key";
    const QDate before = window->calendar()->selectedDate();
    const QModelIndex shown = cells->currentIndex();
    const QModelIndex other = shown.siblingAtRow(shown.row() - 1);  // a week earlier
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cells->visualRect(other).center());
    ASSERT_NE(window->calendar()->selectedDate(), before);
    QTest::qWait(50);
    EXPECT_EQ(days.count(), 3) << "click on another day";
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cells->visualRect(other).center());
    QTest::qWait(50);
    EXPECT_EQ(days.count(), 4) << "click on the day shown";

    test::menuAction(*window, QStringLiteral("显示二维码连接"))->trigger();
    EXPECT_FALSE(window->calendar()->isVisible());
    EXPECT_TRUE(window->codePicture()->isVisible());
}

// The labels say how the last build of the connection code went. The calendar
// may take their place for a while, even while a build ends; the code area
// brings back whichever label applies, and none shows over the calendar.
TEST_F(MainWindowTest, CodeAreaBringsBackTheLabelOfTheLastBuild) {
    enum class Build { Running, Failed, Succeeded };
    struct Case {
        const char* name;
        Build build;
        bool endsWhileCalendarShows;
        bool pendingShown;
        bool failedShown;
    };
    const Case cases[] = {
        {"no network", Build::Failed, false, false, true},
        {"no network, found while the calendar showed", Build::Failed, true, false, true},
        {"still building", Build::Running, false, true, false},
        {"built", Build::Succeeded, false, false, false},
        {"built while the calendar showed", Build::Succeeded, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<app::MainWindow>(dialogs);
        app::CodeView view(*window, dialogs,
                           [](int) { ADD_FAILURE() << "the program must not end"; });
        window->show();
        window->setCodePending(true);  // start-up: the first build is under way
        const auto end = [&] {
            if (c.build == Build::Running) return;
            view.setBuildFailedVisible(c.build == Build::Failed);
            view.hideBuildingLabel();
        };
        if (!c.endsWhileCalendarShows) end();
        test::menuAction(*window, QStringLiteral("查看历史记录"))->trigger();
        if (c.endsWhileCalendarShows) end();
        EXPECT_TRUE(window->calendar()->isVisible());
        EXPECT_FALSE(window->codePendingLabel()->isVisible());
        EXPECT_FALSE(window->codeFailedLabel()->isVisible());

        test::menuAction(*window, QStringLiteral("显示二维码连接"))->trigger();
        EXPECT_FALSE(window->calendar()->isVisible());
        EXPECT_TRUE(window->codePicture()->isVisible());
        EXPECT_EQ(window->codePendingLabel()->isVisible(), c.pendingShown);
        EXPECT_EQ(window->codeFailedLabel()->isVisible(), c.failedShown);
    }
}

TEST_F(MainWindowTest, CalendarStartsOnToday) {
    EXPECT_EQ(window->calendar()->selectedDate(), QDate::currentDate());
}

// The usage text and the phone list share one place: one of them shows.
TEST_F(MainWindowTest, UsageTextAndPhoneListTakeTurns) {
    window->show();
    QWidget* usage = window->findChild<QWidget*>(QStringLiteral("编辑框_说明"));
    usage->show();
    EXPECT_FALSE(window->phoneList()->isVisible());
    usage->hide();
    EXPECT_TRUE(window->phoneList()->isVisible());
}

TEST_F(MainWindowTest, RecordPanelToggleSetsWidthAndParts) {
    window->show();
    test::menuAction(*window, QStringLiteral("显示右侧记录框"))->setChecked(true);
    window->toggleRecordPanel();
    EXPECT_EQ(window->width(), 238);
    window->toggleRecordPanel();
    EXPECT_EQ(window->width(), 760);
}

TEST_F(MainWindowTest, HistoryLinesAreAppendedWithoutTheirLineEnd) {
    window->appendHistoryLine(QStringLiteral("20261212, 10:00:00, p1, 690123\r\n"));
    window->appendHistoryLine(QStringLiteral("20261212, 10:00:01, p1, 690124\r\n"));
    EXPECT_EQ(window->historyBox()->toPlainText(),
              QStringLiteral("20261212, 10:00:00, p1, 690123\n20261212, 10:00:01, p1, 690124"));
    EXPECT_TRUE(window->historyBox()->isReadOnly());
}

// The close button: "确认退出" lets the window close and ends the program;
// "最小化" refuses the close and keeps the program (minimised where there is no tray).
TEST_F(MainWindowTest, CloseConfirmationAnswers) {
    struct Case {
        bool quit;
        bool closed;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.quit ? "确认退出" : "最小化");
        window = std::make_unique<app::MainWindow>(dialogs);
        window->show();
        QSignalSpy ended(window.get(), &app::MainWindow::closeConfirmed);
        dialogs.answers = {c.quit};
        dialogs.boxes.clear();
        EXPECT_EQ(window->close(), c.closed);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("close"));
        EXPECT_EQ(ended.count(), c.quit ? 1 : 0);
        if (!c.quit) {
            if (app::MainWindow::trayAvailable()) {
                EXPECT_FALSE(window->isVisible());
                EXPECT_TRUE(window->hiddenInTray());
            } else {
                EXPECT_TRUE(window->isMinimized());
                EXPECT_FALSE(window->hiddenInTray());
            }
        }
    }
}

// The real box: title, text and the two relabelled buttons, each with its meaning.
TEST_F(MainWindowTest, RealCloseBoxHasRelabelledButtons) {
    for (const QString& press : {QStringLiteral("确认退出"), QStringLiteral("最小化")}) {
        SCOPED_TRACE(press.toStdString());
        app::QtDialogs real(window.get());
        QString title, text;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press) b->click();
        });
        const bool quit = real.confirmClose();
        EXPECT_EQ(title, QStringLiteral("提示"));
        EXPECT_EQ(text, QStringLiteral("关闭后无法收到手机端条码结果，是否继续？"));
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"最小化", "确认退出"}));
        EXPECT_EQ(quit, press == QStringLiteral("确认退出"));
    }
}

TEST_F(MainWindowTest, ExitQuestionNoChangesNothingYesEnds) {
    window->show();
    QSignalSpy exits(window.get(), &app::MainWindow::exitConfirmed);
    QAction* quit = test::menuAction(*window, QStringLiteral("退出"));
    dialogs.answers = {false};
    quit->trigger();
    EXPECT_EQ(exits.count(), 0);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("yesNo"));
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("确认退出"));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("您确定要退出吗？ 如果退出，你将不能收到条码数据！"));
    EXPECT_EQ(dialogs.boxes[0].icon, app::BoxIcon::Question);
    dialogs.answers = {true};
    quit->trigger();
    EXPECT_EQ(exits.count(), 1);
}

// The real Yes/No box has No as its default button.
TEST_F(MainWindowTest, RealExitBoxDefaultsToNo) {
    app::QtDialogs real(window.get());
    bool defaultIsNo = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        box->defaultButton()->click();
    });
    EXPECT_FALSE(
        real.yesNo(QStringLiteral("确认退出"), QStringLiteral("?"), app::BoxIcon::Question));
    EXPECT_TRUE(defaultIsNo);
}

// A later start brings a minimised window back, but leaves one hidden in the tray alone.
TEST_F(MainWindowTest, OtherStartBringsForwardUnlessHiddenInTray) {
    window->show();
    window->showMinimized();
    window->bringForwardFromOtherStart();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    if (app::MainWindow::trayAvailable()) {
        window->hideToTray();
        window->bringForwardFromOtherStart();
        EXPECT_FALSE(window->isVisible());
    }
}

// The menu tick "开机启动" against a real autostart folder: it shows whether the entry
// exists, even one changed behind the window's back, and a failed write is shown.
class AutostartItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
        window = std::make_unique<app::MainWindow>(dialogs);
        item = window->actions().autostart;
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    std::filesystem::path entry() const { return config.path() / "autostart" / "korvel.desktop"; }
    // What the user sees when opening "设置".
    void openMenu() { emit qobject_cast<QMenu*>(item->parent())->aboutToShow(); }

    testsupport::TempFolder config;
    FakeDialogs dialogs;
    std::unique_ptr<app::MainWindow> window;
    QAction* item = nullptr;
};

TEST_F(AutostartItemTest, ClickWritesAndRemovesTheEntry) {
    app::bindAutostartItem(item, dialogs, {"/srv/scans", 2115});
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(std::filesystem::exists(entry()));
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(AutostartItemTest, TickFollowsTheFileWhenTheMenuOpens) {
    std::filesystem::create_directories(entry().parent_path());
    std::ofstream(entry()) << "[Desktop Entry]\n";
    app::bindAutostartItem(item, dialogs, {});
    EXPECT_TRUE(item->isChecked());  // written by `korvel --autostart on` before the start
    std::filesystem::remove(entry());
    openMenu();
    EXPECT_FALSE(item->isChecked());
    std::ofstream(entry()) << "[Desktop Entry]\n";
    openMenu();
    EXPECT_TRUE(item->isChecked());
}

TEST_F(AutostartItemTest, AFailedWriteIsShownAndLeavesTheTickOff) {
    std::filesystem::remove(config.path());
    std::ofstream(config.path()) << "a file where the folder should be";
    app::bindAutostartItem(item, dialogs, {});
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("开机启动"));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(config.path().string())));
    std::filesystem::remove(config.path());
}

}  // namespace
