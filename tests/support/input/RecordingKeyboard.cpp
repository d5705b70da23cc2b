#include "support/input/RecordingKeyboard.h"

#include <cstdio>
#include <string>

namespace korvel::input {

namespace {

const char* messageName(std::uint32_t message) {
    switch (message) {
        case kWmKeyDown:
            return "WM_KEYDOWN";
        case kWmKeyUp:
            return "WM_KEYUP";
        case kWmChar:
            return "WM_CHAR";
        default:
            return "WM_?";
    }
}

}  // namespace

int usScanCode(int vk) {
    // Letters A..Z in order, set-1 scan codes of a US keyboard.
    static constexpr unsigned char kLetters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (vk >= 'A' && vk <= 'Z') return kLetters[vk - 'A'];
    if (vk == '0') return 0x0B;
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    switch (vk) {
        case 8:
            return 0x0E;  // Backspace
        case 9:
            return 0x0F;  // Tab
        case 13:
            return 0x1C;  // Enter
        case 16:
            return 0x2A;  // Shift
        case 17:
            return 0x1D;  // Ctrl
        case 18:
            return 0x38;  // Alt
        case 27:
            return 0x01;  // Esc
        case 32:
            return 0x39;  // Space
        case 36:
            return 0x47;  // Home
        case 37:
            return 0x4B;  // Left
        case 38:
            return 0x48;  // Up
        case 39:
            return 0x4D;  // Right
        case 40:
            return 0x50;  // Down
        case 186:
            return 0x27;  // ; :
        case 187:
            return 0x0D;  // = +
        case 188:
            return 0x33;  // , <
        case 189:
            return 0x0C;  // - _
        case 190:
            return 0x34;  // . >
        case 191:
            return 0x35;  // / ?
        case 192:
            return 0x29;  // ` ~
        default:
            return 0;
    }
}

Outcome RecordingKeyboard::sendKeys(std::span<const KeyEvent> events) {
    for (const KeyEvent& e : events) {
        log_.add("keybd_event " + std::to_string(e.virtualKey) + (e.down ? " down" : " up"));
        std::function<void()> pasted;
        {
            std::lock_guard lock(mutex_);
            if (e.virtualKey == 17) ctrlDown_ = e.down;
            if (e.virtualKey == 86 && e.down && ctrlDown_) pasted = pasted_;
        }
        if (pasted) pasted();
    }
    return Outcome::ok();
}

Outcome RecordingKeyboard::postMessages(WindowId window, std::span<const PostedMessage> messages) {
    for (const PostedMessage& m : messages) {
        char line[128];
        std::snprintf(line, sizeof line, "PostMessageW 0x%llX %s 0x%04X wParam=0x%X lParam=0x%08X",
                      static_cast<unsigned long long>(window), messageName(m.message), m.message,
                      m.wParam, m.lParam);
        log_.add(line);
    }
    return Outcome::ok();
}

WindowId RecordingKeyboard::windowUnderPointer() {
    std::lock_guard lock(mutex_);
    return pointerWindow_;
}

WindowId RecordingKeyboard::focusedWindow() {
    std::lock_guard lock(mutex_);
    return focusedWindow_;
}

Outcome RecordingKeyboard::registerHotKey(std::function<void()> onPress) {
    {
        std::lock_guard lock(mutex_);
        if (refuseHotKey_) return Outcome::failed("Home is held by another program");
        hotKey_ = std::move(onPress);
    }
    log_.add("RegisterHotKey 1 Home");
    return Outcome::ok();
}

void RecordingKeyboard::releaseHotKey() {
    {
        std::lock_guard lock(mutex_);
        hotKey_ = nullptr;
    }
    log_.add("UnregisterHotKey 1");
}

int RecordingKeyboard::scanCode(int virtualKey) { return usScanCode(virtualKey); }

void RecordingKeyboard::setWindowUnderPointer(WindowId window) {
    std::lock_guard lock(mutex_);
    pointerWindow_ = window;
}

void RecordingKeyboard::setFocusedWindow(WindowId window) {
    std::lock_guard lock(mutex_);
    focusedWindow_ = window;
}

void RecordingKeyboard::refuseHotKey(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseHotKey_ = refuse;
}

bool RecordingKeyboard::pressHome() {
    std::function<void()> hotKey;
    {
        std::lock_guard lock(mutex_);
        hotKey = hotKey_;
    }
    if (!hotKey) return false;
    hotKey();
    return true;
}

void RecordingKeyboard::onPaste(std::function<void()> pasted) {
    std::lock_guard lock(mutex_);
    pasted_ = std::move(pasted);
}

}  // namespace korvel::input
