#include "platform/wayland/WaylandKeyboard.h"

#include <vector>

namespace korvel::platform {

using input::Outcome;

namespace {

// Stands for "some window" where the compositor does not say which is active.
constexpr input::WindowId kUnknownWindow = ~input::WindowId{0};

}  // namespace

WaylandKeyboard::WaylandKeyboard(std::shared_ptr<WaylandSession> session,
                                 std::unique_ptr<KeyInjector> keyboard,
                                 std::unique_ptr<ActiveWindow> toplevels)
    : session_(std::move(session)),
      keyboard_(std::move(keyboard)),
      toplevels_(std::move(toplevels)) {}

WaylandKeyboard::~WaylandKeyboard() = default;

Outcome WaylandKeyboard::sendKeys(std::span<const input::KeyEvent> events) {
    std::vector<KeyStroke> strokes;
    for (const auto& e : events) {
        const Keysym ks = xkbKeysymForVirtualKey(e.virtualKey);
        if (ks == 0)
            return Outcome::failed("no key for virtual key " + std::to_string(e.virtualKey));
        strokes.push_back({ks, e.down ? KeyStroke::Kind::Down : KeyStroke::Kind::Up});
    }
    return keyboard_->type(strokes);
}

Outcome WaylandKeyboard::postMessages(input::WindowId window,
                                      std::span<const input::PostedMessage> messages) {
    if (!toplevels_)
        return Outcome::failed(
            "this Wayland desktop does not tell which window is active: enhanced typing is "
            "not offered");
    if (window == input::kNoWindow)
        return Outcome::failed(
            "no window picked yet: make the field's window active and run "
            "korvel --pick");
    if (toplevels_->active() != window)
        return Outcome::failed(
            "the picked window is not the active one: the barcode was stored "
            "but not typed");
    std::vector<KeyStroke> strokes;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        if (m.message == input::kWmChar) {
            char32_t cp = m.wParam & 0xFFFF;
            // A surrogate pair arrives as two messages and is one character here.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < messages.size() &&
                messages[i + 1].message == input::kWmChar &&
                (messages[i + 1].wParam & 0xFC00) == 0xDC00) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + ((messages[i + 1].wParam & 0xFFFF) - 0xDC00);
                ++i;
            }
            if (const Keysym ks = xkbKeysymForCodePoint(cp)) strokes.push_back({ks});
        } else if (m.message == input::kWmKeyDown || m.message == input::kWmKeyUp) {
            const Keysym ks = xkbKeysymForVirtualKey(static_cast<int>(m.wParam));
            if (ks == 0) continue;
            strokes.push_back(
                {ks, m.message == input::kWmKeyDown ? KeyStroke::Kind::Down : KeyStroke::Kind::Up});
        }
    }
    if (strokes.empty()) return Outcome::ok();
    return keyboard_->type(strokes);
}

input::WindowId WaylandKeyboard::windowUnderPointer() {
    return toplevels_ ? toplevels_->active() : input::kNoWindow;
}

input::WindowId WaylandKeyboard::focusedWindow() {
    return toplevels_ ? toplevels_->active() : kUnknownWindow;
}

Outcome WaylandKeyboard::registerHotKey(std::function<void()> onPress) {
    std::lock_guard lock(hotKeyMutex_);
    onHotKey_ = std::move(onPress);
    return Outcome::ok();
}

void WaylandKeyboard::releaseHotKey() {
    std::lock_guard lock(hotKeyMutex_);
    onHotKey_ = nullptr;
}

bool WaylandKeyboard::pressHotKey() {
    std::function<void()> onPress;
    {
        std::lock_guard lock(hotKeyMutex_);
        onPress = onHotKey_;
    }
    if (!onPress) return false;
    onPress();
    return true;
}

int WaylandKeyboard::scanCode(int) {
    return 0;  // keys are keysyms here; no target reads a scan code
}

}  // namespace korvel::platform
