#pragma once
// A keyboard backend that performs nothing and records every event in
// Windows terms, one string per event, for tests to compare:
//   "keybd_event 17 down"   "keybd_event 17 up"
//   "PostMessageW 0x2A WM_CHAR 0x0102 wParam=0x8BD5 lParam=0x00000001"
//   "RegisterHotKey 1 Home"  "UnregisterHotKey 1"
// Scan codes come from a fixed US-layout table (virtual key 65 "A" -> 0x1E).
#include <functional>
#include <mutex>

#include "input/Keyboard.h"
#include "support/input/EventLog.h"

namespace korvel::input {

class RecordingKeyboard : public Keyboard {
public:
    static constexpr WindowId kRecordedField = 0x10;  // has the focus at first

    explicit RecordingKeyboard(EventLog& log) : log_(log) {}

    Outcome sendKeys(std::span<const KeyEvent> events) override;
    Outcome postMessages(WindowId window, std::span<const PostedMessage> messages) override;
    WindowId windowUnderPointer() override;
    WindowId focusedWindow() override;
    Outcome registerHotKey(std::function<void()> onPress) override;
    void releaseHotKey() override;
    int scanCode(int virtualKey) override;

    // Test controls.
    void setWindowUnderPointer(WindowId window);
    // A field has the focus unless a test says otherwise (kNoWindow: none has).
    void setFocusedWindow(WindowId window);
    void refuseHotKey(bool refuse);  // as when another program holds Home
    // Simulates a Home press; false when the hot key is not registered.
    bool pressHome();
    // Called after V goes down while Ctrl is down: the target pastes.
    void onPaste(std::function<void()> pasted);

private:
    EventLog& log_;
    std::mutex mutex_;
    WindowId pointerWindow_ = kNoWindow;
    WindowId focusedWindow_ = kRecordedField;
    bool refuseHotKey_ = false;
    bool ctrlDown_ = false;
    std::function<void()> hotKey_;
    std::function<void()> pasted_;
};

// The US-layout scan code of a virtual-key code, 0 when the table has none.
int usScanCode(int virtualKey);

}  // namespace korvel::input
