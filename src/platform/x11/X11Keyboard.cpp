#include "platform/x11/X11Keyboard.h"

#include <vector>

#include "platform/x11/Keysyms.h"
#include "platform/x11/X11Windows.h"

namespace korvel::platform {

using input::Outcome;

std::unique_ptr<X11Keyboard> X11Keyboard::open(const char* displayName, std::string* error) {
    return open(displayName, Settings{}, error);
}

std::unique_ptr<X11Keyboard> X11Keyboard::open(const char* displayName, Settings settings,
                                               std::string* error) {
    auto connection = X11Connection::open(displayName, error);
    if (!connection) return nullptr;
    std::string name = DisplayString(connection->display());
    std::unique_ptr<X11Keyboard> keyboard(
        new X11Keyboard(std::move(connection), settings, std::move(name)));
    if (!keyboard->typist_->usable()) {
        if (error) *error = "the X server lacks the XTEST or XKEYBOARD extension";
        return nullptr;
    }
    return keyboard;
}

X11Keyboard::X11Keyboard(std::unique_ptr<X11Connection> connection, Settings settings,
                         std::string name)
    : connection_(std::move(connection)),
      settings_(settings),
      displayName_(std::move(name)),
      typist_(std::make_unique<XTestTypist>(connection_->display(), settings.restoreAfter)) {
    restorer_ = std::thread([this] { restoreLoop(); });
}

X11Keyboard::~X11Keyboard() {
    releaseHotKey();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    typed_.notify_all();
    restorer_.join();
    restoreKeymap();
}

void X11Keyboard::restoreLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (const auto due = typist_->restoreDue()) {
            typed_.wait_until(lock, *due);
            typist_->restoreIfQuiet();
        } else {
            typed_.wait(lock);
        }
        // Off the delivery path: take in the keymap our typing changed.
        if (!stopping_) typist_->refreshKeymap();
    }
}

void X11Keyboard::restoreKeymap() {
    std::lock_guard lock(mutex_);
    typist_->restoreNow();
}

Outcome X11Keyboard::sendKeys(std::span<const input::KeyEvent> events) {
    std::vector<KeyAction> actions;
    for (const auto& e : events) {
        const KeySym ks = keysymForVirtualKey(e.virtualKey);
        if (ks == NoSymbol)
            return Outcome::failed("no X key for virtual key " + std::to_string(e.virtualKey));
        actions.push_back({ks, e.down ? KeyAction::Kind::Down : KeyAction::Kind::Up});
    }
    std::lock_guard lock(mutex_);
    const Outcome typed = typist_->type(actions);
    typed_.notify_all();
    return typed;
}

Outcome X11Keyboard::postMessages(input::WindowId window,
                                  std::span<const input::PostedMessage> messages) {
    if (window == input::kNoWindow)
        return Outcome::failed("no window picked yet: point at the field and press Home");
    std::vector<KeyAction> actions;
    for (size_t i = 0; i < messages.size(); ++i) {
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
            const KeySym ks = keysymForCodePoint(cp);
            if (ks != NoSymbol) actions.push_back({ks, KeyAction::Kind::Tap});
        } else if (m.message == input::kWmKeyDown || m.message == input::kWmKeyUp) {
            const KeySym ks = keysymForVirtualKey(static_cast<int>(m.wParam));
            if (ks == NoSymbol) continue;
            actions.push_back(
                {ks, m.message == input::kWmKeyDown ? KeyAction::Kind::Down : KeyAction::Kind::Up});
        }
    }
    std::lock_guard lock(mutex_);
    const Outcome focused =
        activate(connection_->display(), static_cast<Window>(window), settings_.focusWait);
    if (!focused.isOk()) return focused;  // typing now would go to another window
    if (actions.empty()) return Outcome::ok();
    const Outcome typed = typist_->type(actions);
    typed_.notify_all();
    return typed;
}

input::WindowId X11Keyboard::windowUnderPointer() {
    std::lock_guard lock(mutex_);
    return clientWindowUnderPointer(connection_->display());
}

input::WindowId X11Keyboard::focusedWindow() {
    std::lock_guard lock(mutex_);
    return focusedClientWindow(connection_->display());
}

Outcome X11Keyboard::registerHotKey(std::function<void()> onPress) {
    std::lock_guard lock(hotKeyMutex_);
    hotKey_.reset();
    Outcome outcome;
    hotKey_ = X11HotKey::grab(displayName_.c_str(), std::move(onPress), &outcome);
    return outcome;
}

void X11Keyboard::releaseHotKey() {
    std::lock_guard lock(hotKeyMutex_);
    hotKey_.reset();
}

int X11Keyboard::scanCode(int virtualKey) {
    const KeySym ks = keysymForVirtualKey(virtualKey);
    if (ks == NoSymbol) return 0;
    std::lock_guard lock(mutex_);
    // X keycodes of evdev and kbd keyboards are the PC scan codes plus 8.
    const int keycode = typist_->keycodeOf(ks);
    return keycode >= 8 ? (keycode - 8) & 0xFF : 0;
}

}  // namespace korvel::platform
