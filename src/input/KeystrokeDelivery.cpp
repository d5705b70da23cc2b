#include "input/KeystrokeDelivery.h"

#include <algorithm>
#include <thread>

#include "input/CharKeyTable.h"
#include "input/DeliveryPanelRules.h"
#include "input/GbkText.h"
#include "input/Utf16.h"
#include "text/Gbk.h"
#include "text/HalfWidth.h"

namespace korvel::input {

namespace {
constexpr int kVkControl = 17;
constexpr int kVkV = 86;

std::string lateText(std::chrono::milliseconds within) {
    const std::string span = within.count() % 1000 == 0
                                 ? std::to_string(within.count() / 1000) + "秒"
                                 : std::to_string(within.count()) + "毫秒";
    return "条码到达后" + span + "内未能输入，已跳过（记录已保存）";
}

std::string tooLongText() {
    return "条码超过" + std::to_string(kLongestTypedBarcode) + "个字符，已跳过（记录已保存）";
}
}  // namespace

KeystrokeDelivery::KeystrokeDelivery(Keyboard& keyboard, Clipboard* clipboard)
    : KeystrokeDelivery(keyboard, clipboard, Limits{}) {}

KeystrokeDelivery::KeystrokeDelivery(Keyboard& keyboard, Clipboard* clipboard, Limits limits)
    : keyboard_(keyboard), clipboard_(clipboard), limits_(limits) {}

KeystrokeDelivery::~KeystrokeDelivery() {
    removeHotKey();
    worker_.waitIdle(std::chrono::seconds(10));
}

DeliveryOptions KeystrokeDelivery::options() const {
    std::lock_guard lock(mutex_);
    return options_;
}

void KeystrokeDelivery::setOptions(const DeliveryOptions& options) {
    std::lock_guard lock(mutex_);
    options_ = options;
}

void KeystrokeDelivery::setEnabled(bool on) {
    std::lock_guard lock(mutex_);
    options_.enabled = on;
}

void KeystrokeDelivery::setEnhanced(bool on) {
    std::lock_guard lock(mutex_);
    options_.enhanced = on;
}

void KeystrokeDelivery::setTrailingKeyOn(bool on) {
    std::lock_guard lock(mutex_);
    options_.trailingKeyOn = on;
}

void KeystrokeDelivery::setTrailingKey(int virtualKey) {
    std::lock_guard lock(mutex_);
    options_.trailingKey = virtualKey;
}

WindowId KeystrokeDelivery::capturedWindow() const {
    std::lock_guard lock(mutex_);
    return captured_;
}

void KeystrokeDelivery::onOptionsChanged(std::function<void(const DeliveryOptions&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void KeystrokeDelivery::onError(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    errorSink_ = std::move(sink);
}

void KeystrokeDelivery::setOutputChooser(OutputChooser chooser) {
    std::lock_guard lock(mutex_);
    chooser_ = std::move(chooser);
}

void KeystrokeDelivery::setClipboard(std::string gbk) {
    worker_.post([this, text = std::move(gbk)] { runSetClipboard(text); });
}

void KeystrokeDelivery::deliver(std::string gbk) { deliver(std::move(gbk), ScanContext{}); }

void KeystrokeDelivery::deliver(std::string gbk, ScanContext scan) {
    const TimePoint deadline = now() + limits_.typeWithin;
    worker_.post([this, text = std::move(gbk), scan = std::move(scan), deadline] {
        runDeliver(text, scan, deadline);
    });
}

Outcome KeystrokeDelivery::installHotKey() {
    return installHotKey([this] { captureTarget(); });
}

Outcome KeystrokeDelivery::installHotKey(std::function<void()> onPress) {
    std::lock_guard hotKey(hotKeyMutex_);
    Outcome outcome = keyboard_.registerHotKey(onPress);
    std::lock_guard lock(mutex_);
    hotKeyInstalled_ = outcome.isOk();
    hotKeyPress_ = outcome.isOk() ? std::move(onPress) : nullptr;
    return outcome;
}

void KeystrokeDelivery::removeHotKey() {
    std::lock_guard hotKey(hotKeyMutex_);
    {
        std::lock_guard lock(mutex_);
        if (!hotKeyInstalled_) return;
        hotKeyInstalled_ = false;
        hotKeyPress_ = nullptr;
    }
    keyboard_.releaseHotKey();
}

Outcome KeystrokeDelivery::withHomeFree(bool pressesHome, const std::function<Outcome()>& type) {
    if (!pressesHome) return type();
    // Our own hot key would take a Home we type; it lets go for that moment.
    std::lock_guard hotKey(hotKeyMutex_);
    std::function<void()> press;
    {
        std::lock_guard lock(mutex_);
        if (hotKeyInstalled_) press = hotKeyPress_;
    }
    if (!press) return type();
    keyboard_.releaseHotKey();
    const Outcome typed = type();
    const Outcome back = keyboard_.registerHotKey(press);
    if (!back.isOk()) {
        std::lock_guard lock(mutex_);
        hotKeyInstalled_ = false;
        hotKeyPress_ = nullptr;
    }
    return typed.isOk() ? back : typed;
}

void KeystrokeDelivery::captureTarget() {
    // The pointer is read at the press; what follows keeps its place in line.
    const WindowId window = keyboard_.windowUnderPointer();
    worker_.post([this, window] { runCapture(window); });
}

bool KeystrokeDelivery::waitIdle(std::chrono::milliseconds limit) {
    return worker_.waitIdle(limit);
}

std::vector<PostedMessage> KeystrokeDelivery::keyMessages(std::uint32_t code, PostKind kind) {
    const int vk = charVirtualKey(code);
    const int scan = vk == 0 ? 0 : keyboard_.scanCode(vk);
    if (kind == PostKind::Character) return {{kWmChar, code & 0xFFFFu, makeLParam(scan, false)}};
    return {{kWmKeyDown, code, makeLParam(scan, false)}, {kWmKeyUp, code, makeLParam(scan, true)}};
}

std::vector<PostedMessage> KeystrokeDelivery::textMessages(std::string_view gbk) {
    std::vector<PostedMessage> out;
    for (char16_t unit : gbkToUtf16(gbk)) {
        auto one = keyMessages(unit, PostKind::Character);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

Outcome KeystrokeDelivery::postText(WindowId window, std::string_view gbk) {
    const auto messages = textMessages(gbk);
    if (messages.empty()) return Outcome::ok();
    return keyboard_.postMessages(window, messages);
}

Outcome KeystrokeDelivery::postKey(WindowId window, std::uint32_t code, PostKind kind) {
    return keyboard_.postMessages(window, keyMessages(code, kind));
}

Outcome KeystrokeDelivery::pressKeys(int first, int second) {
    const KeyEvent events[] = {{first, true}, {second, true}, {first, false}, {second, false}};
    return keyboard_.sendKeys(events);
}

Outcome KeystrokeDelivery::pressKeys(int key) {
    const KeyEvent events[] = {{key, true}, {key, false}};
    return keyboard_.sendKeys(events);
}

KeystrokeDelivery::TimePoint KeystrokeDelivery::now() const {
    return limits_.now ? limits_.now() : std::chrono::steady_clock::now();
}

void KeystrokeDelivery::waitForPendingPaste(std::chrono::milliseconds limit) {
    if (!pendingPaste_) return;
    if (clipboard_ && clipboard_->reportsServed()) clipboard_->waitServed(*pendingPaste_, limit);
    pendingPaste_.reset();
}

void KeystrokeDelivery::runSetClipboard(const std::string& gbk) {
    waitForPendingPaste(limits_.pasteWait);
    if (clipboard_) report(clipboard_->setText(gbk));
}

void KeystrokeDelivery::runDeliver(const std::string& gbk, const ScanContext& scan,
                                   TimePoint deadline) {
    const DeliveryOptions opts = options();
    if (!opts.enabled) return;
    // Before the chooser: an expression over a megabyte would hold every barcode behind it.
    if (text::charCount(gbk) > kLongestTypedBarcode) return tooLong();
    tooLongTold_ = false;
    if (now() >= deadline) return skipped();
    OutputChooser chooser;
    {
        std::lock_guard lock(mutex_);
        chooser = chooser_;
    }
    if (chooser) {
        const std::string utf8 = text::gbkToUtf8(gbk);
        const ScanInput input{utf8, scan.deviceId,
                              scan.deviceLabel.empty() ? scan.deviceId : scan.deviceLabel,
                              scan.date, scan.time};
        if (auto sequence = chooser(input)) return runSequence(gbk, *sequence, opts, deadline);
    }
    runPlain(gbk, opts, deadline);
}

Outcome KeystrokeDelivery::pasteNow() {
    // Only a focused window can take the paste; without one, waiting for it would
    // only hold up the barcodes behind this one.
    const bool tracks =
        clipboard_ && clipboard_->reportsServed() && keyboard_.focusedWindow() != kNoWindow;
    const std::uint64_t before = tracks ? clipboard_->servedCount() : 0;
    const Outcome pasted = pressKeys(kVkControl, kVkV);
    if (tracks && pasted.isOk()) pendingPaste_ = before;
    return pasted;
}

void KeystrokeDelivery::runPlain(const std::string& gbk, const DeliveryOptions& opts,
                                 TimePoint deadline) {
    if (opts.enhanced) {
        const WindowId window = capturedWindow();
        // One batch, so the target is made ready once for text and trailing key.
        auto messages = textMessages(gbk);
        if (opts.trailingKeyOn) {
            auto key = keyMessages(static_cast<std::uint32_t>(opts.trailingKey), PostKind::Press);
            messages.insert(messages.end(), key.begin(), key.end());
        }
        if (!messages.empty()) reportPosted(keyboard_.postMessages(window, messages));
        skipping_ = false;
        return;
    }
    // A key after a barcode that did not go out would act on whatever the
    // field held (an Enter submitting it empty).
    if (const Outcome pasted = pasteNow(); !pasted.isOk()) {
        report(pasted);
        skipping_ = false;
        return;
    }
    if (opts.trailingKeyOn) {
        // The key must not reach the target before the pasted text did, and the
        // wait for it ends when the barcode's time does. A paste that took all of
        // it leaves the pending paste to the next clipboard text.
        const TimePoint at = now();
        if (at >= deadline) return skipped();
        waitForPendingPaste(std::min<std::chrono::milliseconds>(
            limits_.pasteWait,
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - at)));
        report(pressKeys(opts.trailingKey));
    }
    skipping_ = false;
}

void KeystrokeDelivery::runSequence(const std::string& gbk, const OutputSequence& sequence,
                                    const DeliveryOptions& opts, TimePoint deadline) {
    // Pauses, and the wait for each piece after the first to be pasted, are
    // part of the sequence: its time grows by them.
    int pieces = 0;
    for (const OutputStep& step : sequence) {
        if (step.kind == OutputStep::Kind::Wait) deadline += std::chrono::milliseconds(step.waitMs);
        if (step.kind == OutputStep::Kind::Text && ++pieces > 1) deadline += limits_.pasteWait;
    }
    if (now() >= deadline) return skipped();
    if (opts.enhanced)
        postSequence(sequence);
    else if (!pasteSequence(gbk, sequence, deadline))
        return;  // ran out of time: said once for the run of skips
    skipping_ = false;
}

void KeystrokeDelivery::postSequence(const OutputSequence& sequence) {
    const WindowId window = capturedWindow();
    std::vector<PostedMessage> batch;
    bool home = false;
    auto flush = [&] {
        if (!batch.empty())
            reportPosted(withHomeFree(home, [&] { return keyboard_.postMessages(window, batch); }));
        batch.clear();
        home = false;
    };
    for (const OutputStep& step : sequence) {
        if (step.kind == OutputStep::Kind::Wait) {
            flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(step.waitMs));
            continue;
        }
        auto more = step.kind == OutputStep::Kind::Text
                        ? textMessages(text::utf8ToGbk(step.text))
                        : keyMessages(static_cast<std::uint32_t>(step.virtualKey), PostKind::Press);
        home = home || (step.kind == OutputStep::Kind::Key && step.virtualKey == kVirtualKeyHome);
        batch.insert(batch.end(), more.begin(), more.end());
    }
    flush();
}

bool KeystrokeDelivery::pasteSequence(const std::string& gbk, const OutputSequence& sequence,
                                      TimePoint deadline) {
    auto waitLeft = [&] {
        return std::max(
            std::chrono::milliseconds(0),
            std::min<std::chrono::milliseconds>(
                limits_.pasteWait,
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now())));
    };
    bool pasted = false, inTime = true;
    for (const OutputStep& step : sequence) {
        if (now() >= deadline) {
            skipped();
            inTime = false;
            break;
        }
        switch (step.kind) {
            case OutputStep::Kind::Text: {
                if (!clipboard_) {
                    report(
                        Outcome::failed("an output rule's text cannot be pasted: "
                                        "delivery has no clipboard of its own"));
                    return true;
                }
                // The piece before must have been pasted before the clipboard changes.
                waitForPendingPaste(waitLeft());
                const Outcome put = clipboard_->setText(text::utf8ToGbk(step.text));
                report(put);
                if (!put.isOk()) return true;
                pasted = true;
                // The rest of the sequence would follow a piece that is not there.
                if (const Outcome done = pasteNow(); !done.isOk()) {
                    report(done);
                    runSetClipboard(gbk);
                    return true;
                }
                break;
            }
            case OutputStep::Kind::Key:
                waitForPendingPaste(waitLeft());
                report(withHomeFree(step.virtualKey == kVirtualKeyHome,
                                    [&] { return pressKeys(step.virtualKey); }));
                break;
            case OutputStep::Kind::Wait:
                waitForPendingPaste(waitLeft());
                std::this_thread::sleep_for(std::chrono::milliseconds(step.waitMs));
                break;
        }
    }
    // The clipboard ends up holding the barcode as received, not the last piece.
    if (pasted) runSetClipboard(gbk);
    return inTime;
}

void KeystrokeDelivery::skipped() {
    if (skipping_) return;  // said once for the whole run
    skipping_ = true;
    report(Outcome::failed(lateText(limits_.typeWithin)));
}

void KeystrokeDelivery::tooLong() {
    if (tooLongTold_) return;  // said once for the whole run
    tooLongTold_ = true;
    report(Outcome::failed(tooLongText()));
}

void KeystrokeDelivery::runCapture(WindowId window) {
    DeliveryOptions changed;
    std::function<void(const DeliveryOptions&)> observer;
    {
        std::lock_guard lock(mutex_);
        captured_ = window;
        options_ = afterCapture(options_);
        changed = options_;
        observer = observer_;
    }
    if (observer) observer(changed);
    postFailureTold_.reset();  // a new window: its failures are news
    reportPosted(postText(window, enhancedOnConfirmation()));
}

void KeystrokeDelivery::reportPosted(const Outcome& outcome) {
    if (outcome.isOk()) {
        postFailureTold_.reset();
        return;
    }
    if (postFailureTold_ == outcome.message) return;
    postFailureTold_ = outcome.message;
    report(outcome);
}

void KeystrokeDelivery::report(const Outcome& outcome) {
    if (outcome.isOk()) return;
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        sink = errorSink_;
    }
    if (sink) sink(outcome.message);
}

}  // namespace korvel::input
