// korvel --headless on a Wayland desktop with no X server at all (a headless
// sway, a virtual KWin): barcodes sent by korvel-phone end up in a Qt 6 field
// and a GTK 4 entry of other programs, pasted (Ctrl+V from our data-control
// clipboard) and typed (after `korvel --pick`, or on KDE after the key the
// desktop's GlobalShortcuts portal bound for us), whole and in order with the
// trailing Return, whatever keyboard layout the compositor switches to
// meanwhile; or, with an output rule, as the rule's pieces and keys in the
// rule's order.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/FreePort.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"
#include "wayland/KwinSession.h"
#include "wayland/MutterSession.h"
#include "wayland/SwaySession.h"
#include "x11/ChildProcess.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::ChildProcess;
using testing::Compositor;
using testing::KwinSession;
using testing::SwaySession;

// Runs korvel-phone with `commands` (one a line) on one connection; its exit code.
int phone(int port, const std::string& folder, const std::vector<std::string>& commands) {
    const std::string script = folder + "/phone-script.txt";
    {
        std::ofstream out(script, std::ios::trunc);
        for (const auto& c : commands) out << c << '\n';
    }
    const std::string command = std::string("timeout 60 ") + KORVEL_PHONE_BIN + " --port " +
                                std::to_string(port) + " script " + script + " > " + folder +
                                "/phone-out.txt";
    return std::system(command.c_str());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Target {
    const char* name;
    std::vector<std::string> argv;  // the field's file is appended
};

// A compositor, and how the receiver says it types there.
struct Desktop {
    const char* name;
    std::unique_ptr<Compositor> (*start)(const std::string& folder);
    const char* route;
};

const Desktop kSway{"sway",
                    [](const std::string& f) -> std::unique_ptr<Compositor> {
                        return std::make_unique<SwaySession>(f);
                    },
                    "Wayland 虚拟键盘"};
const Desktop kKwin{"kwin",
                    [](const std::string& f) -> std::unique_ptr<Compositor> {
                        return std::make_unique<KwinSession>(f);
                    },
                    "KDE 模拟输入"};
// KWin with its global shortcuts and the desktop portal (KDE backend).
const Desktop kKwinPortal{"kwin with portal",
                          [](const std::string& f) -> std::unique_ptr<Compositor> {
                              return std::make_unique<KwinSession>(
                                  f, KwinSession::Shortcuts::ThroughPortal);
                          },
                          "KDE 模拟输入"};

// How the window to type into is picked, if at all (else barcodes are pasted).
enum class Pick { None, Command, DesktopShortcut };

struct Case {
    const char* name;
    Desktop desktop;
    Target target;
    Pick pick;              // how the field is picked for enhanced delivery
    int rounds;             // how often the barcodes are sent
    bool rule = false;      // rules.txt holds kRuleOutput for every barcode
    bool capsLock = false;  // Caps Lock is on while barcodes come (KWin only)
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Target kQt{"qt", {KORVEL_QT_FIELD_PATH}};
const Target kGtk{"gtk", {KORVEL_GTK_ENTRY_PATH}};

// ASCII, Chinese, 18 digits, and the letters a German layout puts elsewhere;
// with one round the same barcode comes just before and after the layout
// switch, so the keymap we sent last must be sent again all the same.
const std::vector<std::string> kCodes = {"ABC-123", "条码试验",           "yzYZ-qw",
                                         "yzYZ-qw", "123456789012345678", "订单 6901234567892"};

// A rule's sequence: keys that move the caret back into the barcode and to
// its end between the pieces, Chinese text, a pause, and a second line.
constexpr const char* kRuleOutput =
    "{barcode}{LEFT}{LEFT}条{END}-中文{ENTER}{WAIT:50}第二行{ENTER}";

// The field's lines after kRuleOutput typed `code`.
std::vector<std::string> typedByTheRule(const std::string& code) {
    size_t cut = code.size();
    for (int characters = 0; characters < 2;)
        if ((static_cast<unsigned char>(code[--cut]) & 0xC0) != 0x80) ++characters;
    return {code.substr(0, cut) + "条" + code.substr(cut) + "-中文", "第二行"};
}

// A shell command that runs `command` as the desktop's user, in its client environment.
std::string asDesktopUser(const Compositor& desktop, const std::string& command) {
    std::string line;
    for (const auto& e : desktop.env())
        line += e.substr(0, e.find('=') + 1) + "'" + e.substr(e.find('=') + 1) + "' ";
    for (const auto& a : desktop.asUser()) line += a + " ";
    return line + command;
}

// Whether the Qt field's text is `text` within `seconds` (typed, no Return yet).
bool fieldShows(const std::string& field, const std::string& text, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (readFile(field + ".now") != text) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Qt::Key_Home, as KDE's global shortcut service names the key.
constexpr int kQtKeyHome = 0x01000010;

// The target's field, once it has the focus (null when it never got it).
std::unique_ptr<ChildProcess> startField(const Target& target, const Compositor& desktop,
                                         const std::string& field) {
    auto argv = target.argv;
    argv.push_back(field);
    if (std::string(target.name) == "qt") argv.push_back("field");
    auto process = std::make_unique<ChildProcess>(argv, desktop.env());
    auto line = process->readLine(60s);
    while (line && *line != "active") line = process->readLine(60s);
    return line ? std::move(process) : nullptr;
}

// korvel --headless typing each barcode with a trailing Return, as the
// desktop's user (restricted protocols are offered to no one else), once it
// listens on `port` (or gave up).
std::unique_ptr<ChildProcess> startReceiver(const Compositor& desktop, const std::string& storage,
                                            int port, const std::string& err) {
    std::filesystem::create_directories(storage);
    std::ofstream(storage + "/config.ini", std::ios::binary)
        << text::utf8ToGbk("[同步条码]\r\n同步条码=真\r\n模拟回车=真\r\n模拟按键值=13|0\r\n");
    if (!testing::giveToNobody(storage) || !testing::giveToNobody(storage + "/config.ini"))
        return nullptr;
    auto argv = desktop.asUser();
    for (const char* a : {"sh", "-c"}) argv.push_back(a);
    argv.push_back(std::string("exec ") + KORVEL_BIN + " --headless --storage " + storage +
                   " --port " + std::to_string(port) + " 2> " + err);
    auto korvel = std::make_unique<ChildProcess>(argv, desktop.env());
    for (int i = 0; i < 300 && !testsupport::loopbackListening(port); ++i)
        std::this_thread::sleep_for(50ms);
    return korvel;
}

class HeadlessWayland : public ::testing::TestWithParam<Case> {};

TEST_P(HeadlessWayland, BarcodesArriveWholeAndInOrderWhateverTheLayout) {
    const Case& c = GetParam();
    testsupport::TempFolder temp("korvel-wayland");
    const std::string folder = temp.path().string();
    const auto desktop = c.desktop.start(folder);
    ASSERT_TRUE(desktop->ok()) << c.desktop.name << " did not start";

    const std::string field = folder + "/field.txt";
    auto target = startField(c.target, *desktop, field);
    ASSERT_TRUE(target) << c.target.name << " field did not get the focus";

    const std::string storage = desktop->userFolder() + "/store";
    if (c.rule) {
        std::filesystem::create_directories(storage);
        std::ofstream(storage + "/rules.txt", std::ios::binary)
            << "[rule]\noutput=" << kRuleOutput << "\n";
    }
    const int port = testsupport::freeLoopbackPort();
    const std::string err = desktop->userFolder() + "/korvel.err";
    auto korvel = startReceiver(*desktop, storage, port, err);
    ASSERT_TRUE(testsupport::loopbackListening(port));
    EXPECT_NE(readFile(err).find(c.desktop.route), std::string::npos) << readFile(err);

    if (c.capsLock) {
        const std::string press = asDesktopUser(*desktop, KORVEL_KWIN_KEY_BIN + " CapsLock"s);
        ASSERT_EQ(std::system(press.c_str()), 0) << press;
    }
    std::vector<std::string> expected;
    if (c.pick == Pick::Command) {
        const std::string pick =
            asDesktopUser(*desktop, KORVEL_BIN + " --pick --storage "s + storage);
        ASSERT_EQ(std::system(pick.c_str()), 0) << pick;
    }
    if (c.pick == Pick::DesktopShortcut) {
        // The user presses the key once the desktop has bound it: Home, as
        // the receiver asked, filed under a name that stays from run to run
        // (so does a key the user chose instead).
        EXPECT_NE(readFile(err).find("全局快捷键"), std::string::npos) << readFile(err);
        const auto* kwin = dynamic_cast<const KwinSession*>(desktop.get());
        ASSERT_TRUE(kwin);
        ASSERT_TRUE(kwin->waitForShortcut(kQtKeyHome, "korvel", "pick", 30))
            << readFile(err) << kwin->logs();
        const std::string press = asDesktopUser(*desktop, KORVEL_KWIN_KEY_BIN + " Home"s);
        ASSERT_EQ(std::system(press.c_str()), 0) << press;
        // As a user would, scan once the field shows the pick took: the
        // desktop tells the receiver in its own time.
        ASSERT_TRUE(fieldShows(field, "增强输入开启成功", 30)) << readFile(err) << kwin->logs();
    }
    std::vector<std::string> commands;
    const size_t linesPerCode = c.rule ? 2 : 1;
    for (int r = 0; r < c.rounds; ++r)
        for (const auto& code : kCodes) {
            commands.push_back("add \"" + code + "\"");
            for (const auto& line : c.rule ? typedByTheRule(code) : std::vector{code})
                expected.push_back(line);
        }
    // The confirmation of the pick is typed without a trailing key: it begins the first line.
    if (c.pick != Pick::None) expected.front() = "增强输入开启成功" + expected.front();

    // Half of them, the compositor switches the layout (which replaces every
    // keyboard's keymap, ours included), then the rest.
    const std::vector<std::string> first(commands.begin(), commands.begin() + commands.size() / 2);
    const std::vector<std::string> second(commands.begin() + commands.size() / 2, commands.end());
    ASSERT_EQ(phone(port, folder, first), 0);
    const size_t firstCount = first.size() * linesPerCode;
    const auto firstLines = testing::waitLines(field, firstCount, 30);
    ASSERT_EQ(firstLines, std::vector<std::string>(expected.begin(), expected.begin() + firstCount))
        << readFile(err);
    ASSERT_TRUE(desktop->switchLayout("de"));
    ASSERT_EQ(phone(port, folder, second), 0);

    EXPECT_EQ(testing::waitLines(field, expected.size(), 30), expected) << readFile(err);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HeadlessWayland,
    ::testing::Values(Case{"SwayQtTyped", kSway, kQt, Pick::Command, 1},
                      Case{"SwayQtPasted", kSway, kQt, Pick::None, 1},
                      Case{"SwayGtkPasted", kSway, kGtk, Pick::None, 4},
                      Case{"SwayGtkTyped", kSway, kGtk, Pick::Command, 1},
                      Case{"SwayQtRuleTyped", kSway, kQt, Pick::Command, 1, true},
                      Case{"SwayGtkRulePasted", kSway, kGtk, Pick::None, 1, true},
                      Case{"KwinQtTyped", kKwin, kQt, Pick::Command, 1},
                      Case{"KwinQtPasted", kKwin, kQt, Pick::None, 1},
                      Case{"KwinGtkTyped", kKwin, kGtk, Pick::Command, 1},
                      Case{"KwinQtRuleTyped", kKwin, kQt, Pick::Command, 1, true},
                      Case{"KwinQtTypedCapsLock", kKwin, kQt, Pick::Command, 1, false, true},
                      Case{"KwinQtPastedCapsLock", kKwin, kQt, Pick::None, 1, false, true},
                      Case{"KwinQtTypedPickedByTheDesktopShortcut", kKwinPortal, kQt,
                           Pick::DesktopShortcut, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// GNOME: keys go through the desktop's RemoteDesktop portal, which asks the
// user at the first barcode to type; that one is stored but not typed. Then
// every barcode the layout can type arrives whole and in order; one with a
// character the layout lacks is not typed at all, rather than in part.
class HeadlessGnome : public ::testing::TestWithParam<Target> {};

TEST_P(HeadlessGnome, OnceAllowedBarcodesArriveInOrderAndThoseTheLayoutLacksAreNotTyped) {
    testsupport::TempFolder temp("korvel-gnome");
    const std::string folder = temp.path().string();
    testing::MutterSession desktop(folder);
    ASSERT_TRUE(desktop.ok()) << desktop.logs();
    const std::string field = folder + "/field.txt";
    auto target = startField(GetParam(), desktop, field);
    ASSERT_TRUE(target) << GetParam().name << " field did not get the focus\n" << desktop.logs();

    const std::string storage = desktop.userFolder() + "/store";
    const int port = testsupport::freeLoopbackPort();
    const std::string err = desktop.userFolder() + "/korvel.err";
    auto korvel = startReceiver(desktop, storage, port, err);
    ASSERT_TRUE(testsupport::loopbackListening(port)) << readFile(err);
    EXPECT_NE(readFile(err).find("远程控制门户"), std::string::npos) << readFile(err);

    // The first barcode brings the question; later ones are typed once the
    // desktop's answer reached the receiver, which the test sees in the field.
    ASSERT_EQ(phone(port, folder, {"add \"probe-1\""}), 0);
    ASSERT_TRUE(desktop.acceptRemoteDesktopDialog(60)) << readFile(err) << desktop.logs();
    std::vector<std::string> lines;
    for (int probe = 2; probe <= 20 && lines.empty(); ++probe) {
        ASSERT_EQ(phone(port, folder, {"add \"probe-" + std::to_string(probe) + "\""}), 0);
        lines = testing::waitLines(field, 1, 5);
    }
    ASSERT_FALSE(lines.empty()) << readFile(err) << desktop.logs();
    EXPECT_NE(lines.front(), "probe-1");

    const std::vector<std::string> codes = {"ABC-123", "条码试验", "Zz-_ !@#:/",
                                            "123456789012345678", "订单 6901234567892"};
    // A round at a time: the portal takes a round trip per key, and a long
    // burst on a busy machine could outlast the second within which each
    // barcode is typed or skipped.
    std::vector<std::string> expected;
    std::vector<std::string> all;
    for (int round = 0; round < 4; ++round) {
        std::vector<std::string> commands;
        for (const auto& code : codes) {
            commands.push_back("add \"" + code + "\"");
            const bool ascii =
                std::all_of(code.begin(), code.end(), [](unsigned char ch) { return ch < 0x80; });
            if (ascii) expected.push_back(code);
        }
        ASSERT_EQ(phone(port, folder, commands), 0);
        all = testing::waitLines(field, lines.size() + expected.size(), 30);
    }
    // Any probe the answer reached in time came first.
    std::erase_if(all, [](const std::string& l) { return l.rfind("probe-", 0) == 0; });
    EXPECT_EQ(all, expected) << readFile(err);
    EXPECT_NE(readFile(err).find("no key gives"), std::string::npos) << readFile(err);
}

INSTANTIATE_TEST_SUITE_P(Fields, HeadlessGnome, ::testing::Values(kGtk, kQt),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessWaylandPick, WithoutAReceiverThePickSaysSoAndFails) {
    testsupport::TempFolder temp("korvel-wayland");
    const std::string folder = temp.path().string();
    const std::string command = "XDG_RUNTIME_DIR=" + folder + " " + KORVEL_BIN +
                                " --pick --storage " + folder + "/store 2> " + folder + "/err";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    EXPECT_NE(readFile(folder + "/err").find("no receiver runs"), std::string::npos);
}

}  // namespace
}  // namespace korvel
