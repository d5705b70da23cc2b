// Typing and the hot key through the desktop's portals (GNOME's way), against
// a portal of our own on a private session bus that answers as each test
// says and writes down every call, beside a headless sway that gives the
// user's keyboard layout.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/wayland/KeptClipboard.h"
#include "platform/wayland/PortalKeyboard.h"
#include "platform/wayland/PortalShortcut.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"
#include "wayland/SwaySession.h"
#include "x11/ChildProcess.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using platform::KeptClipboard;
using platform::KeyStroke;
using platform::PortalKeyboard;
using platform::PortalShortcut;
using testing::ChildProcess;
using testing::SwaySession;

std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Waits (bounded) until `done` holds.
template <typename F>
bool eventually(F done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(25ms);
    }
    return done();
}

std::vector<KeyStroke> taps(const std::u32string& text) {
    std::vector<KeyStroke> strokes;
    for (const char32_t c : text) strokes.push_back({platform::xkbKeysymForCodePoint(c)});
    return strokes;
}

class Portal : public ::testing::Test {
protected:
    void SetUp() override {
        sway_ = std::make_unique<SwaySession>(folder_.path().string() + "/sway");
        ASSERT_TRUE(sway_->ok());
        for (const std::string& e : sway_->env()) {
            const auto eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // A bus that starts no service on demand: the desktop's own portal,
        // where installed, must not answer in our portal's place.
        const std::string address = "unix:path=" + folder_.path().string() + "/bus";
        const std::string config = folder_.path().string() + "/bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>" << address
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>\n";
        bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"});
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_.path() / "bus"); }));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        std::string error;
        session_ = platform::WaylandSession::open(&error);
        ASSERT_TRUE(session_) << error;
        session_->start();
    }
    void TearDown() override {
        session_.reset();
        portal_.reset();
        bus_.reset();
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void startPortal(const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3", KORVEL_FAKE_PORTAL, log()};
        argv.insert(argv.end(), options.begin(), options.end());
        portal_ = std::make_unique<ChildProcess>(argv);
        ASSERT_EQ(portal_->readLine(20s).value_or(""), "ready");
    }
    std::unique_ptr<PortalKeyboard> openKeyboard(std::string* error = nullptr) {
        std::string why;
        auto keyboard = session_->call(
            [&] { return PortalKeyboard::open(*session_, kept_, tokenFile(), &why); });
        if (error) *error = why;
        return keyboard;
    }
    // What the user does on the desktop: `method` of the portal's test interface.
    void desktop(const std::string& method, const std::string& args = "") {
        const std::string command =
            "timeout 10 dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop "
            "/org/freedesktop/portal/desktop org.korvel.FakePortal." +
            method + " " + args + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string log() const { return (folder_.path() / "portal.log").string(); }
    std::filesystem::path tokenFile() const { return folder_.path() / "desktop-portal.token"; }
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : readLines(log()))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    testsupport::TempFolder folder_{"korvel-portal"};
    std::unique_ptr<SwaySession> sway_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> portal_;
    std::shared_ptr<platform::WaylandSession> session_;
    KeptClipboard kept_;
};

TEST_F(Portal, AsksAtTheFirstBarcodeThenTypesEveryKeyInOrder) {
    startPortal({"--restore-token", "granted-1"});
    auto keyboard = openKeyboard();
    ASSERT_TRUE(keyboard);

    // A user who never types is never asked: the question comes with the first barcode.
    const auto first = keyboard->type(taps(U"Ab1"));
    ASSERT_FALSE(first.isOk());
    EXPECT_NE(first.message.find("asks whether Korvel may type"), std::string::npos)
        << first.message;
    ASSERT_TRUE(eventually([&] { return keyboard->allowed(); }));
    EXPECT_EQ(readLines(log()),
              (std::vector<std::string>{"CreateSession",
                                        "SelectDevices types=1 persist=2 token=", "Start"}));
    std::ifstream token(tokenFile());
    std::string saved;
    std::getline(token, saved);
    EXPECT_EQ(saved, "granted-1");

    auto strokes = taps(U"Ab1");
    strokes.push_back({XKB_KEY_Return});
    ASSERT_TRUE(keyboard->type(strokes).isOk());
    // Ctrl+V types what delivery put on the clipboard: nobody could paste it here.
    kept_.setText("X9");
    const KeyStroke paste[] = {{XKB_KEY_Control_L, KeyStroke::Kind::Down},
                               {XKB_KEY_v, KeyStroke::Kind::Down},
                               {XKB_KEY_Control_L, KeyStroke::Kind::Up},
                               {XKB_KEY_v, KeyStroke::Kind::Up}};
    ASSERT_TRUE(keyboard->type(paste).isOk());
    EXPECT_EQ(calls("key"),
              (std::vector<std::string>{"key 41 1", "key 41 0", "key 62 1", "key 62 0", "key 31 1",
                                        "key 31 0", "key ff0d 1", "key ff0d 0", "key 58 1",
                                        "key 58 0", "key 39 1", "key 39 0"}));

    // A character's Unicode keysym goes as its legacy one: the compositor
    // looks keysyms up exactly, and its layout has the legacy one (€ is EuroSign).
    const KeyStroke space[] = {{0x01000000u | U' '}};
    ASSERT_TRUE(keyboard->type(space).isOk());
    EXPECT_EQ(calls("key").back(), "key 20 0");

    // No key of the US layout gives 中: nothing of that barcode goes out.
    const auto chinese = keyboard->type(taps(U"A中"));
    EXPECT_FALSE(chinese.isOk());
    EXPECT_NE(chinese.message.find("no key gives"), std::string::npos) << chinese.message;
    EXPECT_EQ(calls("key").size(), 14u);
}

TEST_F(Portal, AKeptTokenStartsTypingWithoutAQuestionAndIsRenewed) {
    std::ofstream(tokenFile()) << "granted-0\n";
    startPortal({"--restore-token", "granted-2"});
    auto keyboard = openKeyboard();
    ASSERT_TRUE(keyboard);
    ASSERT_TRUE(eventually([&] { return keyboard->allowed(); }));
    EXPECT_EQ(calls("SelectDevices"),
              std::vector<std::string>{"SelectDevices types=1 persist=2 token=granted-0"});
    EXPECT_TRUE(keyboard->type(taps(U"7")).isOk());
    std::ifstream token(tokenFile());
    std::string saved;
    std::getline(token, saved);
    EXPECT_EQ(saved, "granted-2");
}

TEST_F(Portal, ARefusalIsNotAskedAgainButAnEndedSessionIs) {
    {
        startPortal({"--start-answer", "1"});
        auto keyboard = openKeyboard();
        ASSERT_TRUE(keyboard);
        EXPECT_FALSE(keyboard->type(taps(U"1")).isOk());
        std::string message;
        ASSERT_TRUE(eventually([&] {
            message = keyboard->type(taps(U"1")).message;
            return message.find("refused") != std::string::npos;
        })) << message;
        EXPECT_FALSE(keyboard->type(taps(U"2")).isOk());
        EXPECT_EQ(calls("CreateSession").size(), 1u);
        EXPECT_TRUE(calls("key").empty());
    }
    portal_.reset();
    std::filesystem::remove(log());
    startPortal();
    auto keyboard = openKeyboard();
    ASSERT_TRUE(keyboard);
    EXPECT_FALSE(keyboard->type(taps(U"1")).isOk());
    ASSERT_TRUE(eventually([&] { return keyboard->allowed(); }));
    // The user stops the remote control from the desktop's menu.
    desktop("CloseSessions");
    ASSERT_TRUE(eventually([&] { return !keyboard->allowed(); }));
    EXPECT_FALSE(keyboard->type(taps(U"2")).isOk());
    ASSERT_TRUE(eventually([&] { return keyboard->allowed(); }));
    EXPECT_TRUE(keyboard->type(taps(U"3")).isOk());
    EXPECT_EQ(calls("CreateSession").size(), 2u);
    EXPECT_EQ(calls("key"), (std::vector<std::string>{"key 33 1", "key 33 0"}));
}

// How a desktop binds the shortcut, and what korvel asks it.
struct ShortcutCase {
    const char* name;
    std::vector<std::string> portalOptions;
    std::vector<std::string> calls;  // the portal's shortcut calls
    bool bound;
};
void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

class PortalShortcuts : public Portal, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(PortalShortcuts, TheDesktopShortcutPicksOnlyForOurSessionAndKey) {
    const ShortcutCase& c = GetParam();
    startPortal(c.portalOptions);
    std::atomic<int> presses{0};
    std::string error;
    auto shortcut = PortalShortcut::bind([&] { ++presses; }, &error);
    ASSERT_TRUE(shortcut) << error;
    ASSERT_TRUE(eventually([&] { return !shortcut->state().empty(); }));
    std::vector<std::string> shortcutCalls = calls("shortcuts");
    for (const auto& call : calls("BindShortcuts")) shortcutCalls.push_back(call);
    EXPECT_EQ(shortcutCalls, c.calls);
    if (!c.bound) {
        EXPECT_NE(shortcut->state(), "bound");
        return;
    }
    ASSERT_EQ(shortcut->state(), "bound");
    desktop("Press", "string:pick string:");
    ASSERT_TRUE(eventually([&] { return presses == 1; }));
    // Signals of one sender arrive in order: the last press shows the two before were seen.
    desktop("Press", "string:other string:");
    desktop("Press", "string:pick string:/org/freedesktop/portal/desktop/session/1_1/x");
    desktop("Press", "string:pick string:");
    ASSERT_TRUE(eventually([&] { return presses == 2; }));
    EXPECT_EQ(presses, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PortalShortcuts,
    ::testing::Values(
        // GNOME 48, Plasma 6: BindShortcuts binds and lists what it bound.
        ShortcutCase{"BoundByBindShortcuts",
                     {},
                     {"shortcuts CreateSession pick:Home", "BindShortcuts pick Home"},
                     true},
        // Plasma 5.27: the session binds what it is given; BindShortcuts
        // would only open the settings, so it is not called.
        ShortcutCase{"BoundWithTheSession",
                     {"--shortcuts-at-create"},
                     {"shortcuts CreateSession pick:Home"},
                     true},
        // A success that lists no shortcut is no binding.
        ShortcutCase{"NotBoundThoughSuccessful",
                     {"--bind-nothing"},
                     {"shortcuts CreateSession pick:Home", "BindShortcuts pick Home"},
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Portal, WithoutThePortalsThereIsNoKeyboardAndNoShortcut) {
    startPortal({"--no-remote-desktop", "--no-shortcuts"});
    std::string error;
    EXPECT_FALSE(openKeyboard(&error));
    EXPECT_NE(error.find("portal"), std::string::npos) << error;
    EXPECT_FALSE(PortalShortcut::bind([] {}, &error));
    EXPECT_NE(error.find("global shortcuts"), std::string::npos) << error;
}

}  // namespace
}  // namespace korvel
