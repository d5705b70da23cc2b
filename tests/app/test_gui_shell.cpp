// The window driving the real receiver: settings before listening, phones over
// loopback TCP, the exit broadcast, the port change, fetch all, the update check,
// status-bar clicks, the delivery panel's rules and what they store.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "GuiTestSupport.h"
#include "ShellFixture.h"
#include "about/Version.h"
#include "app/gui/AddSearchBox.h"
#include "app/gui/DeliveryPanel.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "link/DeviceRoster.h"
#include "receiver/Receiver.h"
#include "settings/IniFile.h"
#include "settings/LinkKey.h"
#include "store/HistoryStore.h"
#include "store/SqliteCursor.h"
#include "store/SqliteDatabase.h"
#include "text/Gbk.h"

using namespace korvel;
using test::FakeDialogs;
using test::kKey;
using test::ShellTest;
using test::TestPhone;
using test::waitUntil;

namespace {

// Status bar part 2 as the window starts with it.
const QString kVersionPart = QStringLiteral("版本：") + QStringLiteral(KORVEL_DISPLAY_VERSION);

// The first connection a phone gets already meets the stored delivery options.
TEST_F(ShellTest, SettingsAreAppliedBeforeTheServerListens) {
    writeConfig("同步条码", "同步条码", "真");
    writeConfig("同步条码", "模拟回车", "真");
    writeConfig("同步条码", "模拟按键值", "9|1");
    writeConfig("同步条码", "显示说明", "假");
    const int port = test::freePort();
    create(port);
    shell->start();

    QTcpSocket phone;
    struct Seen {
        bool enabled, trailing, usageShown;
        int keyIndex;
    };
    std::optional<Seen> atFirstConnection;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (phone.state() == QAbstractSocket::UnconnectedState)
                phone.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            if (phone.state() == QAbstractSocket::ConnectedState && !atFirstConnection) {
                app::DeliveryPanel* p = window->deliveryPanel();
                atFirstConnection = Seen{p->enableBox()->isChecked(), p->trailingBox()->isChecked(),
                                         p->usageBox()->isVisible(), p->keyList()->currentIndex()};
            }
            return atFirstConnection.has_value();
        },
        15000));
    EXPECT_TRUE(atFirstConnection->enabled);
    EXPECT_TRUE(atFirstConnection->trailing);
    EXPECT_FALSE(atFirstConnection->usageShown);
    EXPECT_EQ(atFirstConnection->keyIndex, 1);
    EXPECT_EQ(window->deliveryPanel()->trailingKey(), 9);
    EXPECT_TRUE(shell->waitForStartup(15000));
}

// Start-up loads the calendar's day into the history box, with the device's nickname.
TEST_F(ShellTest, StartUpShowsTodaysRecords) {
    {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage));
        const std::string today = QDate::currentDate().toString("yyyyMMdd").toStdString();
        std::string first = "111", second = text::utf8ToGbk("条码2"), old = "999";
        ASSERT_TRUE(history.insertRecord(today, "08:00:00", "8f00b204e9800998", first, ""));
        ASSERT_TRUE(history.insertRecord(today, "09:30:00", "p7", second, ""));
        ASSERT_TRUE(history.insertRecord("20000101", "10:00:00", "p7", old, ""));
        db.close();
    }
    startAndWait();
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_EQ(window->historyBox()->toPlainText(),
              QStringLiteral("1, %1, 08:00:00, 路人, 111\n2, %1, 09:30:00, p7, 条码2").arg(today));
}

// A barcode far longer than any line the box can lay out quickly is shown up
// to the box's longest line and "…", at start-up and when it arrives; the
// record keeps all of it.
TEST_F(ShellTest, ALongBarcodeIsShownClippedAndStoredWhole) {
    const std::string longCode(64 * 1024, 'L');
    const std::string today = QDate::currentDate().toString("yyyyMMdd").toStdString();
    {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage));
        std::string code = longCode;
        ASSERT_TRUE(history.insertRecord(today, "08:00:00", "p7", code, ""));
        db.close();
    }
    startAndWait();
    auto shownLines = [&] { return window->historyBox()->toPlainText().split('\n'); };
    const QString ellipsis(QChar(0x2026));
    QStringList lines = shownLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), app::kLongestShownLine + 1);
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("1, %1, 08:00:00, p7, LLL").arg(QString::fromStdString(today))));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("LLL") + ellipsis));

    auto phone = registeredPhone("PhoneA", 62);
    phone->add("PhoneA", longCode);
    ASSERT_TRUE(phone->waitFor("success", 20000));
    lines = shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].size(), app::kLongestShownLine + 1);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(", phonea, LLL")))
        << lines[1].left(80).toStdString();
    EXPECT_TRUE(lines[1].endsWith(ellipsis));

    store::SqliteDatabase db;
    ASSERT_TRUE(db.open((storage / "data" / "content.db").string(), "", false));
    store::SqliteCursor c = db.query("select tiaoma from tiaoma order by id");
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(c.step());
        EXPECT_EQ(c.columnText(0), longCode);
    }
    c.finalize();
}

// A broken key choice is told from the settings thread, on the window's thread.
TEST_F(ShellTest, BrokenKeyChoiceIsToldAndMended) {
    writeConfig("同步条码", "模拟按键值", "40");
    startAndWait();
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("模拟按键设置错误"));
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("信息："));
    EXPECT_EQ(readConfig("同步条码", "模拟按键值"), "13|0");
    EXPECT_EQ(window->deliveryPanel()->keyList()->currentIndex(), 0);
    EXPECT_EQ(window->deliveryPanel()->trailingKey(), 13);
}

TEST_F(ShellTest, PhoneBarcodeIsShownAndStored) {
    startAndWait();
    auto phone = registeredPhone("PhoneA", 62);
    EXPECT_TRUE(waitUntil([&] { return window->phoneList()->count() == 1; }));
    EXPECT_EQ(window->status()->part(0), QStringLiteral("已连接1台设备"));
    phone->add("PhoneA", "690123试");
    ASSERT_TRUE(phone->waitFor("success"));
    EXPECT_TRUE(window->historyBox()->toPlainText().contains(QStringLiteral("phonea, 690123试")));

    store::SqliteDatabase db;
    ASSERT_TRUE(db.open((storage / "data" / "content.db").string(), "", false));
    store::SqliteCursor c = db.query("select user,tiaoma from tiaoma");
    ASSERT_TRUE(c.isValid());
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.columnText(0), "phonea");
    EXPECT_EQ(text::gbkToUtf8(c.columnText(1)), "690123试");
    EXPECT_FALSE(c.step());
    c.finalize();

    // The day view shows it numbered with the device, oldest first.
    test::menuAction(*window, QStringLiteral("查看历史记录"))->trigger();
    const QString day = window->historyBox()->toPlainText();
    EXPECT_TRUE(day.startsWith(QStringLiteral("1, "))) << day.toStdString();
    EXPECT_TRUE(day.endsWith(QStringLiteral(", phonea, 690123试"))) << day.toStdString();
}

TEST_F(ShellTest, ExitYesSendsLoginoutToEveryPhoneAndEndsWithZero) {
    startAndWait();
    auto a = registeredPhone("a1", 62);
    auto b = registeredPhone("b2", 61, "127.0.0.2");
    ASSERT_TRUE(waitUntil([&] { return shell->roster().size() == 2; }));
    QAction* quit = test::menuAction(*window, QStringLiteral("退出"));

    dialogs.answers = {false};
    quit->trigger();
    EXPECT_FALSE(a->waitFor("loginout", 300));
    EXPECT_TRUE(exitCodes.empty());

    dialogs.answers = {true};
    quit->trigger();
    EXPECT_TRUE(a->waitFor("loginout"));
    EXPECT_TRUE(b->waitFor("loginout"));
    EXPECT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(ShellTest, CloseWithQuitEndsWithoutLoginout) {
    startAndWait();
    auto a = registeredPhone("a1", 62);
    dialogs.answers = {true};
    window->close();
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_FALSE(a->waitFor("loginout", 300));
}

// The firewall tool is started on the first run only (no storage folder yet).
TEST_F(ShellTest, FirstRunStartsTheFirewallTool) {
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first run" : "later run");
        installFirewallTool("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        std::filesystem::remove(programFolder / "ran");
        if (!first)
            std::filesystem::create_directories(storage);
        else
            std::filesystem::remove_all(storage);
        startAndWait();
        EXPECT_EQ(waitUntil([&] { return std::filesystem::exists(programFolder / "ran"); }, 1500),
                  first);
        shell.reset();
        window.reset();
    }
}

TEST_F(ShellTest, PortChangeStoresThePortAlsoOnCancel) {
    installFirewallTool("#!/bin/sh\nexit 0\n");
    startAndWait();
    const int before = shell->listeningPort();

    dialogs.answers = {false};
    shell->changePort();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("当前端口：%1\r\n继续更换？").arg(before));
    EXPECT_EQ(readConfig("设置", "监听端口"), std::to_string(before));
    EXPECT_EQ(shell->listeningPort(), before);

    auto phone = registeredPhone("a1", 62);
    dialogs.answers = {true};
    dialogs.boxes.clear();
    shell->changePort();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("当前已连接1台设备，继续操作将断开连接\r\n当前端口：%1").arg(before));
    const int after = shell->listeningPort();
    EXPECT_TRUE((after >= 110 && after <= 119) || (after >= 10110 && after <= 10119)) << after;
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("端口已更换为%1").arg(after));
    EXPECT_EQ(readConfig("设置", "监听端口"), std::to_string(after));
    EXPECT_TRUE(waitUntil([&] {
        return window->status()->part(0) == QStringLiteral("等待连接（192.168.1.5:%1）").arg(after);
    }));
    TestPhone again(kKey);
    EXPECT_TRUE(again.connectTo(after));
}

// No port from the start of the search up can be bound: the window says so,
// and the state, config.ini and the code keep the port that really listens.
TEST_F(ShellTest, AFailedPortChangeKeepsAndStoresThePortThatListens) {
    installFirewallTool("#!/bin/sh\nexit 0\n");
    QTcpServer holder;  // when 65535 is taken already, by anyone, the same holds
    holder.listen(QHostAddress::AnyIPv4, 65535);
    portChangeStart = [] { return 65535; };
    startAndWait();
    const int before = shell->listeningPort();
    dialogs.answers = {true};
    shell->changePort();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_FALSE(dialogs.boxes[1].text.contains(QStringLiteral("端口已更换为")))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("65535")))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_EQ(shell->listeningPort(), before);
    EXPECT_EQ(shell->state().port, before);
    EXPECT_EQ(readConfig("设置", "监听端口"), std::to_string(before));
    EXPECT_TRUE(waitUntil([&] {
        return window->status()->part(0) ==
               QStringLiteral("等待连接（192.168.1.5:%1）").arg(before);
    }));
}

// The search for a new port starts at the current one: the change still moves.
TEST_F(ShellTest, APortChangeNeverStaysOnTheCurrentPort) {
    installFirewallTool("#!/bin/sh\nexit 0\n");
    portChangeStart = [this] { return shell->listeningPort(); };
    startAndWait();
    const int before = shell->listeningPort();
    dialogs.answers = {true};
    shell->changePort();
    const int after = shell->listeningPort();
    EXPECT_GT(after, before);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("端口已更换为%1").arg(after));
    EXPECT_EQ(readConfig("设置", "监听端口"), std::to_string(after));
}

// A failed bulk upload's box is open while other phones keep being served.
TEST_F(ShellTest, AFailedUploadsBoxDoesNotHoldOtherPhones) {
    startAndWait();
    auto uploader = registeredPhone("PhoneA", 62, "127.0.0.2");
    auto other = registeredPhone("PhoneB", 62, "127.0.0.3");
    bool otherServed = false;
    QString boxText;
    dialogs.whileMessageOpen = [&](const test::ShownBox& box) {
        boxText = box.text;
        other->add("PhoneB", "B-while-open");
        otherServed = other->waitFor("success", 5000);
    };
    const std::string malformed = "('a','b','c','d')";
    uploader->sendText(kKey + "$#$" + std::to_string(malformed.size()) + "$#$PhoneA$#$" +
                       malformed + "$#$upload_alldata$#$ov3r");
    ASSERT_TRUE(waitUntil([&] { return !boxText.isEmpty(); }, 5000));
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("添加记录失败。"))) << boxText.toStdString();
    EXPECT_TRUE(otherServed);
    store::SqliteDatabase db;
    ASSERT_TRUE(db.open((storage / "data" / "content.db").string(), "", false));
    store::SqliteCursor c = db.query("select tiaoma from tiaoma");
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.columnText(0), "B-while-open");
    EXPECT_FALSE(c.step());
}

// The window lets events run between the rows of an upload batch. A record
// typed by hand meanwhile is stored after the batch, so a batch that fails
// and rolls back cannot take it along after it was shown.
TEST_F(ShellTest, AHandEntryDuringAnUploadBatchOutlivesTheBatchFailing) {
    startAndWait();
    auto uploader = registeredPhone("PhoneA", 62, "127.0.0.2");
    bool typed = false;
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (typed || !window->status()->part(1).startsWith(QStringLiteral("正在增加记录"))) return;
        typed = true;
        window->addSearchBox()->setText(QStringLiteral("HAND-1"));
        window->addButton()->click();
    });
    hand.start(1);
    // The disk fills up in the middle of the batch, after events ran between
    // its rows.
    store::SqliteDatabase& live = shell->receiver().database();
    store::SqliteCursor pages = live.query("PRAGMA page_count");
    ASSERT_TRUE(pages.step());
    const int64_t used = pages.columnInt64(0);
    pages.finalize();
    ASSERT_TRUE(live.exec("PRAGMA max_page_count = " + std::to_string(used + 60)));
    std::string batch;
    const std::string remark(1000, 'r');
    for (int i = 0; i < 300; ++i)
        batch += (i ? "," : "") + std::string("('20250101','08:00:00','u','c") + std::to_string(i) +
                 "','" + remark + "')";
    uploader->sendText(kKey + "$#$" + std::to_string(batch.size()) + "$#$PhoneA$#$" + batch +
                       "$#$upload_alldata$#$ov3r");
    auto batchFailed = [&] {
        for (const test::ShownBox& b : dialogs.boxes)
            if (b.text.startsWith(QStringLiteral("添加记录失败。"))) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(batchFailed, 10000));
    EXPECT_TRUE(typed);
    ASSERT_TRUE(waitUntil(
        [&] { return window->historyBox()->toPlainText().contains(QStringLiteral("HAND-1")); }));
    store::SqliteDatabase db;
    ASSERT_TRUE(db.open((storage / "data" / "content.db").string(), "", false));
    store::SqliteCursor c = db.query("select user,tiaoma from tiaoma");
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.columnText(0) + " " + c.columnText(1), "PC HAND-1");
    EXPECT_FALSE(c.step());
    c.finalize();
}

TEST_F(ShellTest, PortChangeWithoutTheFirewallToolStops) {
    startAndWait();
    const int before = shell->listeningPort();
    shell->changePort();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("缺少文件[端口放行.exe]，请重新下载并保存到本软件同一目录下"));
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.urls, std::vector<QString>{QStringLiteral("http://service.test/pc/pc.zip")});
    EXPECT_EQ(readConfig("设置", "监听端口"), "<none>");
    EXPECT_EQ(shell->listeningPort(), before);
}

TEST_F(ShellTest, FetchAllAsksOnlyPhonesOfVersion62) {
    startAndWait();
    shell->fetchAll();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("无目标"));
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("当前无已连接设备。")));

    auto old = registeredPhone("old", 61, "127.0.0.2");
    auto cur = registeredPhone("cur", 62, "127.0.0.3");
    ASSERT_TRUE(waitUntil([&] { return shell->roster().size() == 2; }));
    dialogs.boxes.clear();
    test::menuAction(*window, QStringLiteral("取设备所有记录"))->trigger();
    EXPECT_TRUE(cur->waitFor("upload_alldata"));
    EXPECT_FALSE(old->waitFor("upload_alldata", 300));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("获取失败"));
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("目标客户端版本低：127.0.0.2\r\n使用该功能需升级至V5.1.3及以上版本"));
    EXPECT_EQ(dialogs.boxes[0].icon, app::BoxIcon::Information);
}

TEST_F(ShellTest, UpdateTextsMarkTheStatusBarOnlyForANewerRelease) {
    startAndWait();
    ASSERT_EQ(fetched, std::vector<std::string>{"http://service.test/pc/newver.txt"});
    const std::string own = std::to_string(about::kReleaseNumber);
    const std::string newer = std::to_string(about::kReleaseNumber + 1);
    struct Case {
        std::string text;
        bool shown;
    };
    const Case cases[] = {
        {own + "|x|不该出现|y", false},
        {newer + "|x", false},
        {"", false},
        {newer + "|x|第一句\\n第二句|y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.boxes.clear();
        dialogs.urls.clear();
        updateText = c.text;
        shell->checkForUpdate();
        EXPECT_EQ(dialogs.boxes.size(), c.shown ? 1u : 0u);
        EXPECT_EQ(window->status()->part(2),
                  c.shown ? (kVersionPart + QStringLiteral("(有新版)")) : kVersionPart);
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("更新提示"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("第一句\r\n第二句"));
    EXPECT_EQ(dialogs.urls, std::vector<QString>{QStringLiteral("http://service.test/pc/pc.zip")});
    // Once marked, a later newer text changes nothing.
    dialogs.boxes.clear();
    shell->checkForUpdate();
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ShellTest, StatusBarClickAreas) {
    startAndWait();
    struct Case {
        int x;
        bool marked;
        const char* url;  // nullptr: nothing opens
    };
    const Case cases[] = {
        {650, false, "http://service.test/pc/index.html"},
        {601, false, "http://service.test/pc/index.html"},
        {600, false, nullptr},
        {450, false, nullptr},
        {100, false, nullptr},
        {650, true, "http://service.test/pc/pc.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        window->status()->setPart(
            2, c.marked ? (kVersionPart + QStringLiteral("(有新版)")) : kVersionPart);
        dialogs.urls.clear();
        shell->statusPressed(c.x);
        if (c.url)
            EXPECT_EQ(dialogs.urls, std::vector<QString>{QString::fromUtf8(c.url)});
        else
            EXPECT_TRUE(dialogs.urls.empty());
    }
    // A real press on the bar reaches the same handler with its x position.
    window->status()->setPart(2, kVersionPart);
    dialogs.urls.clear();
    QTest::mouseClick(window->status(), Qt::LeftButton, {}, QPoint(700, 10));
    EXPECT_EQ(dialogs.urls,
              std::vector<QString>{QStringLiteral("http://service.test/pc/index.html")});
}

TEST_F(ShellTest, HelpShowsTheStorageFolderAndTheCodeShowsThePort) {
    startAndWait();
    shell->showHelp();
    window->codePicture()->show();
    QTest::mouseClick(window->codePicture(), Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("暂无帮助文件"));
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
        QStringLiteral("1.【存储目录】") + QString::fromStdString(storage.string()) + "/\r\n"));
    EXPECT_EQ(dialogs.boxes[1].title, QStringLiteral("IP：Port"));
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("192.168.1.5:%1").arg(shell->listeningPort()));
}

TEST_F(ShellTest, AboutWindowIsOneAndLinksToTheSite) {
    startAndWait();
    shell->showAbout();
    shell->showAbout();
    const QList<QDialog*> open = window->findChildren<QDialog*>(QStringLiteral("关于Korvel"));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->windowTitle(), QStringLiteral("关于Korvel"));
    EXPECT_EQ(open[0]->size(), QSize(312, 130));
    auto* link = open[0]->findChild<QLabel*>(QStringLiteral("超级链接框2"));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains(QStringLiteral("访问APP网站(http://service.test/)")));
    emit link->linkActivated(QStringLiteral("http://service.test/"));
    EXPECT_EQ(dialogs.urls, std::vector<QString>{QStringLiteral("http://service.test/")});
}

TEST_F(ShellTest, DatabaseFailureTellsTheUserAndEnds) {
    // A file where the storage folder should be: the database cannot be created.
    QFile blocker(QString::fromStdString(storage.string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    create(test::freePort());
    shell->start();
    ASSERT_TRUE(shell->waitForStartup(15000));
    bool told = false;
    for (const auto& box : dialogs.boxes)
        told |= box.title == QStringLiteral("提示") &&
                box.text ==
                    QStringLiteral("数据库连接失败，请重新运行，问题依旧请联系作者。QQ：Vastrel");
    EXPECT_TRUE(told);
    EXPECT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

// The picture box carries a code that an independent reader decodes to the payload.
TEST_F(ShellTest, ConnectionCodeDecodesToTheAddressAndPort) {
    startAndWait();
    EXPECT_FALSE(window->codePendingLabel()->isVisible());
    EXPECT_FALSE(window->codeFailedLabel()->isVisible());
    const int port = shell->listeningPort();
    EXPECT_EQ(window->status()->part(0), QStringLiteral("等待连接（192.168.1.5:%1）").arg(port));
    QPixmap shown = window->codePicture()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(110, 110));
    // A quiet border and a larger scale make the read independent of the box's edges.
    QImage canvas(440 + 80, 440 + 80, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter(&canvas).drawImage(40, 40, shown.toImage().scaled(440, 440));
    const QString file = dir.filePath("code.png");
    ASSERT_TRUE(canvas.save(file));
    QProcess zbar;
    zbar.start("zbarimg", {"--quiet", "--raw", file});
    ASSERT_TRUE(zbar.waitForFinished(15000));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(),
              QStringLiteral("1$$192.168.1.5:%1").arg(port));
}

// An error of the QR module: its report in the "程序运行异常提示" box, then the end with 0.
TEST_F(ShellTest, QrModuleErrorEndsTheProgram) {
    picture = [](std::string_view, announce::PictureSize) -> qr::QrResult<std::vector<uint8_t>> {
        return qr::makeError("QR码", "生成", "容量不足");
    };
    startAndWait();
    ASSERT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes[0], 0);
    bool shown = false;
    for (const auto& box : dialogs.boxes)
        shown |= box.title == QStringLiteral("程序运行异常提示") &&
                 box.text.contains(QStringLiteral("容量不足"));
    EXPECT_TRUE(shown);
}

// Every click rule of the delivery panel, with what ends up in config.ini.
TEST_F(ShellTest, DeliveryPanelRulesAndWhatTheyStore) {
    startAndWait();
    app::DeliveryPanel* p = window->deliveryPanel();

    // "开启功能" on: the trailing box becomes usable; both keys written.
    p->enableBox()->click();
    EXPECT_TRUE(p->enableBox()->isChecked());
    EXPECT_TRUE(p->trailingBox()->isEnabled());
    EXPECT_EQ(readConfig("同步条码", "同步条码"), "真");
    EXPECT_EQ(readConfig("同步条码", "模拟回车"), "假");
    EXPECT_TRUE(p->keyList()->isHidden());

    // "输出后模拟按键：" on: the key list shows, only that key is written.
    p->trailingBox()->click();
    EXPECT_TRUE(p->trailingBox()->isChecked());
    EXPECT_EQ(readConfig("同步条码", "模拟回车"), "真");
    EXPECT_FALSE(p->keyList()->isHidden());

    // Key list: "Tab键" stores "9|1" and becomes the trailing key.
    p->keyList()->setCurrentIndex(1);
    emit p->keyList()->activated(1);
    EXPECT_EQ(readConfig("同步条码", "模拟按键值"), "9|1");
    EXPECT_EQ(p->trailingKey(), 9);

    // "开启功能" off: the trailing box is unticked and disabled, the list hidden.
    p->enableBox()->click();
    EXPECT_FALSE(p->trailingBox()->isChecked());
    EXPECT_FALSE(p->trailingBox()->isEnabled());
    EXPECT_TRUE(p->keyList()->isHidden());
    EXPECT_EQ(readConfig("同步条码", "同步条码"), "假");
    EXPECT_EQ(readConfig("同步条码", "模拟回车"), "假");

    // "输出后模拟按键：" while delivery is off ticks "开启功能" without storing it.
    p->trailingBox()->setEnabled(true);
    p->trailingBox()->click();
    EXPECT_TRUE(p->enableBox()->isChecked());
    EXPECT_EQ(readConfig("同步条码", "同步条码"), "假");
    EXPECT_EQ(readConfig("同步条码", "模拟回车"), "真");

    // "增强输入" cannot be ticked by a click: it explains itself instead.
    dialogs.boxes.clear();
    p->enhancedBox()->click();
    EXPECT_FALSE(p->enhancedBox()->isChecked());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("使用说明"));
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("【功能】 增强输入")));
    // Switched on by the Home key, a click switches it off without a word.
    p->switchOnEnhanced();
    dialogs.boxes.clear();
    p->enhancedBox()->click();
    EXPECT_FALSE(p->enhancedBox()->isChecked());
    EXPECT_TRUE(dialogs.boxes.empty());

    // "显示使用说明" hides the usage text and stores it.
    ASSERT_TRUE(p->usageSwitch()->isChecked());
    p->usageSwitch()->click();
    EXPECT_FALSE(p->usageBox()->isVisible());
    EXPECT_EQ(readConfig("同步条码", "显示说明"), "假");
}

TEST_F(ShellTest, MenuTicksAreStored) {
    startAndWait();
    struct Case {
        const char* item;
        const char* key;
    };
    for (const Case c : {Case{"最小化至托盘", "最小化至托盘"}, Case{"实时搜索", "实时搜索"},
                         Case{"显示来源设备", "显示来源设备"}}) {
        SCOPED_TRACE(c.item);
        QAction* a = test::menuAction(*window, QString::fromUtf8(c.item));
        const bool before = a->isChecked();
        a->trigger();
        EXPECT_EQ(readConfig("设置", c.key), before ? "假" : "真");
    }
    test::menuAction(*window, QStringLiteral("显示右侧记录框"))->trigger();
    EXPECT_EQ(readConfig("设置", "显示右侧记录框"), "假");
    EXPECT_EQ(window->width(), 238);
}

// "输入间隔…": the box starts with the stored pace; a value out of range is refused
// and nothing is stored; a good one is stored in [输出].
TEST_F(ShellTest, ThePaceItemAsksStoresAndRefuses) {
    writeConfig("输出", "输入间隔", "15");
    startAndWait();
    QAction* item = test::menuAction(*window, QStringLiteral("输入间隔…"));
    dialogs.inputs = {QStringLiteral("300")};
    item->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("input"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("15"));
    EXPECT_EQ(dialogs.boxes[1].kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("输入间隔应为0到200之间的整数"));
    EXPECT_EQ(readConfig("输出", "输入间隔"), "15");

    dialogs.boxes.clear();
    dialogs.inputs = {QStringLiteral("40")};
    item->trigger();
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(readConfig("输出", "输入间隔"), "40");

    item->trigger();  // cancelled: nothing changes
    EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("40"));
    EXPECT_EQ(readConfig("输出", "输入间隔"), "40");
}

}  // namespace
