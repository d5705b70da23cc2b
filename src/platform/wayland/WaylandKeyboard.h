#pragma once
// The keyboard seam on Wayland: keys go through a virtual keyboard with a
// keymap of our own (wlroots) or KDE's fake input into the active window. Wayland tells no
// program which window is under the pointer, so picking a window takes the
// active one (the user binds `korvel --pick` in the compositor), and a
// "posted" message is typed only while the picked window is still active:
// keys always reach the focused window, and typing into another one would
// put the barcode where the user did not point.
#include <memory>
#include <mutex>

#include "input/Keyboard.h"
#include "platform/wayland/ActiveWindow.h"
#include "platform/wayland/KeyInjector.h"
#include "platform/wayland/WaylandSession.h"

namespace korvel::platform {

class WaylandKeyboard : public input::Keyboard {
public:
    // `toplevels` may be null: then no window can be picked, and a paste is
    // always assumed to have a target.
    WaylandKeyboard(std::shared_ptr<WaylandSession> session, std::unique_ptr<KeyInjector> keyboard,
                    std::unique_ptr<ActiveWindow> toplevels);
    ~WaylandKeyboard() override;

    input::Outcome sendKeys(std::span<const input::KeyEvent> events) override;
    input::Outcome postMessages(input::WindowId window,
                                std::span<const input::PostedMessage> messages) override;
    input::WindowId windowUnderPointer() override;
    input::WindowId focusedWindow() override;
    input::Outcome registerHotKey(std::function<void()> onPress) override;
    void releaseHotKey() override;
    int scanCode(int virtualKey) override;

    // True when the desktop tells which window is active, so a window can be picked.
    bool knowsActiveWindow() const { return toplevels_ != nullptr; }

    // Does what a press of the hot key does (`korvel --pick`); false when no
    // hot key is registered.
    bool pressHotKey();

private:
    std::shared_ptr<WaylandSession> session_;
    std::unique_ptr<KeyInjector> keyboard_;
    std::unique_ptr<ActiveWindow> toplevels_;
    std::mutex hotKeyMutex_;
    std::function<void()> onHotKey_;
};

}  // namespace korvel::platform
