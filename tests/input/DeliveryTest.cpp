#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "input/GbkText.h"
#include "input/KeystrokeDelivery.h"
#include "input/RecordingClipboard.h"
#include "input/RecordingKeyboard.h"
#include "text/Gbk.h"

namespace korvel::input {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const Lines kCtrlV = {"keybd_event 17 down", "keybd_event 86 down", "keybd_event 17 up",
                      "keybd_event 86 up"};

Lines concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Lines keyPress(int vk) {
    return {"keybd_event " + std::to_string(vk) + " down",
            "keybd_event " + std::to_string(vk) + " up"};
}

std::string post(const char* kind, std::uint32_t wParam, std::uint32_t lParam, WindowId w = 0x2A) {
    const std::uint32_t msg = std::string(kind) == "WM_CHAR"      ? kWmChar
                              : std::string(kind) == "WM_KEYDOWN" ? kWmKeyDown
                                                                  : kWmKeyUp;
    char line[128];
    std::snprintf(line, sizeof line, "PostMessageW 0x%llX %s 0x%04X wParam=0x%X lParam=0x%08X",
                  static_cast<unsigned long long>(w), kind, msg, wParam, lParam);
    return line;
}

class RecordedDelivery : public ::testing::Test {
protected:
    explicit RecordedDelivery(std::chrono::milliseconds pasteWait = 20ms)
        : delivery(keyboard, &clipboard, {pasteWait}) {}

    Lines run() {
        EXPECT_TRUE(delivery.waitIdle(5s));
        return log.lines();
    }

    EventLog log;
    RecordingKeyboard keyboard{log};
    RecordingClipboard clipboard{log};
    KeystrokeDelivery delivery;
};

struct Case {
    const char* name;
    DeliveryOptions options;
    const char* barcodeUtf8;
    Lines expected;
};

TEST_F(RecordedDelivery, EachModeTypesExactlyItsEvents) {
    const int vkA = 65;
    const Case cases[] = {
        {"off", {false, false, true, 9}, "ABC", {}},
        {"off even when enhanced", {false, true, true, 13}, "ABC", {}},
        {"normal, no trailing key", {true, false, false, 13}, "ABC", kCtrlV},
        {"normal, trailing Tab", {true, false, true, 9}, "ABC", concat({kCtrlV, keyPress(9)})},
        {"normal, trailing Enter", {true, false, true, 13}, "ABC", concat({kCtrlV, keyPress(13)})},
        {"normal, empty barcode still pastes", {true, false, false, 13}, "", kCtrlV},
        {"enhanced",
         {true, true, false, 13},
         "试a5",
         {post("WM_CHAR", 0x8BD5, 0x00000001),
          post("WM_CHAR", 0x61, 0x00000001u | (static_cast<std::uint32_t>(usScanCode(vkA)) << 16)),
          post("WM_CHAR", 0x35, 0x00000001)}},
        {"enhanced, trailing Up",
         {true, true, true, 38},
         "试a5",
         {post("WM_CHAR", 0x8BD5, 0x00000001), post("WM_CHAR", 0x61, 0x001E0001),
          post("WM_CHAR", 0x35, 0x00000001), post("WM_KEYDOWN", 38, 0x00000001),
          post("WM_KEYUP", 38, 0xC0000001)}},
        {"enhanced punctuation carries scan codes",
         {true, true, false, 13},
         ";~",
         {post("WM_CHAR", ';', 0x00270001), post("WM_CHAR", '~', 0x00290001)}},
        {"enhanced, empty barcode, trailing Right",
         {true, true, true, 39},
         "",
         {post("WM_KEYDOWN", 39, 0x00000001), post("WM_KEYUP", 39, 0xC0000001)}},
        {"enhanced, empty barcode, no trailing key", {true, true, false, 39}, "", {}},
    };
    keyboard.setWindowUnderPointer(0x2A);
    delivery.captureTarget();
    ASSERT_TRUE(delivery.waitIdle(5s));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        delivery.setOptions(c.options);
        delivery.deliver(text::utf8ToGbk(c.barcodeUtf8));
        EXPECT_EQ(run(), c.expected);
    }
}

TEST_F(RecordedDelivery, ClipboardIsSetEvenWhenDeliveryIsOff) {
    delivery.setOptions({false, false, true, 13});
    delivery.setClipboard(text::utf8ToGbk("条码1"));
    delivery.deliver(text::utf8ToGbk("条码1"));
    EXPECT_EQ(run(), Lines{"clipboard 条码1"});
}

TEST_F(RecordedDelivery, HomePicksTheWindowUnderThePointerAndConfirms) {
    std::vector<DeliveryOptions> seen;
    delivery.onOptionsChanged([&](const DeliveryOptions& o) { seen.push_back(o); });
    ASSERT_TRUE(delivery.installHotKey().isOk());
    keyboard.setWindowUnderPointer(0x77);
    ASSERT_TRUE(keyboard.pressHome());
    Lines expected{"RegisterHotKey 1 Home"};
    for (char16_t unit : u"增强输入开启成功") {
        if (unit != 0) expected.push_back(post("WM_CHAR", unit, 0x00000001, 0x77));
    }
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(delivery.capturedWindow(), 0x77u);
    EXPECT_TRUE(delivery.options().enhanced);
    EXPECT_TRUE(delivery.options().enabled);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].enabled && seen[0].enhanced);

    // The next barcode goes to the picked window, not through the clipboard.
    log.clear();
    keyboard.setWindowUnderPointer(0x99);
    delivery.deliver("7");
    EXPECT_EQ(run(), Lines{post("WM_CHAR", '7', 0x00000001, 0x77)});

    log.clear();
    delivery.removeHotKey();
    EXPECT_EQ(log.lines(), Lines{"UnregisterHotKey 1"});
    EXPECT_FALSE(keyboard.pressHome());
}

TEST_F(RecordedDelivery, HomeHeldByAnotherProgramIsAReportedValueNotACrash) {
    keyboard.refuseHotKey(true);
    const Outcome outcome = delivery.installHotKey();
    EXPECT_EQ(outcome.status, Outcome::Code::Failed);
    EXPECT_FALSE(outcome.message.empty());
    EXPECT_FALSE(keyboard.pressHome());
    delivery.removeHotKey();  // nothing to release
    EXPECT_EQ(run(), Lines{});
}

TEST_F(RecordedDelivery, TrailingKeyWaitsUntilThePasteWasServed) {
    keyboard.onPaste([&] { clipboard.serve(); });
    delivery.setOptions({true, false, true, 13});
    delivery.setClipboard("A1");
    delivery.deliver("A1");
    delivery.setClipboard("B2");
    delivery.deliver("B2");
    const Lines expected = concat({{"clipboard A1", "keybd_event 17 down", "keybd_event 86 down",
                                    "paste served A1", "keybd_event 17 up", "keybd_event 86 up"},
                                   keyPress(13),
                                   {"clipboard B2", "keybd_event 17 down", "keybd_event 86 down",
                                    "paste served B2", "keybd_event 17 up", "keybd_event 86 up"},
                                   keyPress(13)});
    EXPECT_EQ(run(), expected);
}

class SlowTarget : public RecordedDelivery {
protected:
    SlowTarget() : RecordedDelivery(10s) {}
};

TEST_F(SlowTarget, NextBarcodeReachesTheClipboardOnlyAfterThePasteWasServed) {
    delivery.setOptions({true, false, false, 13});
    delivery.setClipboard("A1");
    delivery.deliver("A1");
    delivery.setClipboard("B2");
    delivery.deliver("B2");
    // All four hand-offs returned at once; the target has not fetched yet.
    ASSERT_TRUE(log.waitFor("keybd_event 86 up", 5s));
    std::this_thread::sleep_for(50ms);
    const Lines before = log.lines();
    EXPECT_EQ(std::count(before.begin(), before.end(), "clipboard B2"), 0);
    EXPECT_EQ(clipboard.text(), "A1");

    clipboard.serve();
    EXPECT_EQ(run(),
              concat({{"clipboard A1"}, kCtrlV, {"paste served A1", "clipboard B2"}, kCtrlV}));
}

TEST_F(RecordedDelivery, ATargetThatNeverPastesHoldsTheQueueOnlyForTheTimeLimit) {
    delivery.setOptions({true, false, true, 9});
    for (const char* code : {"A1", "B2", "C3"}) {
        delivery.setClipboard(code);
        delivery.deliver(code);
    }
    const Lines one = concat({kCtrlV, keyPress(9)});
    EXPECT_EQ(run(), concat({{"clipboard A1"}, one, {"clipboard B2"}, one, {"clipboard C3"}, one}));
}

TEST_F(RecordedDelivery, EnhancedDeliveryDoesNotHoldTheClipboard) {
    keyboard.setWindowUnderPointer(0x2A);
    delivery.captureTarget();
    ASSERT_TRUE(delivery.waitIdle(5s));
    log.clear();
    delivery.setOptions({true, true, false, 13});
    delivery.setClipboard("1");
    delivery.deliver("1");
    delivery.setClipboard("2");
    delivery.deliver("2");
    EXPECT_EQ(run(), (Lines{"clipboard 1", post("WM_CHAR", '1', 1), "clipboard 2",
                            post("WM_CHAR", '2', 1)}));
}

class FailingKeyboard : public RecordingKeyboard {
public:
    using RecordingKeyboard::RecordingKeyboard;
    Outcome postMessages(WindowId, std::span<const PostedMessage>) override {
        return Outcome::retry("window did not take the focus");
    }
};

TEST(RecordedDeliveryErrors, SeamFailuresReachTheErrorSink) {
    EventLog log;
    FailingKeyboard keyboard(log);
    KeystrokeDelivery delivery(keyboard, nullptr);
    std::vector<std::string> errors;
    delivery.onError([&](const std::string& e) { errors.push_back(e); });
    delivery.setOptions({true, true, false, 13});
    delivery.setClipboard("x");  // no clipboard: nothing happens, nothing fails
    delivery.deliver("x");
    ASSERT_TRUE(delivery.waitIdle(5s));
    EXPECT_EQ(errors, std::vector<std::string>{"window did not take the focus"});
}

}  // namespace
}  // namespace korvel::input
