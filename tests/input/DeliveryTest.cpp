#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "input/GbkText.h"
#include "input/KeystrokeDelivery.h"
#include "support/input/RecordingClipboard.h"
#include "support/input/RecordingKeyboard.h"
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

// A chooser standing in for the output rules: "R..." barcodes get `sequence`.
OutputChooser choose(OutputSequence sequence, std::vector<std::string>* seen = nullptr,
                     std::optional<int> paceMs = std::nullopt) {
    return [sequence, seen, paceMs](const ScanInput& scan) -> std::optional<ChosenOutput> {
        if (seen)
            seen->push_back(std::string(scan.barcode) + "|" + std::string(scan.deviceId) + "|" +
                            std::string(scan.deviceLabel) + "|" + std::string(scan.date) + "|" +
                            std::string(scan.time));
        if (scan.barcode.substr(0, 1) != "R") return std::nullopt;
        return ChosenOutput{sequence, paceMs};
    };
}

TEST_F(RecordedDelivery, ASequencePastesPieceByPieceAndGivesTheClipboardBackToTheBarcode) {
    keyboard.onPaste([&] { clipboard.serve(); });
    std::vector<std::string> seen;
    delivery.setOutputChooser(choose({OutputStep::textStep("R1条"), OutputStep::keyStep(9),
                                      OutputStep::textStep("1"), OutputStep::keyStep(13)},
                                     &seen));
    delivery.setOptions({true, false, true, 39});
    delivery.setClipboard(text::utf8ToGbk("R1条"));
    delivery.deliver(text::utf8ToGbk("R1条"), {"866a", "仓库", "2026-03-01", "08:00:01"});
    delivery.setClipboard("N2");  // no rule: as before, with the trailing key
    delivery.deliver("N2", {"866b", "", "2026-03-01", "08:00:02"});
    auto paste = [](const char* text) {
        return Lines{"keybd_event 17 down", "keybd_event 86 down",
                     std::string("paste served ") + text, "keybd_event 17 up", "keybd_event 86 up"};
    };
    const Lines expected = concat({{"clipboard R1条", "clipboard R1条"},
                                   paste("R1条"),
                                   keyPress(9),
                                   {"clipboard 1"},
                                   paste("1"),
                                   keyPress(13),
                                   {"clipboard R1条", "clipboard N2"},
                                   paste("N2"),
                                   keyPress(39)});
    EXPECT_EQ(run(), expected);
    EXPECT_EQ(clipboard.text(), "N2");
    // The chooser hears the barcode as UTF-8 with who scanned it and when; a
    // phone without a nickname is named by its id.
    EXPECT_EQ(seen, (std::vector<std::string>{"R1条|866a|仓库|2026-03-01|08:00:01",
                                              "N2|866b|866b|2026-03-01|08:00:02"}));
}

TEST_F(RecordedDelivery, AnEmptySequenceTypesNothingAndOffTypesNothingEither) {
    delivery.setOutputChooser(choose({}));
    delivery.setOptions({true, false, true, 13});
    delivery.setClipboard("R1");
    delivery.deliver("R1");
    delivery.setOptions({false, false, true, 13});
    delivery.setOutputChooser(choose({OutputStep::textStep("x")}));
    delivery.deliver("R2");
    EXPECT_EQ(run(), Lines{"clipboard R1"});
}

TEST_F(RecordedDelivery, ATypedHomeReachesTheTargetNotOurHotKey) {
    ASSERT_TRUE(delivery.installHotKey().isOk());
    delivery.setOutputChooser(
        choose({OutputStep::keyStep(36), OutputStep::textStep("R"), OutputStep::keyStep(35)}));
    delivery.setOptions({true, false, false, 13});
    delivery.deliver("R");
    EXPECT_EQ(run(), concat({{"RegisterHotKey 1 Home", "UnregisterHotKey 1"},
                             keyPress(36),
                             {"RegisterHotKey 1 Home", "clipboard R"},
                             kCtrlV,
                             keyPress(35),
                             {"clipboard R"}}));
    // The hot key is ours again: Home picks a window.
    keyboard.setWindowUnderPointer(0x55);
    EXPECT_TRUE(keyboard.pressHome());
    ASSERT_TRUE(delivery.waitIdle(5s));
    EXPECT_EQ(delivery.capturedWindow(), 0x55u);
}

TEST_F(RecordedDelivery, AnEnhancedSequencePostsTextAndKeysInOrderToThePickedWindow) {
    ASSERT_TRUE(delivery.installHotKey().isOk());
    keyboard.setWindowUnderPointer(0x2A);
    ASSERT_TRUE(keyboard.pressHome());
    ASSERT_TRUE(delivery.waitIdle(5s));
    log.clear();
    delivery.setOutputChooser(
        choose({OutputStep::textStep("Rb"), OutputStep::keyStep(9), OutputStep::waitStep(5),
                OutputStep::textStep("c"), OutputStep::keyStep(36)}));
    delivery.setOptions({true, true, true, 13});
    delivery.setClipboard("Rb");
    delivery.deliver("Rb");
    // The messages as the plain delivery would post them for each piece.
    auto posted = [&](const std::vector<PostedMessage>& messages) {
        Lines out;
        for (const PostedMessage& m : messages)
            out.push_back(post(m.message == kWmChar      ? "WM_CHAR"
                               : m.message == kWmKeyDown ? "WM_KEYDOWN"
                                                         : "WM_KEYUP",
                               m.wParam, m.lParam));
        return out;
    };
    EXPECT_EQ(run(), concat({{"clipboard Rb"},
                             posted(delivery.textMessages("Rb")),
                             posted(delivery.keyMessages(9, PostKind::Press)),
                             {"UnregisterHotKey 1"},
                             posted(delivery.textMessages("c")),
                             posted(delivery.keyMessages(36, PostKind::Press)),
                             {"RegisterHotKey 1 Home"}}));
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

// ---- the time each barcode has -------------------------------------------------

// Delivery's clock here: it moves only when the test or the target moves it,
// so every deadline is met or missed exactly and nothing sleeps.
class FakeClock {
public:
    KeystrokeDelivery::TimePoint now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void advance(std::chrono::milliseconds span) {
        std::lock_guard lock(mutex_);
        now_ += span;
    }

private:
    mutable std::mutex mutex_;
    KeystrokeDelivery::TimePoint now_{};
};

// A wait for a paste passes on the fake clock: one not served yet takes the
// whole limit at once, logged as "wait N ms".
class ClockedClipboard : public RecordingClipboard {
public:
    ClockedClipboard(EventLog& log, FakeClock& clock)
        : RecordingClipboard(log), log_(log), clock_(clock) {}
    bool waitServed(std::uint64_t after, std::chrono::milliseconds limit) override {
        if (servedCount() > after) return true;
        log_.add("wait " + std::to_string(limit.count()) + " ms");
        clock_.advance(limit);
        return false;
    }

private:
    EventLog& log_;
    FakeClock& clock_;
};

class PostingKeyboard : public RecordingKeyboard {
public:
    using RecordingKeyboard::RecordingKeyboard;
    std::function<void()> beforePost;
    Outcome postMessages(WindowId window, std::span<const PostedMessage> messages) override {
        if (beforePost) beforePost();
        return RecordingKeyboard::postMessages(window, messages);
    }
};

// The application that receives the keys, on the fake clock.
struct Target {
    bool focused = true;
    std::optional<std::chrono::milliseconds> pasteTakes;  // none: nobody ever pastes
    std::chrono::milliseconds postTakes{0};               // a batch of posted messages
};

constexpr auto kScanApart = 25ms;  // eight scans in 0.2 s

// Delivery with 400 ms paste waits and 1 s per barcode on a fake clock; a
// pause passes on it at once, logged as "pause N ms".
class TimedRig {
public:
    explicit TimedRig(Target target)
        : target_(target),
          delivery(keyboard, &clipboard,
                   {400ms, 1000ms, [this] { return clock.now(); },
                    [this](std::chrono::milliseconds span) {
                        log.add("pause " + std::to_string(span.count()) + " ms");
                        clock.advance(span);
                    }}) {
        keyboard.setFocusedWindow(target.focused ? RecordingKeyboard::kRecordedField : kNoWindow);
        keyboard.onPaste([this] {
            holdAtKeystroke();
            if (!target_.pasteTakes) return;
            clock.advance(*target_.pasteTakes);
            clipboard.serve();
        });
        keyboard.beforePost = [this] {
            holdAtKeystroke();
            clock.advance(target_.postTakes);
        };
        delivery.onError([this](const std::string& e) {
            std::lock_guard lock(mutex_);
            errors_.push_back(e);
        });
    }

    // Scans arriving kScanApart from each other, the first now. Delivery is held at
    // the first keystroke until all are handed in, so each arrives at its given time.
    void scan(const std::vector<std::string>& codes) {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
            released_ = false;
        }
        bool reached = true;
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i > 0) clock.advance(kScanApart);
            delivery.setClipboard(codes[i]);
            delivery.deliver(codes[i]);
            if (i == 0) {
                std::unique_lock lock(mutex_);
                reached = changed_.wait_for(lock, 5s, [this] { return held_; });
            }
        }
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        EXPECT_TRUE(reached) << "the first scan was never typed";
    }

    Lines run() {
        EXPECT_TRUE(delivery.waitIdle(5s));
        return log.lines();
    }
    std::vector<std::string> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }

    EventLog log;
    FakeClock clock;
    PostingKeyboard keyboard{log};
    ClockedClipboard clipboard{log, clock};

private:
    void holdAtKeystroke() {
        std::unique_lock lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }

    Target target_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = true;
    std::vector<std::string> errors_;

public:
    KeystrokeDelivery delivery;  // last: its thread stops before the rest goes
};

const std::vector<std::string> kBurst = {"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"};
const std::string kLate = "条码到达后1秒内未能输入，已跳过（记录已保存）";

Lines clip(const std::string& code) { return {"clipboard " + code}; }
Lines servedPaste(const std::string& code) {
    return {"keybd_event 17 down", "keybd_event 86 down", "paste served " + code,
            "keybd_event 17 up", "keybd_event 86 up"};
}
Lines waited(int ms) { return {"wait " + std::to_string(ms) + " ms"}; }
// What each barcode of `codes` adds to the log, one after the other.
Lines each(std::initializer_list<const char*> codes, const std::function<Lines(std::string)>& one) {
    Lines out;
    for (const char* c : codes) {
        const Lines part = one(c);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}
Lines postedWithEnter(const std::string& code) {
    Lines out;
    for (char ch : code) out.push_back(post("WM_CHAR", static_cast<unsigned char>(ch), 0x00000001));
    out.push_back(post("WM_KEYDOWN", 13, 0x00000001));
    out.push_back(post("WM_KEYUP", 13, 0xC0000001));
    return out;
}

struct TimedCase {
    const char* name;
    Target target;
    DeliveryOptions options;
    Lines expected;
    std::vector<std::string> errors;
};

// Scans arrive at 0, 25, ... 175 ms; a barcode's keys may go out until 1 s after it arrived.
TEST(TimedDelivery, NoKeystrokeGoesOutLaterThanASecondAfterItsScan) {
    const Lines enter = keyPress(13);
    const TimedCase cases[] = {
        // Pastes end at 175 + 450 = 625 ms and 1075 ms: B2 is late for its Enter
        // (1025), C3 and D4 for all of their keys. E5 (due by 1100) is pasted at
        // 1075 and late for its Enter too; the rest are skipped. One run, said once.
        {"a slow target: the backlog is skipped, still put on the clipboard",
         {true, 450ms, 0ms},
         {true, false, true, 13},
         concat({clip("A1"), servedPaste("A1"), enter, clip("B2"), servedPaste("B2"), clip("C3"),
                 clip("D4"), clip("E5"), servedPaste("E5"), each({"F6", "G7", "H8"}, clip)}),
         {kLate}},
        // Waits of 400 ms until they would end after the barcode's second:
        // then they end with it (975 + 75 = 1050 for C3, 25 ms more for each next).
        {"a focused field that never pastes: each wait ends with its barcode's time",
         {true, std::nullopt, 0ms},
         {true, false, true, 13},
         concat({clip("A1"), kCtrlV, waited(400), enter, clip("B2"), kCtrlV, waited(400), enter,
                 clip("C3"), kCtrlV, waited(75), enter,
                 each({"D4", "E5", "F6", "G7", "H8"},
                      [&](std::string c) {
                          return concat({clip(c), kCtrlV, waited(25), enter});
                      })}),
         {}},
        // The next text waits for the paste (a keystroke-free wait); D4's turn then
        // comes at 1375 ms, after its time.
        {"a focused field that never pastes, no trailing key: the clipboard still waits",
         {true, std::nullopt, 0ms},
         {true, false, false, 13},
         concat({clip("A1"), kCtrlV, waited(400), clip("B2"), kCtrlV, waited(400), clip("C3"),
                 kCtrlV, waited(400), each({"D4", "E5", "F6", "G7", "H8"}, clip)}),
         {kLate}},
        {"no window has the focus: nothing waits for a paste",
         {false, std::nullopt, 0ms},
         {true, false, true, 13},
         each({"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"},
              [&](std::string c) {
                  return concat({clip(c), kCtrlV, enter});
              }),
         {}},
        {"no window has the focus, no trailing key",
         {false, std::nullopt, 0ms},
         {true, false, false, 13},
         each({"A1", "B2", "C3", "D4", "E5", "F6", "G7", "H8"},
              [&](std::string c) {
                  return concat({clip(c), kCtrlV});
              }),
         {}},
        // The same times; E5 goes out whole at 1075 ms, which ends the run of
        // skips, so the one starting at F6 is said again.
        {"enhanced delivery into a slow window",
         {true, std::nullopt, 450ms},
         {true, true, true, 13},
         concat({clip("A1"), postedWithEnter("A1"), clip("B2"), postedWithEnter("B2"), clip("C3"),
                 clip("D4"), clip("E5"), postedWithEnter("E5"), each({"F6", "G7", "H8"}, clip)}),
         {kLate, kLate}},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimedRig rig(c.target);
        if (c.options.enhanced) {
            rig.keyboard.setWindowUnderPointer(0x2A);
            rig.delivery.captureTarget();
            ASSERT_TRUE(rig.delivery.waitIdle(5s));
            rig.log.clear();
        }
        rig.delivery.setOptions(c.options);
        rig.scan(kBurst);
        EXPECT_EQ(rig.run(), c.expected);
        EXPECT_EQ(rig.errors(), c.errors);
    }
}

TEST(TimedDelivery, EachRunOfSkippedBarcodesIsSaidOnce) {
    TimedRig rig({true, 450ms, 0ms});
    rig.delivery.setOptions({true, false, true, 13});
    rig.scan(kBurst);
    rig.run();
    ASSERT_EQ(rig.errors(), std::vector<std::string>{kLate});

    // One scan that is typed in time ends the run, quietly.
    rig.log.clear();
    rig.scan({"I9"});
    EXPECT_EQ(rig.run(), concat({clip("I9"), servedPaste("I9"), keyPress(13)}));
    EXPECT_EQ(rig.errors(), std::vector<std::string>{kLate});

    // The next backlog is a new run.
    rig.scan(kBurst);
    rig.run();
    EXPECT_EQ(rig.errors(), (std::vector<std::string>{kLate, kLate}));
}

const std::string kTooLong = "条码超过8192个字符，已跳过（记录已保存）";

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Output rules that match every barcode stand behind the chooser: what it is
// asked about is matched, and its Tab is what typing it looks like.
TEST_F(RecordedDelivery, ABarcodeOverTheLimitIsNeitherMatchedNorTypedCountingCharacters) {
    const std::string doubleByte = text::utf8ToGbk("条");
    const struct {
        const char* name;
        std::string gbk;
        bool typed;
    } rows[] = {
        {"8,192 characters", std::string(8192, '7'), true},
        {"8,193 characters", std::string(8193, '7'), false},
        {"8,191 and a double-byte one: 8,193 bytes", std::string(8191, '7') + doubleByte, true},
        {"8,192 double-byte characters", repeated(doubleByte, 8192), true},
        {"8,193 double-byte characters", repeated(doubleByte, 8193), false},
    };
    int matched = 0;
    std::vector<std::string> errors;
    delivery.onError([&](const std::string& e) { errors.push_back(e); });
    delivery.setOutputChooser([&](const ScanInput&) -> std::optional<ChosenOutput> {
        ++matched;
        return ChosenOutput{OutputSequence{OutputStep::keyStep(9)}};
    });
    delivery.setOptions({true, false, false, 13});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        errors.clear();
        matched = 0;
        delivery.deliver(row.gbk);
        EXPECT_EQ(run(), row.typed ? keyPress(9) : Lines{});
        EXPECT_EQ(matched, row.typed ? 1 : 0);
        EXPECT_EQ(errors, row.typed ? std::vector<std::string>{} : std::vector{kTooLong});
    }
}

TEST_F(RecordedDelivery, ARunOfBarcodesTooLongToTypeIsToldOnce) {
    std::vector<std::string> errors;
    delivery.onError([&](const std::string& e) { errors.push_back(e); });
    delivery.setOptions({true, false, true, 13});
    const std::string tooLong(8193, '7');
    delivery.setClipboard(tooLong);  // the caller still puts it there
    delivery.deliver(tooLong);
    delivery.deliver(tooLong);
    EXPECT_EQ(run(), Lines{"clipboard " + tooLong});
    EXPECT_EQ(errors, std::vector{kTooLong});

    // One that is typed ends the run: the next long one is news.
    log.clear();
    delivery.deliver("6901234567892");
    delivery.deliver(tooLong);
    EXPECT_EQ(run(), concat({kCtrlV, keyPress(13)}));
    EXPECT_EQ(errors, (std::vector{kTooLong, kTooLong}));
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

// A layout without the barcode's characters: Ctrl+V (which types the text
// where no clipboard can be set) fails, every other key works.
class PasteRefusingKeyboard : public RecordingKeyboard {
public:
    using RecordingKeyboard::RecordingKeyboard;
    Outcome sendKeys(std::span<const KeyEvent> events) override {
        for (const KeyEvent& e : events)
            if (e.virtualKey == 86) return Outcome::failed("no key gives the barcode");
        return RecordingKeyboard::sendKeys(events);
    }
};

TEST(RecordedDeliveryErrors, NothingFollowsABarcodeOrPieceThatDidNotGoOut) {
    const struct {
        const char* name;
        OutputSequence rule;  // empty: no rule, the plain barcode with a trailing Enter
        Lines expected;
    } cases[] = {
        {"plain barcode: no Enter on the field's old text", {}, {"clipboard R条码"}},
        {"rule: nothing after the failed piece, the clipboard given back",
         {OutputStep::keyStep(9), OutputStep::textStep("条"), OutputStep::keyStep(13),
          OutputStep::textStep("1")},
         concat({{"clipboard R条码"}, keyPress(9), {"clipboard 条", "clipboard R条码"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog log;
        PasteRefusingKeyboard keyboard(log);
        RecordingClipboard clipboard(log);
        KeystrokeDelivery delivery(keyboard, &clipboard, {20ms});
        std::vector<std::string> errors;
        delivery.onError([&](const std::string& e) { errors.push_back(e); });
        if (!c.rule.empty()) delivery.setOutputChooser(choose(c.rule));
        delivery.setOptions({true, false, true, 13});
        delivery.setClipboard(text::utf8ToGbk("R条码"));
        delivery.deliver(text::utf8ToGbk("R条码"));
        ASSERT_TRUE(delivery.waitIdle(5s));
        EXPECT_EQ(log.lines(), c.expected);
        EXPECT_EQ(errors, std::vector<std::string>{"no key gives the barcode"});
    }
}

// Types into the picked window only while `refusal` is empty.
class RefusingKeyboard : public RecordingKeyboard {
public:
    using RecordingKeyboard::RecordingKeyboard;
    Outcome postMessages(WindowId window, std::span<const PostedMessage> messages) override {
        {
            std::lock_guard lock(mutex);
            if (!refusal.empty()) return Outcome::failed(refusal);
        }
        return RecordingKeyboard::postMessages(window, messages);
    }
    std::mutex mutex;
    std::string refusal;
};

TEST(RecordedDeliveryErrors, APickedWindowThatCannotBeTypedIntoIsToldOnceUntilTypingWorksAgain) {
    const std::string inactive = "the picked window is not the active one";
    EventLog log;
    RefusingKeyboard keyboard(log);
    KeystrokeDelivery delivery(keyboard, nullptr);
    std::vector<std::string> errors;
    delivery.onError([&](const std::string& e) { errors.push_back(e); });
    delivery.setOptions({true, false, true, 13});
    keyboard.setWindowUnderPointer(0x2A);
    delivery.captureTarget();
    auto refuse = [&](const std::string& why) {
        ASSERT_TRUE(delivery.waitIdle(5s));
        std::lock_guard lock(keyboard.mutex);
        keyboard.refusal = why;
    };
    auto scan = [&](int barcodes) {
        for (int i = 0; i < barcodes; ++i) delivery.deliver("6901234567892");
        ASSERT_TRUE(delivery.waitIdle(5s));
    };
    const struct {
        const char* step;
        std::string refusal;
        int barcodes;
        bool pickAgain;
        std::vector<std::string> told;  // what the user hears in this step
    } steps[] = {
        {"another window became active", inactive, 3, false, {inactive}},
        {"the picked one is active again", "", 1, false, {}},
        {"another window became active again", inactive, 2, false, {inactive}},
        {"a new pick while it still is", inactive, 0, true, {inactive}},
        {"barcodes for that pick", inactive, 2, false, {}},
        {"another reason", "window is gone", 2, false, {"window is gone"}},
        {"the first reason again", inactive, 1, false, {inactive}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const std::size_t before = errors.size();
        refuse(step.refusal);
        if (step.pickAgain) delivery.captureTarget();
        scan(step.barcodes);
        EXPECT_EQ(
            std::vector<std::string>(errors.begin() + static_cast<long>(before), errors.end()),
            step.told);
    }
}

// ---- the pace ----------------------------------------------------------------

Lines paused(int ms) { return {"pause " + std::to_string(ms) + " ms"}; }

// The units typed one after the other with a pause of `ms` between each two.
Lines paced(int ms, const std::vector<Lines>& units) {
    Lines out;
    for (size_t i = 0; i < units.size(); ++i) {
        if (i > 0) out.push_back(paused(ms).front());
        out.insert(out.end(), units[i].begin(), units[i].end());
    }
    return out;
}

Lines postedLines(const std::vector<PostedMessage>& messages) {
    Lines out;
    for (const PostedMessage& m : messages)
        out.push_back(post(m.message == kWmChar      ? "WM_CHAR"
                           : m.message == kWmKeyDown ? "WM_KEYDOWN"
                                                     : "WM_KEYUP",
                           m.wParam, m.lParam));
    return out;
}

// Each character of `ascii` posted on its own, as the picked window gets them at a pace.
std::vector<Lines> postedCharacters(KeystrokeDelivery& delivery, const std::string& ascii) {
    std::vector<Lines> out;
    for (char c : ascii) out.push_back(postedLines(delivery.textMessages(std::string(1, c))));
    return out;
}

std::vector<Lines> plus(std::vector<Lines> units, const Lines& more) {
    units.push_back(more);
    return units;
}

struct PacedCase {
    const char* name;
    int globalPace;
    DeliveryOptions options;
    // A rule for barcodes starting with "R": its sequence and own pace.
    std::optional<OutputSequence> rule;
    std::optional<int> rulePace;
    std::string barcode;
    std::function<Lines(KeystrokeDelivery&)> expected;
};

TEST(PacedDelivery, WaitsBetweenCharactersKeysAndAfterAPaste) {
    const OutputSequence tabbed = {OutputStep::textStep("R1"), OutputStep::keyStep(9),
                                   OutputStep::textStep("x"), OutputStep::keyStep(13)};
    const PacedCase cases[] = {
        {"a paste and its trailing key",
         20,
         {true, false, true, 13},
         {},
         {},
         "A1",
         [](KeystrokeDelivery&) {
             return concat({clip("A1"), paced(20, {servedPaste("A1"), keyPress(13)})});
         }},
        {"a paste alone: nothing to wait for",
         20,
         {true, false, false, 13},
         {},
         {},
         "A1",
         [](KeystrokeDelivery&) {
             return concat({clip("A1"), servedPaste("A1")});
         }},
        {"posted to the picked window a character at a time, then the key",
         30,
         {true, true, true, 13},
         {},
         {},
         "A1",
         [](KeystrokeDelivery& d) {
             return concat(
                 {clip("A1"), paced(30, plus(postedCharacters(d, "A1"),
                                             postedLines(d.keyMessages(13, PostKind::Press))))});
         }},
        {"a rule's pieces and keys at the global pace",
         20,
         {true, false, true, 13},
         tabbed,
         {},
         "R1",
         [](KeystrokeDelivery&) {
             return concat({clip("R1"), clip("R1"),
                            paced(20, {servedPaste("R1"), keyPress(9),
                                       concat({clip("x"), servedPaste("x")}), keyPress(13)}),
                            clip("R1")});
         }},
        {"the deciding rule's pace over the global one",
         20,
         {true, false, true, 13},
         tabbed,
         50,
         "R1",
         [](KeystrokeDelivery&) {
             return concat({clip("R1"), clip("R1"),
                            paced(50, {servedPaste("R1"), keyPress(9),
                                       concat({clip("x"), servedPaste("x")}), keyPress(13)}),
                            clip("R1")});
         }},
        {"a barcode no rule decides keeps the global pace",
         20,
         {true, false, true, 13},
         tabbed,
         50,
         "N2",
         [](KeystrokeDelivery&) {
             return concat({clip("N2"), paced(20, {servedPaste("N2"), keyPress(13)})});
         }},
        {"a rule's own pace without a global one, its pause kept as well",
         0,
         {true, true, false, 13},
         OutputSequence{OutputStep::textStep("Rb"), OutputStep::waitStep(5),
                        OutputStep::keyStep(9)},
         10,
         "Rb",
         [](KeystrokeDelivery& d) {
             const std::vector<Lines> chars = postedCharacters(d, "Rb");
             return concat({clip("Rb"), chars[0], paused(10), chars[1], paused(5), paused(10),
                            postedLines(d.keyMessages(9, PostKind::Press))});
         }},
    };
    for (const PacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimedRig rig({true, 10ms, 0ms});
        rig.keyboard.setWindowUnderPointer(0x2A);
        rig.delivery.captureTarget();
        ASSERT_TRUE(rig.delivery.waitIdle(5s));
        rig.log.clear();
        rig.delivery.setPace(c.globalPace);
        if (c.rule) rig.delivery.setOutputChooser(choose(*c.rule, nullptr, c.rulePace));
        rig.delivery.setOptions(c.options);
        rig.scan({c.barcode});
        EXPECT_EQ(rig.run(), c.expected(rig.delivery));
        EXPECT_EQ(rig.errors(), std::vector<std::string>{});
    }
}

// The waits of a pace lengthen a barcode past its second: its time grows by
// them, so it is typed whole; but a barcode that would take longer than 10 s
// of waits is not typed at all, and the user hears why.
TEST(PacedDelivery, TheTimeGrowsByThePaceUpToTenSeconds) {
    const std::string nine = "123456789";
    const std::string fiftyOne(51, '7');  // 50 waits of 200 ms: 10 s exactly
    const std::string fiftyTwo(52, '7');
    const std::string tooSlow = "按输入间隔200毫秒输入此条码需超过10秒，未输入（记录已保存）";
    struct Row {
        const char* name;
        DeliveryOptions options;
        std::optional<OutputSequence> rule;
        std::string barcode;
        bool typed;
    };
    const OutputSequence tabs = {OutputStep::textStep("R"), OutputStep::keyStep(9),
                                 OutputStep::keyStep(9),    OutputStep::keyStep(9),
                                 OutputStep::keyStep(9),    OutputStep::keyStep(9),
                                 OutputStep::keyStep(9)};
    const Row rows[] = {
        {"nine characters and a key posted: 1.8 s", {true, true, true, 13}, {}, nine, true},
        {"a pasted piece and six keys: 1.2 s", {true, false, false, 13}, tabs, "R", true},
        {"ten seconds of waits", {true, true, false, 13}, {}, fiftyOne, true},
        {"more than ten seconds", {true, true, false, 13}, {}, fiftyTwo, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimedRig rig({true, 10ms, 0ms});
        rig.keyboard.setWindowUnderPointer(0x2A);
        rig.delivery.captureTarget();
        ASSERT_TRUE(rig.delivery.waitIdle(5s));
        rig.log.clear();
        rig.delivery.setPace(200);
        if (row.rule) rig.delivery.setOutputChooser(choose(*row.rule));
        rig.delivery.setOptions(row.options);
        if (row.typed) {
            rig.scan({row.barcode});
        } else {
            rig.delivery.setClipboard(row.barcode);
            rig.delivery.deliver(row.barcode);
        }
        const Lines lines = rig.run();
        EXPECT_EQ(rig.errors(),
                  row.typed ? std::vector<std::string>{} : std::vector<std::string>{tooSlow});
        if (!row.typed) {
            EXPECT_EQ(lines, clip(row.barcode));  // stored and on the clipboard, not typed
            continue;
        }
        if (row.rule) {
            EXPECT_EQ(lines,
                      concat({clip("R"), clip("R"),
                              paced(200, {servedPaste("R"), keyPress(9), keyPress(9), keyPress(9),
                                          keyPress(9), keyPress(9), keyPress(9)}),
                              clip("R")}));
        } else {
            std::vector<Lines> units = postedCharacters(rig.delivery, row.barcode);
            if (row.options.trailingKeyOn)
                units.push_back(postedLines(rig.delivery.keyMessages(13, PostKind::Press)));
            EXPECT_EQ(lines, concat({clip(row.barcode), paced(200, units)}));
        }
    }
}

}  // namespace
}  // namespace korvel::input
