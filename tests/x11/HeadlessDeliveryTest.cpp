// korvel --headless with delivery on, under Xvfb: barcodes sent by
// korvel-phone end up in another program's text field, in order; uploaded
// records and barcodes that could not be stored are never typed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/x11/X11Windows.h"
#include "support/FreePort.h"
#include "text/Gbk.h"
#include "x11/X11TestSupport.h"
#include "x11/XSession.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::Sink;
using testing::XSession;

// Runs korvel-phone with `commands` (one a line) on one connection; its output lines.
std::vector<std::string> phone(int port, const std::string& folder,
                               const std::vector<std::string>& commands) {
    const std::string script = folder + "/phone-script.txt";
    {
        std::ofstream out(script, std::ios::trunc);
        for (const auto& c : commands) out << c << '\n';
    }
    const std::string output = folder + "/phone-out.txt";
    const std::string command = std::string("timeout 60 ") + KORVEL_PHONE_BIN + " --port " +
                                std::to_string(port) + " script " + script + " > " + output;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return testing::readLines(output);
}

void writeGbk(const std::string& path, const std::string& utf8) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text::utf8ToGbk(utf8);
}

TEST(HeadlessDelivery, PhoneBarcodesAreTypedIntoTheFocusedFieldOfAnotherProgram) {
    XSession session;
    ASSERT_TRUE(session.ok());
    const std::string folder = testing::tempFolder();
    Sink sink(session, folder + "/field.txt", "field");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    ASSERT_TRUE(platform::activate(session.display(), sink.window(), 5s).isOk());

    const std::string storage = folder + "/store";
    std::filesystem::create_directories(storage);
    writeGbk(storage + "/config.ini",
             "[同步条码]\r\n同步条码=真\r\n模拟回车=真\r\n模拟按键值=13|0\r\n");
    const int port = korvel::testsupport::freeLoopbackPort();
    const std::string keymapBefore = session.keymapSnapshot();
    ChildProcess korvel(
        {KORVEL_BIN, "--headless", "--storage", storage, "--port", std::to_string(port)},
        session.env());
    for (int i = 0; i < 300 && !testsupport::loopbackListening(port); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(testsupport::loopbackListening(port));

    // Thirty barcodes back to back on one connection.
    const std::vector<std::string> codes = {"ABC-123", "条码试验", "000123"};
    std::vector<std::string> commands, expected;
    for (int r = 0; r < 10; ++r)
        for (const auto& c : codes) {
            commands.push_back("add \"" + c + "\"");
            expected.push_back(c);
        }
    // A bulk upload stores records but types none of them.
    commands.push_back(
        "upload \"20250101|08:00:00|p|UPLOADED-1|\" \"20250101|08:00:01|p|UPLOADED-2|\"");
    const auto replies = phone(port, folder, commands);
    ASSERT_EQ(replies.size(), commands.size());
    for (size_t i = 0; i < codes.size() * 10; ++i) EXPECT_EQ(replies[i], "success") << i;
    EXPECT_EQ(replies.back(), "success_upload_alldata");

    // A barcode the database refuses (another program holds the write lock for
    // longer than the second a write waits for it) is not typed.
    const std::string database = storage + "/data/content.db";
    ChildProcess locker({"python3", "-c",
                         "import sqlite3,sys,time\n"
                         "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                         "c.execute('BEGIN IMMEDIATE')\n"
                         "print('locked',flush=True)\n"
                         "time.sleep(30)\n",
                         database});
    ASSERT_EQ(locker.readLine(10s), std::optional<std::string>("locked"));
    EXPECT_EQ(phone(port, folder, {"timeout 2500", "add NOT-STORED-1"}),
              std::vector<std::string>{"(no reply)"});
    locker.stop();  // its lock goes with it
    EXPECT_EQ(phone(port, folder, {"add 000999"}), std::vector<std::string>{"success"});
    expected.push_back("000999");

    EXPECT_EQ(sink.waitLines(expected.size(), 30), expected);
    EXPECT_EQ(session.waitKeymap(keymapBefore, 5), keymapBefore);
}

TEST(HeadlessDelivery, WithoutADisplayBarcodesAreStoredAndThatIsSaidOnce) {
    const std::string folder = testing::tempFolder();
    const std::string storage = folder + "/store";
    std::filesystem::create_directories(storage);
    writeGbk(storage + "/config.ini", "[同步条码]\r\n同步条码=真\r\n模拟回车=真\r\n");
    const int port = korvel::testsupport::freeLoopbackPort();
    const std::string err = folder + "/korvel.err";
    ChildProcess korvel({"sh", "-c",
                         std::string("exec ") + KORVEL_BIN + " --headless --storage " + storage +
                             " --port " + std::to_string(port) + " 2> " + err},
                        {"DISPLAY="});
    for (int i = 0; i < 300 && !testsupport::loopbackListening(port); ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(testsupport::loopbackListening(port));

    EXPECT_EQ(phone(port, folder, {"add A-1", "add A-2"}),
              (std::vector<std::string>{"success", "success"}));
    const auto stored = korvel.readLine(5s);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("A-1"), std::string::npos);
    korvel.stop();

    size_t said = 0;
    for (const auto& line : testing::readLines(err))
        said += line.find("键盘输出不可用") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

}  // namespace
}  // namespace korvel
