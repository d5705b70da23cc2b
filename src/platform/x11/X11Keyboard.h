#pragma once
// The keyboard seam on X11. Windows-style events become real key events
// injected with XTest: X applications (GTK, terminals, browsers) ignore
// synthetic XSendEvent input, so a "posted" message is typed into the target
// window after it was given the focus. Thread-safe: calls from the delivery
// thread and the hot-key thread are serialised on one connection.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "input/Keyboard.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotKey.h"
#include "platform/x11/XTestTypist.h"

namespace korvel::platform {

class X11Keyboard : public input::Keyboard {
public:
    struct Settings {
        // How long after the last typing the keycodes bound for characters
        // the layout lacks are emptied again (see XTestTypist). Generous: a
        // busy target reads a changed keymap late, and a keycode emptied
        // before that arrives as nothing.
        std::chrono::milliseconds restoreAfter{1000};
        // How long to wait for the target window to take the focus.
        std::chrono::milliseconds focusWait{500};
    };

    // Null with `error` set when the display cannot be opened or lacks XTest/XKB.
    static std::unique_ptr<X11Keyboard> open(const char* displayName, std::string* error);
    static std::unique_ptr<X11Keyboard> open(const char* displayName, Settings settings,
                                             std::string* error);
    ~X11Keyboard() override;

    input::Outcome sendKeys(std::span<const input::KeyEvent> events) override;
    input::Outcome postMessages(input::WindowId window,
                                std::span<const input::PostedMessage> messages) override;
    input::WindowId windowUnderPointer() override;
    input::WindowId focusedWindow() override;
    input::Outcome registerHotKey(std::function<void()> onPress) override;
    void releaseHotKey() override;
    int scanCode(int virtualKey) override;

    // Empties every keycode bound for typing now (normally done by itself
    // once the keyboard has been quiet for restoreAfter).
    void restoreKeymap();

private:
    void restoreLoop();

    X11Keyboard(std::unique_ptr<X11Connection> connection, Settings settings, std::string name);

    std::unique_ptr<X11Connection> connection_;
    Settings settings_;
    std::string displayName_;
    std::mutex mutex_;  // guards the connection and the typist
    std::unique_ptr<XTestTypist> typist_;
    std::condition_variable typed_;
    bool stopping_ = false;
    std::thread restorer_;
    std::mutex hotKeyMutex_;
    std::unique_ptr<X11HotKey> hotKey_;
};

}  // namespace korvel::platform
