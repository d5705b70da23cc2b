#pragma once
// The keyboard seam of delivery. Events are described in Windows terms
// (virtual-key codes, WM_CHAR/WM_KEYDOWN/WM_KEYUP with wParam and lParam)
// because that is what targets and tests rely on; each backend turns them
// into what its platform can do.
#include <cstdint>
#include <functional>
#include <span>

#include "input/Outcome.h"

namespace korvel::input {

using WindowId = std::uint64_t;  // 0: no window
inline constexpr WindowId kNoWindow = 0;

inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmKeyUp = 0x0101;
inline constexpr std::uint32_t kWmChar = 0x0102;

// One keybd_event: a key going down or up in whatever has the focus.
struct KeyEvent {
    int virtualKey = 0;
    bool down = true;
    bool operator==(const KeyEvent&) const = default;
};

// One posted message. For WM_CHAR wParam is a UTF-16 code unit; for
// WM_KEYDOWN/WM_KEYUP a virtual-key code.
struct PostedMessage {
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    bool operator==(const PostedMessage&) const = default;
};

class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Injects the events in order through the system keyboard input.
    virtual Outcome sendKeys(std::span<const KeyEvent> events) = 0;

    // Delivers the messages, in order, to `window`.
    virtual Outcome postMessages(WindowId window, std::span<const PostedMessage> messages) = 0;

    // The application window under the mouse pointer, kNoWindow if none.
    virtual WindowId windowUnderPointer() = 0;

    // The application window that gets keyboard input now; kNoWindow when
    // none does (the focus is on the desktop or a window manager's own window).
    virtual WindowId focusedWindow() = 0;

    // Takes the Home key system-wide; every press calls `onPress` on a thread
    // of the backend. A second call replaces the callback.
    virtual Outcome registerHotKey(std::function<void()> onPress) = 0;
    virtual void releaseHotKey() = 0;

    // MapVirtualKey(vk, MAPVK_VK_TO_VSC): the scan code of a virtual key, 0 if none.
    virtual int scanCode(int virtualKey) = 0;
};

}  // namespace korvel::input
