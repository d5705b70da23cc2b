#pragma once
// Types each stored barcode into another application: normal delivery
// pastes the clipboard with Ctrl+V into whatever has the focus; enhanced
// delivery posts one character message per UTF-16 code unit to the window
// picked with the Home key. Either may be followed by a trailing key.
//
// Threading: deliver, setClipboard and captureTarget return at once; the
// work runs on the delivery thread strictly in call order. A normal delivery
// leaves a paste pending: the trailing key and the next clipboard text wait
// until the target fetched the clipboard (or pasteWait passed), so a fast
// second barcode never replaces the first before it was pasted. Nobody
// fetches it while no window has the focus, so then nothing waits.
//
// An output chooser (the output rules) may turn a barcode into a sequence of
// text pieces, keys and pauses; it runs on the delivery thread, so neither a
// slow expression nor a pause holds the caller. A sequence is played whole,
// in order, before the next barcode; pieces are pasted one at a time, and the
// clipboard is given the barcode back at the end.
//
// Keys typed long after a scan land in whatever has the focus by then: no
// keystroke of a barcode goes out later than typeWithin after deliver() was
// called. What cannot be typed in time is skipped (the caller has stored and
// shown it already), and the error sink hears that once per run of skips.
//
// A pace (setPace, or the deciding rule's own) waits that long between the
// characters and keys of a barcode, and between a paste and the key after it;
// a typed piece then goes out a character at a time. The barcode's time grows
// by those waits, as by a rule's pauses. A barcode whose waits would take
// more than kLongestPacedTyping is not typed, and the error sink hears why.
//
// Enhanced delivery that fails the same way barcode after barcode (the picked
// window is no longer there to type into) is told once: again only after
// typing into the picked window worked, or a new window was picked.
//
// A barcode longer than kLongestTypedBarcode characters is neither given to
// the output chooser nor typed (the caller has stored and shown it); the error
// sink hears that once per run of such barcodes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/Clipboard.h"
#include "input/DeliveryOptions.h"
#include "input/Keyboard.h"
#include "input/OrderedWorker.h"
#include "input/OutputSequence.h"

namespace korvel::input {

// More than any symbology holds (a QR code: 7,089 digits); longer is hostile and costly to match.
inline constexpr std::int64_t kLongestTypedBarcode = 8192;  // characters: a double-byte one is one

enum class PostKind { Character, Press };

// Who scanned and when, for the output chooser (UTF-8).
struct ScanContext {
    std::string deviceId;
    std::string deviceLabel;  // nickname, else the id
    std::string date;         // yyyy-MM-dd
    std::string time;         // HH:mm:ss
};

// What the output rules chose for a scan: the sequence, and the deciding
// rule's own pace (none: the global one).
struct ChosenOutput {
    OutputSequence sequence;
    std::optional<int> paceMs{};
};
// The output for a scan; nullopt: the barcode as the options say.
using OutputChooser = std::function<std::optional<ChosenOutput>(const ScanInput& scan)>;

class KeystrokeDelivery {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Limits {
        std::chrono::milliseconds pasteWait{400};
        std::chrono::milliseconds typeWithin{1000};
        // The clock of typeWithin; empty: steady_clock.
        std::function<TimePoint()> now{};
        // How pauses and the pace wait; empty: std::this_thread::sleep_for.
        std::function<void(std::chrono::milliseconds)> sleep{};
    };

    // `clipboard` may be null: the front end then owns the clipboard itself
    // and setClipboard does nothing.
    KeystrokeDelivery(Keyboard& keyboard, Clipboard* clipboard);
    KeystrokeDelivery(Keyboard& keyboard, Clipboard* clipboard, Limits limits);
    ~KeystrokeDelivery();  // runs what is queued, releases the hot key
    KeystrokeDelivery(const KeystrokeDelivery&) = delete;
    KeystrokeDelivery& operator=(const KeystrokeDelivery&) = delete;

    // --- options (any thread) ---
    DeliveryOptions options() const;
    void setOptions(const DeliveryOptions& options);
    void setEnabled(bool on);
    void setEnhanced(bool on);
    void setTrailingKeyOn(bool on);
    void setTrailingKey(int virtualKey);
    WindowId capturedWindow() const;
    // The wait between typed characters and keys, 0..kMaxPaceMs (clamped);
    // barcodes handed in but not yet typed are typed at the new pace.
    void setPace(int ms);
    int pace() const;

    // Called on the delivery thread whenever the Home key changed the options.
    void onOptionsChanged(std::function<void(const DeliveryOptions&)> observer);
    // Called on the delivery thread with every failure of a seam (UTF-8).
    void onError(std::function<void(const std::string&)> sink);
    // Replaces the output chooser (null: none); barcodes already handed in
    // but not yet typed are typed under the new one.
    void setOutputChooser(OutputChooser chooser);

    // --- hand-offs of the link handler (any thread, return at once) ---
    // Puts a stored barcode (GBK) on the clipboard, after any pending paste.
    void setClipboard(std::string gbk);
    // Types a stored barcode (GBK) as the options say when this job runs.
    void deliver(std::string gbk);
    void deliver(std::string gbk, ScanContext scan);

    // --- the Home hot key ---
    // Takes Home; each press runs captureTarget.
    Outcome installHotKey();
    // Takes Home; each press calls `onPress` on a backend thread instead (a
    // front end may marshal it to its own thread and call captureTarget).
    Outcome installHotKey(std::function<void()> onPress);
    void removeHotKey();
    // Picks the window under the pointer now; on the delivery thread it then
    // becomes the captured window, "增强输入" and "开启功能" are ticked and
    // "增强输入开启成功" is posted to it.
    void captureTarget();

    // Waits until every job handed in so far has run; false on time-out.
    bool waitIdle(std::chrono::milliseconds limit);

    // --- building blocks (delivery thread) ---
    Outcome postText(WindowId window, std::string_view gbk);
    Outcome postKey(WindowId window, std::uint32_t code, PostKind kind);
    Outcome pressKeys(int first, int second);
    Outcome pressKeys(int key);

    // The messages postText/postKey post, for front ends and tests.
    std::vector<PostedMessage> textMessages(std::string_view gbk);
    std::vector<PostedMessage> keyMessages(std::uint32_t code, PostKind kind);

private:
    TimePoint now() const;
    void runDeliver(const std::string& gbk, const ScanContext& scan, TimePoint deadline);
    void runPlain(const std::string& gbk, const DeliveryOptions& opts, TimePoint deadline);
    void runSequence(const std::string& gbk, const OutputSequence& sequence,
                     const DeliveryOptions& opts, TimePoint deadline);
    // Posts the units to the picked window: in batches between pauses, or
    // one at a time at a pace. False when the barcode's time ran out.
    struct PostUnit {
        std::vector<PostedMessage> messages;  // empty: a pause
        bool home = false;
        int waitMs = 0;
    };
    bool postUnits(const std::vector<PostUnit>& units, TimePoint deadline);
    std::vector<PostUnit> characterUnits(std::string_view gbk);
    PostUnit keyUnit(int virtualKey);
    // How many characters, keys and pastes the barcode is typed as.
    int typedUnits(const std::string& gbk, const OutputSequence* sequence,
                   const DeliveryOptions& opts);
    // Waits the pace before every typed unit but the first of a barcode.
    void paceBeforeUnit();
    void pause(std::chrono::milliseconds span);
    // False when the barcode's time ran out before the sequence's end.
    bool pasteSequence(const std::string& gbk, const OutputSequence& sequence, TimePoint deadline);
    Outcome pasteNow();
    // Runs `type`; when it presses Home, with our own hot key let go meanwhile
    // so that the key reaches the target.
    Outcome withHomeFree(bool pressesHome, const std::function<Outcome()>& type);
    void runSetClipboard(const std::string& gbk);
    void runCapture(WindowId window);
    void waitForPendingPaste(std::chrono::milliseconds limit);
    void skipped();
    void tooLong();
    void report(const Outcome& outcome);
    // Reports what posting to the picked window gave, unless it is the failure told last.
    void reportPosted(const Outcome& outcome);

    Keyboard& keyboard_;
    Clipboard* clipboard_;
    Limits limits_;

    std::mutex hotKeyMutex_;  // held while the hot key is taken, let go or taken back
    mutable std::mutex mutex_;
    DeliveryOptions options_;
    int pace_ = 0;
    WindowId captured_ = kNoWindow;
    std::function<void(const DeliveryOptions&)> observer_;
    std::function<void(const std::string&)> errorSink_;
    OutputChooser chooser_;
    bool hotKeyInstalled_ = false;
    std::function<void()> hotKeyPress_;  // what the installed hot key calls

    // Delivery thread only: servedCount() before the last Ctrl+V not yet known served.
    std::optional<std::uint64_t> pendingPaste_;
    // Delivery thread only: barcodes have been skipped since the last one typed in time.
    bool skipping_ = false;
    // Delivery thread only: a barcode too long to type was told, and none shorter came since.
    bool tooLongTold_ = false;
    // Delivery thread only: the pace of the barcode being typed, and whether
    // nothing of it went out yet.
    int barcodePace_ = 0;
    bool firstUnit_ = true;
    // Delivery thread only: the failure of posting to the picked window told last.
    std::optional<std::string> postFailureTold_;

    OrderedWorker worker_;  // last: stops first, while everything above still exists
};

}  // namespace korvel::input
