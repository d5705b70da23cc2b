#pragma once
// Keys through the desktop's RemoteDesktop portal (GNOME's only way; KDE
// offers it too): the desktop asks the user once whether Korvel may control
// the keyboard, and each key then goes as a keysym the compositor finds in
// the user's layout. A character no key of the layout gives (Chinese on a
// Latin layout) would be dropped, so such a barcode is not typed at all.
//
// No program without the focus may set the clipboard there, so the text a
// paste would fetch is kept (KeptClipboard) and typed when delivery presses
// Ctrl+V.
//
// The question is asked the first time a barcode is to be typed (not at
// start: a user who never switches typing on is never asked); that barcode
// is stored but not typed. The desktop's answer may come with a token that
// lets the next start skip the question; it is kept in `tokenFile`.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "platform/wayland/KeptClipboard.h"
#include "platform/wayland/KeyInjector.h"
#include "platform/wayland/KeyPositions.h"
#include "platform/wayland/PortalBus.h"
#include "platform/wayland/SeatKeymap.h"
#include "platform/wayland/WaylandSession.h"

namespace korvel::platform {

class PortalKeyboard : public KeyInjector {
public:
    // Null with `error` set when no portal offers a keyboard. Call on the
    // Wayland session's thread (the seat is bound there).
    // `kept` must outlive the keyboard.
    static std::unique_ptr<PortalKeyboard> open(WaylandSession& session, const KeptClipboard& kept,
                                                std::filesystem::path tokenFile,
                                                std::string* error);
    ~PortalKeyboard() override;

    // Any thread but the session's and the bus's.
    input::Outcome type(std::span<const KeyStroke> strokes) override;

    // True once the desktop allowed typing (and has not ended it since).
    bool allowed();

private:
    enum class State { Idle, Asking, Allowed, Refused };
    PortalKeyboard(WaylandSession& session, std::unique_ptr<PortalBus> bus,
                   std::unique_ptr<SeatKeymap> keymap, const KeptClipboard& kept,
                   std::filesystem::path tokenFile, std::uint32_t version);

    // Bus thread: asks the desktop for a keyboard session.
    void ask();
    void selectDevices();
    void startSession();
    void forget(const std::string& why);
    // Session thread: why a stroke cannot be typed in the user's layout, or empty.
    std::string unreachable(std::span<const KeyStroke> strokes);

    WaylandSession& session_;
    std::unique_ptr<PortalBus> bus_;
    std::unique_ptr<SeatKeymap> keymap_;
    std::unique_ptr<KeyPositions> positions_;  // session thread only
    std::uint64_t positionsOf_ = 0;
    std::filesystem::path tokenFile_;
    const KeptClipboard& kept_;
    std::uint32_t version_;
    // Bus thread only.
    State state_ = State::Idle;
    std::string session_handle_;
    std::string why_;  // why the last question ended without a keyboard
};

}  // namespace korvel::platform
