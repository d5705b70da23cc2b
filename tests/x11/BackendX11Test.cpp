// The X11 backend's parts against a real X server: the window under the
// pointer, the Home grab, the clipboard owner, typing without a window manager.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, ...) come after gtest, whose names they would clash with.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

#include "input/KeystrokeDelivery.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11HotKey.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Windows.h"
#include "text/Gbk.h"
#include "x11/X11TestSupport.h"
#include "x11/XSession.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using platform::X11Clipboard;
using platform::X11HotKey;
using platform::X11Keyboard;
using testing::Sink;
using testing::XSession;

class WindowUnderPointer : public ::testing::TestWithParam<bool> {};

TEST_P(WindowUnderPointer, IsTheClientWindowNotTheFrame) {
    XSession session(GetParam());
    ASSERT_TRUE(session.ok());
    const std::string folder = testing::tempFolder();
    Sink sink(session, folder + "/sink.txt", "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    ASSERT_TRUE(testing::moveWindow(session.display(), sink.window(), 100, 100));
    std::string error;
    auto keyboard = X11Keyboard::open(session.name().c_str(), &error);
    ASSERT_TRUE(keyboard) << error;

    int x = 0, y = 0;
    testing::centreOf(session.display(), sink.window(), x, y);
    XWarpPointer(session.display(), None, DefaultRootWindow(session.display()), 0, 0, 0, 0, x, y);
    XSync(session.display(), False);
    EXPECT_EQ(keyboard->windowUnderPointer(), sink.window());

    XWarpPointer(session.display(), None, DefaultRootWindow(session.display()), 0, 0, 0, 0, 1000,
                 740);
    XSync(session.display(), False);
    EXPECT_EQ(keyboard->windowUnderPointer(), input::kNoWindow);

    // Typing into the picked window works with or without a window manager.
    input::KeystrokeDelivery delivery(*keyboard, nullptr);
    delivery.setOptions({true, true, true, 13});
    XWarpPointer(session.display(), None, DefaultRootWindow(session.display()), 0, 0, 0, 0, x, y);
    XSync(session.display(), False);
    delivery.captureTarget();
    delivery.deliver(text::utf8ToGbk("条码-9"));
    ASSERT_TRUE(delivery.waitIdle(20s));
    EXPECT_EQ(sink.waitLines(1, 10), std::vector<std::string>{"增强输入开启成功条码-9"});
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WindowUnderPointer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });

// Whether a window would take a paste now: only an application's window
// counts, not the window manager's own nor the bare desktop.
class FocusedWindow : public ::testing::TestWithParam<bool> {};

// The focus as the keyboard reports it once it shows `expected`, or after 2 s:
// a window manager answers a focus change in its own time.
input::WindowId focusSettlesOn(X11Keyboard& keyboard, input::WindowId expected) {
    input::WindowId seen = keyboard.focusedWindow();
    for (int i = 0; i < 100 && seen != expected; ++i) {
        std::this_thread::sleep_for(20ms);
        seen = keyboard.focusedWindow();
    }
    return seen;
}

TEST_P(FocusedWindow, IsTheApplicationWindowThatGetsTheKeys) {
    XSession session(GetParam());
    ASSERT_TRUE(session.ok());
    Display* display = session.display();
    const Window root = DefaultRootWindow(display);
    std::string error;
    auto keyboard = X11Keyboard::open(session.name().c_str(), &error);
    ASSERT_TRUE(keyboard) << error;
    XWarpPointer(display, None, root, 0, 0, 0, 0, 1000, 740);
    XSync(display, False);
    EXPECT_EQ(keyboard->focusedWindow(), input::kNoWindow) << "no window yet";

    const std::string folder = testing::tempFolder();
    Sink sink(session, folder + "/sink.txt", "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(display, sink.window()));
    ASSERT_TRUE(testing::moveWindow(display, sink.window(), 100, 100));
    ASSERT_TRUE(platform::activate(display, sink.window(), 5s).isOk());
    EXPECT_EQ(focusSettlesOn(*keyboard, sink.window()), sink.window()) << "the field has the focus";

    // With the focus on the desktop, keys go to whatever is under the pointer.
    // A window manager answers such a focus in its own way (openbox may give
    // it back to the last window), so this part needs the bare X server.
    if (GetParam()) return;
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    EXPECT_EQ(focusSettlesOn(*keyboard, input::kNoWindow), input::kNoWindow)
        << "pointer over the desktop";
    int x = 0, y = 0;
    testing::centreOf(display, sink.window(), x, y);
    XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
    XSync(display, False);
    EXPECT_EQ(focusSettlesOn(*keyboard, sink.window()), sink.window()) << "pointer over the field";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FocusedWindow, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "openbox" : "none"; });

// The keyboard's state must not change what is typed: a locked Caps Lock
// (level chosen with it) or a Shift the user still holds (released first).
struct KeyboardState {
    const char* name;
    bool capsLock;
    bool shiftHeld;
    friend void PrintTo(const KeyboardState& k, std::ostream* os) { *os << k.name; }
};

class TypingWithState : public ::testing::TestWithParam<KeyboardState> {};

TEST_P(TypingWithState, TypesExactlyTheText) {
    XSession session;
    ASSERT_TRUE(session.ok());
    const std::string folder = testing::tempFolder();
    Sink sink(session, folder + "/sink.txt", "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    ASSERT_TRUE(platform::activate(session.display(), sink.window(), 5s).isOk());
    std::string error;
    auto keyboard = X11Keyboard::open(session.name().c_str(), &error);
    ASSERT_TRUE(keyboard) << error;
    X11Clipboard* noClipboard = nullptr;
    input::KeystrokeDelivery delivery(*keyboard, noClipboard);

    Display* d = session.display();
    if (GetParam().capsLock) XkbLockModifiers(d, XkbUseCoreKbd, LockMask, LockMask);
    if (GetParam().shiftHeld) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), True, 0);
    XSync(d, False);

    int x = 0, y = 0;
    testing::centreOf(d, sink.window(), x, y);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    XSync(d, False);
    delivery.captureTarget();
    delivery.setOptions({true, true, true, 13});
    for (const char* code : {"aB-9z", "xyZ;~/"}) delivery.deliver(code);
    ASSERT_TRUE(delivery.waitIdle(20s));
    EXPECT_EQ(sink.waitLines(2, 10), (std::vector<std::string>{"增强输入开启成功aB-9z", "xyZ;~/"}));
}

INSTANTIATE_TEST_SUITE_P(States, TypingWithState,
                         ::testing::Values(KeyboardState{"caps_lock", true, false},
                                           KeyboardState{"shift_held", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(X11EnhancedDelivery, AWindowThatIsGoneIsReportedAndNothingIsTypedElsewhere) {
    XSession session;
    ASSERT_TRUE(session.ok());
    const std::string folder = testing::tempFolder();
    Sink other(session, folder + "/other.txt", "other");
    ASSERT_NE(other.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), other.window()));
    std::string error;
    auto keyboard = X11Keyboard::open(session.name().c_str(), &error);
    ASSERT_TRUE(keyboard) << error;
    X11Clipboard* noClipboard = nullptr;
    input::KeystrokeDelivery delivery(*keyboard, noClipboard);
    std::vector<std::string> errors;
    delivery.onError([&](const std::string& e) { errors.push_back(e); });
    {
        Sink target(session, folder + "/target.txt", "target");
        ASSERT_TRUE(testing::waitViewable(session.display(), target.window()));
        ASSERT_TRUE(testing::moveWindow(session.display(), target.window(), 500, 400));
        int x = 0, y = 0;
        testing::centreOf(session.display(), target.window(), x, y);
        XWarpPointer(session.display(), None, DefaultRootWindow(session.display()), 0, 0, 0, 0, x,
                     y);
        XSync(session.display(), False);
        delivery.captureTarget();
        ASSERT_TRUE(delivery.waitIdle(20s));
        ASSERT_EQ(delivery.capturedWindow(), target.window());
    }  // the target program ends
    ASSERT_TRUE(platform::activate(session.display(), other.window(), 5s).isOk());
    delivery.setOptions({true, true, true, 13});
    delivery.deliver("LOST-1");
    ASSERT_TRUE(delivery.waitIdle(20s));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no longer exists"), std::string::npos) << errors[0];
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(testing::readLines(folder + "/other.txt").empty());
}

TEST(X11EnhancedDelivery, MoreDistinctCharactersThanSpareKeycodesArriveInOrder) {
    XSession session(false);
    ASSERT_TRUE(session.ok());
    const std::string folder = testing::tempFolder();
    Sink sink(session, folder + "/sink.txt", "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    const std::string keymapBefore = session.keymapSnapshot();
    std::string error;
    auto keyboard = X11Keyboard::open(session.name().c_str(), &error);
    ASSERT_TRUE(keyboard) << error;
    X11Clipboard* noClipboard = nullptr;
    input::KeystrokeDelivery delivery(*keyboard, noClipboard);
    std::vector<std::string> errors;
    delivery.onError([&](const std::string& e) { errors.push_back(e); });
    int x = 0, y = 0;
    testing::centreOf(session.display(), sink.window(), x, y);
    XWarpPointer(session.display(), None, DefaultRootWindow(session.display()), 0, 0, 0, 0, x, y);
    XSync(session.display(), False);
    delivery.captureTarget();
    delivery.setOptions({true, true, true, 13});
    // 40 different characters the layout lacks, more than the server's spare keycodes.
    const std::string text =
        "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜";
    delivery.deliver(text::utf8ToGbk(text));
    ASSERT_TRUE(delivery.waitIdle(60s));
    EXPECT_EQ(sink.waitLines(1, 20), std::vector<std::string>{"增强输入开启成功" + text});
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(session.waitKeymap(keymapBefore, 5), keymapBefore);
}

TEST(X11HomeHotKey, HomeHeldByAnotherProgramIsRefusedNotFatal) {
    XSession session(false);
    ASSERT_TRUE(session.ok());
    input::Outcome first, second, third;
    auto holder = X11HotKey::grab(
        session.name().c_str(), [] {}, &first);
    ASSERT_TRUE(holder) << first.message;

    std::atomic<int> presses{0};
    auto refused = X11HotKey::grab(
        session.name().c_str(), [&] { ++presses; }, &second);
    EXPECT_FALSE(refused);
    EXPECT_EQ(second.status, input::Outcome::Code::Failed);
    EXPECT_NE(second.message.find("held by another program"), std::string::npos) << second.message;

    holder.reset();  // released at the end: Home can be taken again
    auto taken = X11HotKey::grab(
        session.name().c_str(), [&] { ++presses; }, &third);
    ASSERT_TRUE(taken) << third.message;
    // A press with NumLock on still counts.
    ASSERT_EQ(session.run("xdotool key Num_Lock key Home key Num_Lock"), 0);
    for (int i = 0; i < 300 && presses == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(presses.load(), 1);
}

// Asks for the CLIPBOARD in `target` as another program would; nullopt when refused.
std::optional<std::string> fetch(Display* display, const char* target) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display, "KORVEL_TEST_PASTE", False);
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False),
                      XInternAtom(display, target, False), property, window, CurrentTime);
    XFlush(display);
    std::optional<std::string> result;
    XEvent event;
    for (int i = 0; i < 500; ++i) {
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            if (event.xselection.property != None) {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(display, window, property, 0, 4096, True, AnyPropertyType, &type,
                                   &format, &items, &after, &data);
                if (format == 8) {
                    result = std::string(reinterpret_cast<char*>(data), items);
                } else if (format == 32) {
                    std::string names;
                    for (unsigned long k = 0; k < items; ++k) {
                        char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[k]);
                        names += std::string(name ? name : "?") + " ";
                        if (name) XFree(name);
                    }
                    result = names;
                }
                if (data) XFree(data);
            }
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    XDestroyWindow(display, window);
    return result;
}

TEST(X11ClipboardOwner, ServesTheBarcodeInEveryTextFormAndCountsPastes) {
    XSession session(false);
    ASSERT_TRUE(session.ok());
    std::string error;
    auto clipboard = X11Clipboard::open(session.name().c_str(), &error);
    ASSERT_TRUE(clipboard) << error;
    ASSERT_TRUE(clipboard->setText(text::utf8ToGbk("条码-1é")).isOk());

    struct Row {
        const char* target;
        std::optional<std::string> value;
        bool counts;
    };
    const Row rows[] = {
        {"TARGETS", "TARGETS TIMESTAMP UTF8_STRING text/plain;charset=utf-8 TEXT STRING ", false},
        {"UTF8_STRING", "条码-1é", true},
        {"text/plain;charset=utf-8", "条码-1é", true},
        {"STRING",
         "?"
         "?-1\xE9",
         true},
        {"image/png", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        const std::uint64_t before = clipboard->servedCount();
        EXPECT_EQ(fetch(session.display(), row.target), row.value);
        EXPECT_EQ(clipboard->servedCount(), before + (row.counts ? 1 : 0));
    }

    // A new text replaces the old one at once.
    ASSERT_TRUE(clipboard->setText("000123").isOk());
    EXPECT_EQ(fetch(session.display(), "UTF8_STRING"), std::optional<std::string>("000123"));

    // Once another program owns the clipboard nobody can fetch from us: no wait.
    const std::uint64_t served = clipboard->servedCount();
    const Window other = XCreateSimpleWindow(
        session.display(), DefaultRootWindow(session.display()), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(session.display(), XInternAtom(session.display(), "CLIPBOARD", False), other,
                       CurrentTime);
    XSync(session.display(), False);
    EXPECT_FALSE(clipboard->waitServed(served, 60s));
}

}  // namespace
}  // namespace korvel
