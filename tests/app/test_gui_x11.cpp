// The desktop program on a real X server: a phone's barcodes are stored and,
// with delivery on, typed into the text field that has the focus.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "settings/IniFile.h"
#include "store/SqliteCursor.h"
#include "store/SqliteDatabase.h"
#include "support/FreePort.h"
#include "text/Gbk.h"
#include "x11/ChildProcess.h"
#include "x11/X11TestSupport.h"
#include "x11/XSession.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::Sink;
using testing::XSession;

TEST(GuiOnX11, PhoneBarcodesAreStoredAndTypedIntoTheFocusedField) {
    XSession session;
    ASSERT_TRUE(session.ok()) << "Xvfb or openbox did not start";
    const std::filesystem::path folder = testing::tempFolder();
    const std::filesystem::path storage = folder / "store";
    auto set = [&](const char* key, const char* value) {
        ASSERT_TRUE(settings::writeIniString(storage / "config.ini", text::utf8ToGbk("同步条码"),
                                             text::utf8ToGbk(key), text::utf8ToGbk(value)));
    };
    set("同步条码", "真");
    set("模拟回车", "真");  // Enter after each code: the sink writes one line per code

    const int port = korvel::testsupport::freeLoopbackPort();
    ASSERT_GT(port, 0);
    const std::string ready = (folder / "ready").string();
    std::vector<std::string> env = session.env();
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("KORVEL_INSTANCE_NAME=korvel-x11-" + std::to_string(::getpid()));
    env.push_back("KORVEL_READY_FILE=" + ready);
    ChildProcess program({KORVEL_BIN, "--storage", storage.string(), "--port", std::to_string(port),
                          "--service-url", "http://127.0.0.1:9"},
                         env);
    ASSERT_TRUE(program.started());
    for (int i = 0; i < 300 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(ready));

    Sink sink(session, (folder / "typed.txt").string(), "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(sink.window()));
    ASSERT_EQ(session.run(std::string("xdotool windowactivate --sync ") + id), 0);

    const std::string script = (folder / "phone.txt").string();
    std::ofstream(script) << "register phone01 62\nadd 6901234567892\nadd 条码试验\n";
    ChildProcess phone({KORVEL_PHONE_BIN, "--port", std::to_string(port), "--device", "phone01",
                        "script", script});
    std::vector<std::string> replies;
    while (auto line = phone.readLine(10s)) replies.push_back(*line);
    EXPECT_EQ(replies, (std::vector<std::string>{"loginin", "success", "success"}));

    EXPECT_EQ(sink.waitLines(2, 20), (std::vector<std::string>{"6901234567892", "条码试验"}));

    store::SqliteDatabase db;
    ASSERT_TRUE(db.open((storage / "data" / "content.db").string(), "", false));
    store::SqliteCursor rows = db.query("select user,tiaoma from tiaoma order by id");
    std::vector<std::string> stored;
    while (rows.step())
        stored.push_back(rows.columnText(0) + " " + text::gbkToUtf8(rows.columnText(1)));
    rows.finalize();
    EXPECT_EQ(stored, (std::vector<std::string>{"phone01 6901234567892", "phone01 条码试验"}));
}

// "只接受已知设备": a phone outside the device-name map is stored but not typed
// until the user answers the window's question with 是; the answer is kept.
TEST(GuiOnX11, OnlyKnownPhonesTypeAndAllowingOneIsKept) {
    XSession session;
    ASSERT_TRUE(session.ok()) << "Xvfb or openbox did not start";
    const std::filesystem::path folder = testing::tempFolder();
    const std::filesystem::path storage = folder / "store";
    auto set = [&](const char* section, const char* key, const char* value) {
        ASSERT_TRUE(settings::writeIniString(storage / "config.ini", text::utf8ToGbk(section),
                                             text::utf8ToGbk(key), text::utf8ToGbk(value)));
    };
    set("同步条码", "同步条码", "真");
    set("同步条码", "模拟回车", "真");
    set("连接", "只接受已知设备", "真");

    const int port = korvel::testsupport::freeLoopbackPort();
    ASSERT_GT(port, 0);
    std::vector<std::string> env = session.env();
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("KORVEL_INSTANCE_NAME=korvel-x11-known-" + std::to_string(::getpid()));
    auto startProgram = [&](const char* readyName) {
        const std::string ready = (folder / readyName).string();
        std::vector<std::string> e = env;
        e.push_back("KORVEL_READY_FILE=" + ready);
        auto program = std::make_unique<ChildProcess>(
            std::vector<std::string>{KORVEL_BIN, "--storage", storage.string(), "--port",
                                     std::to_string(port), "--service-url", "http://127.0.0.1:9"},
            e);
        for (int i = 0; i < 300 && !std::filesystem::exists(ready); ++i)
            std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(std::filesystem::exists(ready));
        return program;
    };
    auto program = startProgram("ready1");

    Sink sink(session, (folder / "typed.txt").string(), "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(sink.window()));
    const std::string focusSink = std::string("xdotool windowactivate --sync ") + id;
    ASSERT_EQ(session.run(focusSink), 0);

    auto phoneSends = [&](const char* name, const std::string& commands) {
        const std::string script = (folder / name).string();
        std::ofstream(script) << commands;
        ChildProcess phone({KORVEL_PHONE_BIN, "--port", std::to_string(port), "--device",
                            "stranger", "script", script});
        std::vector<std::string> replies;
        while (auto line = phone.readLine(10s)) replies.push_back(*line);
        return replies;
    };
    EXPECT_EQ(phoneSends("p1.txt", "register stranger 62\nadd 111\n"),
              (std::vector<std::string>{"loginin", "success"}));
    // The question: answered 是 (its mnemonic Y), then the field gets the focus back.
    // A key that reaches the box before it takes keys is lost: press again until it
    // has gone.
    ASSERT_EQ(session.run("timeout 20 sh -c 'xdotool search --sync --name \"^提示$\" >/dev/null; "
                          "while xdotool search --name \"^提示$\" >/dev/null; do "
                          "xdotool search --name \"^提示$\" windowactivate --sync %1 key y; "
                          "sleep 0.3; done'"),
              0);
    ASSERT_EQ(session.run(focusSink), 0);
    EXPECT_EQ(phoneSends("p2.txt", "add 222\n"), (std::vector<std::string>{"success"}));
    EXPECT_EQ(sink.waitLines(1, 20), (std::vector<std::string>{"222"})) << "111 was not typed";

    program.reset();  // the answer was stored: after a restart the phone types at once
    program = startProgram("ready2");
    ASSERT_EQ(session.run(focusSink), 0);
    EXPECT_EQ(phoneSends("p3.txt", "register stranger 62\nadd 333\n"),
              (std::vector<std::string>{"loginin", "success"}));
    EXPECT_EQ(sink.waitLines(2, 20), (std::vector<std::string>{"222", "333"}));
    EXPECT_NE(session.run("timeout 2 xdotool search --sync --name '^提示$'"), 0)
        << "no question the second time";

    store::SqliteDatabase db;
    ASSERT_TRUE(db.open((storage / "data" / "content.db").string(), "", false));
    store::SqliteCursor rows = db.query("select tiaoma from tiaoma order by id");
    std::vector<std::string> stored;
    while (rows.step()) stored.push_back(rows.columnText(0));
    rows.finalize();
    EXPECT_EQ(stored, (std::vector<std::string>{"111", "222", "333"}));
}

// Started at login (--tray) on a desktop without a tray: the window comes up
// minimised, since hiding it would leave no way back to it.
TEST(GuiOnX11, TrayStartWithoutATrayComesUpMinimised) {
    XSession session;
    ASSERT_TRUE(session.ok()) << "Xvfb or openbox did not start";
    const std::filesystem::path folder = testing::tempFolder();
    const int port = korvel::testsupport::freeLoopbackPort();
    ASSERT_GT(port, 0);
    const std::string ready = (folder / "ready").string();
    std::vector<std::string> env = session.env();
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("KORVEL_INSTANCE_NAME=korvel-x11-tray-" + std::to_string(::getpid()));
    env.push_back("KORVEL_READY_FILE=" + ready);
    ChildProcess program({KORVEL_BIN, "--tray", "--storage", (folder / "store").string(), "--port",
                          std::to_string(port), "--service-url", "http://127.0.0.1:9"},
                         env);
    ASSERT_TRUE(program.started());
    for (int i = 0; i < 300 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(ready));
    // WM_STATE 3 is IconicState: minimised, as the window manager keeps it.
    EXPECT_EQ(
        session.run(
            "timeout 20 sh -c 'until w=$(xdotool search --name \"^Korvel电脑端 V\" | head -n 1) "
            "&& [ -n \"$w\" ] && xprop -id $w WM_STATE | grep -q Iconic; "
            "do sleep 0.2; done'"),
        0);
}

}  // namespace
}  // namespace korvel
