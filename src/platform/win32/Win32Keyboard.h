#pragma once
// The keyboard seam on Windows, with the calls the events are named after:
// keybd_event for keys typed into whatever has the focus, PostMessageW for
// messages to a picked window (asynchronous: they land in the target's own
// queue; after a key that the target turns into a character what follows,
// in this batch or the next, waits until it took that key), WindowFromPoint at the cursor, and Home
// taken with RegisterHotKey on a window of a thread of our own. Thread-safe.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "input/Keyboard.h"
#include "platform/win32/MessageThread.h"

namespace korvel::platform {

class Win32Keyboard : public input::Keyboard {
public:
    Win32Keyboard() = default;
    ~Win32Keyboard() override;  // releases the hot key

    input::Outcome sendKeys(std::span<const input::KeyEvent> events) override;
    input::Outcome postMessages(input::WindowId window,
                                std::span<const input::PostedMessage> messages) override;
    input::WindowId windowUnderPointer() override;
    input::WindowId focusedWindow() override;
    // Fails when another program holds Home (RegisterHotKey refuses it).
    input::Outcome registerHotKey(std::function<void()> onPress) override;
    void releaseHotKey() override;
    int scanCode(int virtualKey) override;

private:
    std::optional<LRESULT> onMessage(UINT message, WPARAM wParam, LPARAM lParam);

    std::mutex mutex_;  // guards the hot key's thread and callback
    std::function<void()> onPress_;
    std::unique_ptr<MessageThread> hotKeyThread_;

    std::mutex postMutex_;  // one batch of posted messages at a time
    // The window last sent a key that becomes a character, not yet known taken.
    HWND characterKeyTo_ = nullptr;
};

inline constexpr int kHotKeyId = 1;

}  // namespace korvel::platform
