// Output rules end to end under Xvfb: korvel --headless receives barcodes
// from korvel-phone over TCP and types, by the rules of rules.txt, into a form
// of another program with two text fields.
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

std::string shellWord(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class RulesTyping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        storage = folder + "/store";
        std::filesystem::create_directories(storage);
        // Typing on, with Enter after each barcode that no rule matches.
        std::ofstream(storage + "/config.ini", std::ios::binary)
            << text::utf8ToGbk("[同步条码]\r\n同步条码=真\r\n模拟回车=真\r\n模拟按键值=13|0\r\n");
    }

    // `korvel rules ARGS`; its exit code.
    int rules(const std::vector<std::string>& args) {
        std::string line = shellWord(KORVEL_BIN) + " rules";
        for (const auto& a : args) line += " " + shellWord(a);
        line += " --storage " + shellWord(storage) + " >/dev/null";
        return std::system(line.c_str());
    }

    // Its standard error goes to korvel.err.
    void startReceiver() {
        korvel = std::make_unique<ChildProcess>(
            std::vector<std::string>{"sh", "-c",
                                     "exec " + shellWord(KORVEL_BIN) + " --headless --storage " +
                                         shellWord(storage) + " --port " + std::to_string(port) +
                                         " 2> " + shellWord(folder + "/korvel.err")},
            session.env());
        for (int i = 0; i < 300 && !testsupport::loopbackListening(port); ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(testsupport::loopbackListening(port));
    }

    // Sends each barcode as an add of `device` over one connection; the replies.
    std::vector<std::string> send(const std::string& device,
                                  const std::vector<std::string>& barcodes) {
        const std::string script = folder + "/phone-script.txt";
        {
            std::ofstream out(script, std::ios::binary | std::ios::trunc);
            out << "device " << device << "\n";
            for (const auto& b : barcodes) out << "add \"" << b << "\"\n";
        }
        const std::string output = folder + "/phone-out.txt";
        const std::string command = std::string("timeout 60 ") + KORVEL_PHONE_BIN + " --port " +
                                    std::to_string(port) + " script " + script + " > " + output;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return testing::readLines(output);
    }

    // The next `count` history lines korvel --headless printed.
    std::vector<std::string> stored(size_t count) {
        std::vector<std::string> lines;
        while (lines.size() < count)
            if (auto line = korvel->readLine(10s))
                lines.push_back(*line);
            else
                break;
        return lines;
    }

    XSession session;
    const std::string folder = testing::tempFolder();
    std::string storage;
    const int port = korvel::testsupport::freeLoopbackPort();
    std::unique_ptr<ChildProcess> korvel;
};

TEST_F(RulesTyping, RulesFillTheFormSkipOrNameControlsAndChangeWithoutARestart) {
    ASSERT_EQ(rules({"add", "--match", R"(^\d{13}$)", "--output", "{barcode}{TAB}1{ENTER}"}), 0);
    ASSERT_EQ(rules({"add", "--match", "^SHELF", "--output", ""}), 0);
    ASSERT_EQ(rules({"add", "--match", "^01\\d{14}\\x1D", "--controls", "name", "--output",
                     "{barcode}{ENTER}"}),
              0);
    ASSERT_EQ(rules({"add", "--match", "^H(.*)$", "--output", "{1}{HOME}{device}:{TAB}{1}{ENTER}"}),
              0);

    Sink form(session, folder + "/form.txt", "form", KORVEL_FORM_SINK_PATH);
    ASSERT_NE(form.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), form.window()));
    ASSERT_TRUE(platform::activate(session.display(), form.window(), 5s).isOk());
    startReceiver();

    const std::string gs1 =
        "0104006381333931\x1D"
        "10LOT7";
    const std::vector<std::string> barcodes = {"4006381333931", "ABC-1",        "SHELF-12", gs1,
                                               "H条码7",        "4006381333948"};
    const auto replies = send("866-goods-in", barcodes);
    EXPECT_EQ(replies, std::vector<std::string>(barcodes.size(), "success"));
    // Every barcode is stored and shown as received, typed or not.
    const auto lines = stored(barcodes.size());
    ASSERT_EQ(lines.size(), barcodes.size());
    for (size_t i = 0; i < barcodes.size(); ++i) {
        const std::string shown = i == 3 ? std::string("0104006381333931") : barcodes[i];
        EXPECT_NE(lines[i].find(shown), std::string::npos) << lines[i];
    }
    EXPECT_EQ(form.waitLines(5, 30), (std::vector<std::string>{
                                         "4006381333931|1",  // both fields by the rule
                                         "ABC-1|",           // no rule: barcode and Enter
                                         "0104006381333931{GS}10LOT7|",
                                         "866-goods-in:条码7|条码7",  // {HOME} reached the field
                                         "4006381333948|1",
                                     }));

    // A rule added while the receiver runs applies to the next barcode.
    ASSERT_EQ(rules({"add", "--match", "^ABC", "--output", "[{barcode}]{ENTER}"}), 0);
    ASSERT_EQ(rules({"move", "5", "1"}), 0);
    EXPECT_EQ(send("866-goods-in", {"ABC-2"}), std::vector<std::string>{"success"});
    EXPECT_EQ(form.waitLines(6, 30).back(), "[ABC-2]|");
}

// With a pace (the setting for every barcode, a rule's own over it) the pieces
// and keys still all arrive, in order, in their fields.
TEST_F(RulesTyping, AtAPaceEveryPieceAndKeyStillArrives) {
    std::ofstream(storage + "/config.ini", std::ios::binary | std::ios::app)
        << text::utf8ToGbk("[输出]\r\n输入间隔=20\r\n");
    ASSERT_EQ(rules({"add", "--match", "^P", "--pace", "30", "--output", "{barcode}{TAB}1{ENTER}"}),
              0);
    Sink form(session, folder + "/form.txt", "form", KORVEL_FORM_SINK_PATH);
    ASSERT_NE(form.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), form.window()));
    ASSERT_TRUE(platform::activate(session.display(), form.window(), 5s).isOk());
    startReceiver();
    EXPECT_EQ(send("p", {"P1", "N2", "P3"}),
              (std::vector<std::string>{"success", "success", "success"}));
    EXPECT_EQ(form.waitLines(3, 30), (std::vector<std::string>{"P1|1", "N2|", "P3|1"}));
}

TEST_F(RulesTyping, ADamagedFileIsToldAndTheLastGoodRulesStay) {
    ASSERT_EQ(rules({"add", "--output", "<{barcode}>{ENTER}"}), 0);
    Sink form(session, folder + "/form.txt", "form", KORVEL_FORM_SINK_PATH);
    ASSERT_NE(form.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), form.window()));
    ASSERT_TRUE(platform::activate(session.display(), form.window(), 5s).isOk());
    startReceiver();
    EXPECT_EQ(send("p", {"A1"}), std::vector<std::string>{"success"});
    EXPECT_EQ(form.waitLines(1, 30), std::vector<std::string>{"<A1>|"});

    std::ofstream(storage + "/rules.txt", std::ios::app) << "[rule]\nmatch=(\noutput=x\n";
    EXPECT_EQ(send("p", {"A2", "A3"}), (std::vector<std::string>{"success", "success"}));
    EXPECT_EQ(form.waitLines(3, 30), (std::vector<std::string>{"<A1>|", "<A2>|", "<A3>|"}));
    // Said once, with the place to mend.
    size_t said = 0;
    for (const auto& line : testing::readLines(folder + "/korvel.err"))
        said += line.find("rules.txt line") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

}  // namespace
}  // namespace korvel
