#include "input/KeystrokeDelivery.h"

#include <algorithm>
#include <thread>

#include "input/CharKeyTable.h"
#include "input/DeliveryPanelRules.h"
#include "input/GbkText.h"
#include "input/Pace.h"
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

void KeystrokeDelivery::setPace(int ms) {
    std::lock_guard lock(mutex_);
    pace_ = std::clamp(ms, 0, kMaxPaceMs);
}

int KeystrokeDelivery::pace() const {
    std::lock_guard lock(mutex_);
    return pace_;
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
    OutputChooser chooser;
    int pace = 0;
    {
        std::lock_guard lock(mutex_);
        chooser = chooser_;
        pace = pace_;
    }
    // Without a pace nothing grows the time, so a late barcode is skipped before its rules run.
    if (pace == 0 && now() >= deadline) return skipped();
    std::optional<ChosenOutput> chosen;
    if (chooser) {
        const std::string utf8 = text::gbkToUtf8(gbk);
        const ScanInput input{utf8, scan.deviceId,
                              scan.deviceLabel.empty() ? scan.deviceId : scan.deviceLabel,
                              scan.date, scan.time};
        chosen = chooser(input);
    }
    if (chosen && chosen->paceMs) pace = std::clamp(*chosen->paceMs, 0, kMaxPaceMs);
    const OutputSequence* sequence = chosen ? &chosen->sequence : nullptr;
    barcodePace_ = pace;
    firstUnit_ = true;
    if (pace > 0) {
        // The waits between its units are part of the barcode's typing: its time grows by them.
        const int gaps = std::max(typedUnits(gbk, sequence, opts) - 1, 0);
        const auto paced = std::chrono::milliseconds(static_cast<long long>(pace) * gaps);
        if (paced > kLongestPacedTyping) return report(Outcome::failed(tooSlowText(pace)));
        // It must still begin within its own time.
        if (now() >= deadline) return skipped();
        deadline += paced;
    }
    if (sequence) return runSequence(gbk, *sequence, opts, deadline);
    if (now() >= deadline) return skipped();
    runPlain(gbk, opts, deadline);
}

int KeystrokeDelivery::typedUnits(const std::string& gbk, const OutputSequence* sequence,
                                  const DeliveryOptions& opts) {
    int units = 0;
    if (!sequence) {
        units = opts.enhanced ? static_cast<int>(characterUnits(gbk).size()) : 1;
        return units + (opts.trailingKeyOn ? 1 : 0);
    }
    for (const OutputStep& step : *sequence) {
        if (step.kind == OutputStep::Kind::Key) ++units;
        if (step.kind == OutputStep::Kind::Text)
            units += opts.enhanced
                         ? static_cast<int>(characterUnits(text::utf8ToGbk(step.text)).size())
                         : 1;  // one paste
    }
    return units;
}

void KeystrokeDelivery::paceBeforeUnit() {
    if (!firstUnit_ && barcodePace_ > 0) pause(std::chrono::milliseconds(barcodePace_));
    firstUnit_ = false;
}

void KeystrokeDelivery::pause(std::chrono::milliseconds span) {
    if (limits_.sleep)
        limits_.sleep(span);
    else
        std::this_thread::sleep_for(span);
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
        std::vector<PostUnit> units = characterUnits(gbk);
        if (opts.trailingKeyOn) units.push_back(keyUnit(opts.trailingKey));
        if (postUnits(units, deadline)) skipping_ = false;
        return;
    }
    // A key after a barcode that did not go out would act on whatever the
    // field held (an Enter submitting it empty).
    paceBeforeUnit();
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
        paceBeforeUnit();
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
    if (opts.enhanced) {
        std::vector<PostUnit> units;
        for (const OutputStep& step : sequence) {
            if (step.kind == OutputStep::Kind::Wait) {
                units.push_back({{}, false, step.waitMs});
            } else if (step.kind == OutputStep::Kind::Key) {
                units.push_back(keyUnit(step.virtualKey));
            } else {
                auto characters = characterUnits(text::utf8ToGbk(step.text));
                units.insert(units.end(), characters.begin(), characters.end());
            }
        }
        if (!postUnits(units, deadline)) return;
    } else if (!pasteSequence(gbk, sequence, deadline)) {
        return;  // ran out of time: said once for the run of skips
    }
    skipping_ = false;
}

std::vector<KeystrokeDelivery::PostUnit> KeystrokeDelivery::characterUnits(std::string_view gbk) {
    std::vector<PostUnit> units;
    for (const PostedMessage& m : textMessages(gbk)) {
        // A character beyond the BMP is two code units: both go out together.
        const bool low = m.wParam >= 0xDC00 && m.wParam <= 0xDFFF;
        if (low && !units.empty() && !units.back().messages.empty()) {
            const std::uint32_t before = units.back().messages.back().wParam;
            if (before >= 0xD800 && before <= 0xDBFF) {
                units.back().messages.push_back(m);
                continue;
            }
        }
        units.push_back({{m}, false, 0});
    }
    return units;
}

KeystrokeDelivery::PostUnit KeystrokeDelivery::keyUnit(int virtualKey) {
    return {keyMessages(static_cast<std::uint32_t>(virtualKey), PostKind::Press),
            virtualKey == kVirtualKeyHome, 0};
}

bool KeystrokeDelivery::postUnits(const std::vector<PostUnit>& units, TimePoint deadline) {
    const WindowId window = capturedWindow();
    std::vector<PostedMessage> batch;
    bool home = false;
    auto flush = [&] {
        if (!batch.empty())
            reportPosted(withHomeFree(home, [&] { return keyboard_.postMessages(window, batch); }));
        batch.clear();
        home = false;
    };
    for (const PostUnit& unit : units) {
        if (unit.messages.empty()) {
            flush();
            pause(std::chrono::milliseconds(unit.waitMs));
            continue;
        }
        if (barcodePace_ == 0) {
            // One batch between pauses, so the target is made ready once.
            batch.insert(batch.end(), unit.messages.begin(), unit.messages.end());
            home = home || unit.home;
            continue;
        }
        paceBeforeUnit();
        if (now() >= deadline) {
            skipped();
            return false;
        }
        batch = unit.messages;
        home = unit.home;
        flush();
    }
    flush();
    return true;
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
                paceBeforeUnit();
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
                paceBeforeUnit();
                report(withHomeFree(step.virtualKey == kVirtualKeyHome,
                                    [&] { return pressKeys(step.virtualKey); }));
                break;
            case OutputStep::Kind::Wait:
                waitForPendingPaste(waitLeft());
                pause(std::chrono::milliseconds(step.waitMs));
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
