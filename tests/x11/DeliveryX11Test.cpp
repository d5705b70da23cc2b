// Delivery with the X11 backend into a real text field of another program.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, ...) come after gtest, whose names they would clash with.
#include <X11/XKBlib.h>

#include <mutex>
#include <thread>

#include "input/KeystrokeDelivery.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Windows.h"
#include "text/Gbk.h"
#include "x11/X11TestSupport.h"
#include "x11/XSession.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using input::DeliveryOptions;
using input::KeystrokeDelivery;
using platform::X11Clipboard;
using platform::X11Keyboard;
using testing::Sink;
using testing::XSession;

const std::vector<std::string> kCodes = {"ABC-123", "条码试验", "000123"};
constexpr int kRepeats = 10;

struct Layout {
    const char* name;
    bool russianGroup;
    friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

class X11Delivery : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok()) << "Xvfb or openbox did not start";
        if (GetParam().russianGroup) {
            ASSERT_TRUE(testing::useRussianGroup(session.display(), session.name()));
        }
        std::string error;
        keyboard = X11Keyboard::open(session.name().c_str(), &error);
        ASSERT_TRUE(keyboard) << error;
        clipboard = X11Clipboard::open(session.name().c_str(), &error);
        ASSERT_TRUE(clipboard) << error;
        delivery = std::make_unique<KeystrokeDelivery>(*keyboard, clipboard.get());
        delivery->onError([this](const std::string& e) {
            std::lock_guard lock(mutex);
            errors.push_back(e);
        });
    }

    void TearDown() override {
        delivery.reset();
        clipboard.reset();
        keyboard.reset();
    }

    // Every code handed over back to back, as fast scans arrive.
    void sendAll() {
        for (int r = 0; r < kRepeats; ++r)
            for (const auto& code : kCodes) {
                const std::string gbk = text::utf8ToGbk(code);
                delivery->setClipboard(gbk);
                delivery->deliver(gbk);
            }
        ASSERT_TRUE(delivery->waitIdle(120s));
    }

    static std::vector<std::string> expectedLines() {
        std::vector<std::string> lines;
        for (int r = 0; r < kRepeats; ++r) lines.insert(lines.end(), kCodes.begin(), kCodes.end());
        return lines;
    }

    XSession session;
    std::string folder = testing::tempFolder();
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<X11Clipboard> clipboard;
    std::unique_ptr<KeystrokeDelivery> delivery;
    std::mutex mutex;
    std::vector<std::string> errors;
};

TEST_P(X11Delivery, NormalDeliveryPastesEachBarcodeIntoTheFocusedField) {
    Sink sink(session, folder + "/normal.txt", "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    ASSERT_TRUE(platform::activate(session.display(), sink.window(), 5s).isOk());
    const std::string keymapBefore = session.keymapSnapshot();

    delivery->setOptions(DeliveryOptions{true, false, true, 13});
    sendAll();

    EXPECT_EQ(sink.waitLines(kCodes.size() * kRepeats, 30), expectedLines());
    EXPECT_EQ(session.waitKeymap(keymapBefore, 5), keymapBefore);
    EXPECT_GE(clipboard->servedCount(), kCodes.size() * kRepeats);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(X11Delivery, NormalDeliveryPastesWithCapsLockOn) {
    // Caps Lock must not make the paste Ctrl+Shift+V, which fields do not take as a paste.
    Sink sink(session, folder + "/caps.txt", "sink");
    ASSERT_NE(sink.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), sink.window()));
    ASSERT_TRUE(platform::activate(session.display(), sink.window(), 5s).isOk());
    Display* d = session.display();
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask, LockMask);
    XSync(d, False);

    delivery->setOptions(DeliveryOptions{true, false, true, 13});
    delivery->setClipboard("Ab-1");
    delivery->deliver("Ab-1");
    ASSERT_TRUE(delivery->waitIdle(20s));
    EXPECT_EQ(sink.waitLines(1, 10), std::vector<std::string>{"Ab-1"});
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask, 0);
    XSync(d, False);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_P(X11Delivery, EnhancedDeliveryTypesIntoTheFieldPickedWithHome) {
    Sink holder(session, folder + "/holder.txt", "focus holder");
    Sink target(session, folder + "/target.txt", "target");
    ASSERT_NE(holder.window(), 0u);
    ASSERT_NE(target.window(), 0u);
    ASSERT_TRUE(testing::waitViewable(session.display(), holder.window()));
    ASSERT_TRUE(testing::waitViewable(session.display(), target.window()));
    ASSERT_TRUE(testing::moveWindow(session.display(), holder.window(), 40, 40));
    ASSERT_TRUE(testing::moveWindow(session.display(), target.window(), 40, 400));
    ASSERT_TRUE(platform::activate(session.display(), holder.window(), 5s).isOk());
    const std::string keymapBefore = session.keymapSnapshot();

    ASSERT_TRUE(delivery->installHotKey().isOk());
    int x = 0, y = 0;
    testing::centreOf(session.display(), target.window(), x, y);
    ASSERT_EQ(session.run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)), 0);
    ASSERT_EQ(session.run("xdotool key Home"), 0);
    for (int i = 0; i < 500 && delivery->capturedWindow() != target.window(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(delivery->capturedWindow(), target.window());
    ASSERT_TRUE(delivery->waitIdle(10s));
    EXPECT_TRUE(delivery->options().enhanced);
    EXPECT_TRUE(delivery->options().enabled);

    // The other window has the focus again; enhanced delivery must bring the picked one back.
    ASSERT_TRUE(platform::activate(session.display(), holder.window(), 5s).isOk());
    delivery->setTrailingKeyOn(true);
    delivery->setTrailingKey(13);
    sendAll();

    std::vector<std::string> expected = expectedLines();
    expected[0] =
        "增强输入开启成功" + expected[0];  // the confirmation was typed into the field first
    EXPECT_EQ(target.waitLines(expected.size(), 30), expected);
    EXPECT_TRUE(testing::readLines(folder + "/holder.txt").empty());
    EXPECT_EQ(session.waitKeymap(keymapBefore, 5), keymapBefore);
    EXPECT_TRUE(errors.empty()) << errors.front();

    if (const char* shot = std::getenv("KORVEL_X11_SCREENSHOT")) {
        // Leave one barcode in the field, without Return, for a picture.
        delivery->setTrailingKeyOn(false);
        delivery->deliver(text::utf8ToGbk("条码试验-ABC-123"));
        ASSERT_TRUE(delivery->waitIdle(10s));
        std::this_thread::sleep_for(300ms);
        session.run(std::string("import -window root ") + shot);
    }
    delivery->removeHotKey();
}

// Eight scans in 0.2 s, as a fast user makes them. With no window focused
// nobody pastes: the queue must not wait for pastes, and typing ends within
// about a second of the last scan, before anything that takes the focus
// later gets keystrokes. A focused field still gets every barcode, whole.
TEST(X11DeliveryBurst, TypingEndsSoonAfterTheScansAndAFocusedFieldGetsThemAll) {
    struct Case {
        const char* name;
        bool focusedField;
    };
    const std::vector<std::string> codes = {"A-1", "B-22", "条码3", "D-4444",
                                            "E-5", "F-66", "条码7", "H-8888"};
    XSession session;
    ASSERT_TRUE(session.ok()) << "Xvfb or openbox did not start";
    const std::string folder = testing::tempFolder();
    for (const Case c : {Case{"no window has the focus", false}, Case{"a focused field", true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Sink> sink;
        if (c.focusedField) {
            sink = std::make_unique<Sink>(session, folder + "/burst.txt", "burst");
            ASSERT_NE(sink->window(), 0u);
            ASSERT_TRUE(testing::waitViewable(session.display(), sink->window()));
            ASSERT_TRUE(platform::activate(session.display(), sink->window(), 5s).isOk());
        }
        std::string error;
        auto keyboard = X11Keyboard::open(session.name().c_str(), &error);
        ASSERT_TRUE(keyboard) << error;
        auto clipboard = X11Clipboard::open(session.name().c_str(), &error);
        ASSERT_TRUE(clipboard) << error;
        KeystrokeDelivery delivery(*keyboard, clipboard.get());
        std::mutex mutex;
        std::vector<std::string> errors;
        delivery.onError([&](const std::string& e) {
            std::lock_guard lock(mutex);
            errors.push_back(e);
        });
        delivery.setOptions(DeliveryOptions{true, false, true, 13});

        std::chrono::steady_clock::time_point lastScan;
        for (const auto& code : codes) {
            const std::string gbk = text::utf8ToGbk(code);
            lastScan = std::chrono::steady_clock::now();
            delivery.setClipboard(gbk);
            delivery.deliver(gbk);
            std::this_thread::sleep_for(25ms);
        }
        // A little room over the second for the last keys to reach the server.
        const auto typingEnds = lastScan + 1s + 300ms;
        EXPECT_TRUE(delivery.waitIdle(std::chrono::duration_cast<std::chrono::milliseconds>(
            typingEnds - std::chrono::steady_clock::now())))
            << "still typing more than a second after the last scan";
        ASSERT_TRUE(delivery.waitIdle(30s));
        if (c.focusedField) {
            EXPECT_EQ(sink->waitLines(codes.size(), 30), codes);
            std::lock_guard lock(mutex);
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11Delivery,
                         ::testing::Values(Layout{"us", false}, Layout{"us_ru_group2", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel
