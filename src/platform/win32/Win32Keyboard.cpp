#include "platform/win32/Win32Keyboard.h"

#include "platform/win32/WideText.h"

namespace korvel::platform {

using input::Outcome;

namespace {

// TranslateMessage turns a key with a character (Tab, Enter, Backspace, Esc)
// into a WM_CHAR it posts when the target takes the WM_KEYDOWN: behind every
// message already waiting in the target's queue, so the character would land
// after text posted later. What follows such a key waits until the target
// took it.
bool translatesToACharacter(const input::PostedMessage& m) {
    return m.message == WM_KEYDOWN && MapVirtualKeyW(m.wParam, MAPVK_VK_TO_CHAR) != 0;
}

// Returns once the target's thread has taken every message posted to it so
// far. A thread gets WM_PAINT only when no posted message waits for it, and
// painting empties the update region: so the window is made to need painting
// and watched until it no longer does. A window that is not shown is never
// painted, and one that does not paint within a second is given up on: the
// rest is posted anyway.
void letTheTargetTake(HWND target) {
    const HWND top = GetAncestor(target, GA_ROOT);
    if (!IsWindowVisible(target) || (top && IsIconic(top))) return;
    if (!InvalidateRect(target, nullptr, FALSE)) return;
    const ULONGLONG end = GetTickCount64() + 1000;
    while (GetUpdateRect(target, nullptr, FALSE) && GetTickCount64() < end) Sleep(1);
}

}  // namespace

Win32Keyboard::~Win32Keyboard() { releaseHotKey(); }

Outcome Win32Keyboard::sendKeys(std::span<const input::KeyEvent> events) {
    for (const input::KeyEvent& e : events)
        keybd_event(static_cast<BYTE>(e.virtualKey), 0, e.down ? 0 : KEYEVENTF_KEYUP, 0);
    return Outcome::ok();
}

Outcome Win32Keyboard::postMessages(input::WindowId window,
                                    std::span<const input::PostedMessage> messages) {
    if (window == input::kNoWindow)
        return Outcome::failed("no window was picked with the Home key");
    const auto target = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    std::lock_guard lock(postMutex_);
    for (const input::PostedMessage& m : messages) {
        if (characterKeyTo_ == target && m.message != WM_KEYUP) letTheTargetTake(target);
        if (m.message != WM_KEYUP) characterKeyTo_ = nullptr;
        // lParam is a 32-bit value; the upper half of LPARAM stays 0.
        if (!PostMessageW(target, m.message, m.wParam, static_cast<LPARAM>(m.lParam)))
            return Outcome::failed("PostMessageW to the picked window: " +
                                   systemErrorText(GetLastError()));
        if (translatesToACharacter(m)) characterKeyTo_ = target;
    }
    return Outcome::ok();
}

input::WindowId Win32Keyboard::windowUnderPointer() {
    POINT p{};
    if (!GetCursorPos(&p)) return input::kNoWindow;
    return reinterpret_cast<uintptr_t>(WindowFromPoint(p));
}

input::WindowId Win32Keyboard::focusedWindow() {
    HWND foreground = GetForegroundWindow();
    if (!foreground) return input::kNoWindow;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info) && info.hwndFocus)
        return reinterpret_cast<uintptr_t>(info.hwndFocus);
    return reinterpret_cast<uintptr_t>(foreground);
}

Outcome Win32Keyboard::registerHotKey(std::function<void()> onPress) {
    std::lock_guard lock(mutex_);
    onPress_ = std::move(onPress);
    if (hotKeyThread_) return Outcome::ok();
    auto thread = std::make_unique<MessageThread>(
        [this](HWND, UINT m, WPARAM wp, LPARAM lp) { return onMessage(m, wp, lp); });
    if (!thread->window()) return Outcome::failed("cannot create the hot key's window");
    const DWORD error = thread->call([&thread]() -> DWORD {
        return RegisterHotKey(thread->window(), kHotKeyId, 0, VK_HOME) ? 0 : GetLastError();
    });
    if (error) return Outcome::failed("RegisterHotKey(Home): " + systemErrorText(error));
    hotKeyThread_ = std::move(thread);
    return Outcome::ok();
}

void Win32Keyboard::releaseHotKey() {
    std::unique_ptr<MessageThread> thread;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(hotKeyThread_);
    }
    if (!thread) return;
    thread->call([&thread] { UnregisterHotKey(thread->window(), kHotKeyId); });
    thread.reset();  // outside the lock: a press being handled may still take it
}

int Win32Keyboard::scanCode(int virtualKey) {
    return static_cast<int>(MapVirtualKeyA(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC));
}

std::optional<LRESULT> Win32Keyboard::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_HOTKEY || wParam != kHotKeyId || HIWORD(lParam) != VK_HOME)
        return std::nullopt;
    std::function<void()> onPress;
    {
        std::lock_guard lock(mutex_);
        onPress = onPress_;
    }
    if (onPress) onPress();
    return 0;
}

}  // namespace korvel::platform
