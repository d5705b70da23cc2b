#pragma once
// Keys through KDE's fake input (org_kde_kwin_fake_input): KWin reads the
// key positions we send through the user's own keymap, so each keysym is
// sent as the key (and modifier keys) that gives it in the keymap the
// compositor gave the seat, read anew before every batch, with the lock keys
// KWin says are on. Characters no key
// gives in every layout (Chinese on a Latin layout) are pasted from our
// data-control clipboard with Ctrl+V, and the keys after them wait until the
// target has fetched the paste; with no clipboard, or a paste nobody takes,
// the batch fails rather than type something else.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/wayland/DataControlClipboard.h"
#include "platform/wayland/KeyInjector.h"
#include "platform/wayland/KeyLocks.h"
#include "platform/wayland/KeyPositions.h"
#include "platform/wayland/SeatKeymap.h"
#include "platform/wayland/WaylandSession.h"

struct org_kde_kwin_fake_input;

namespace korvel::platform {

class FakeInputKeyboard : public KeyInjector {
public:
    // Null with `error` set when the compositor does not let us send keys
    // (no fake input for this program, or too old for keys). Bind before the
    // session starts. `clipboard` may be null; it must outlive the keyboard.
    static std::unique_ptr<FakeInputKeyboard> bind(WaylandSession& session,
                                                   DataControlClipboard* clipboard,
                                                   std::string* error);
    ~FakeInputKeyboard() override;
    FakeInputKeyboard(const FakeInputKeyboard&) = delete;
    FakeInputKeyboard& operator=(const FakeInputKeyboard&) = delete;

    // Any thread but the session's (a paste waits for the session's events).
    input::Outcome type(std::span<const KeyStroke> strokes) override;

private:
    struct Step;
    FakeInputKeyboard(WaylandSession& session, org_kde_kwin_fake_input* input,
                      std::unique_ptr<SeatKeymap> keymap, std::unique_ptr<KeyLocks> locks,
                      DataControlClipboard* clipboard);
    // Session thread: the batch as keys to send and texts to paste.
    input::Outcome plan(std::span<const KeyStroke> strokes, std::vector<Step>* steps);
    void key(std::uint32_t code, bool down);

    WaylandSession& session_;
    org_kde_kwin_fake_input* input_;
    std::unique_ptr<SeatKeymap> keymap_;
    std::unique_ptr<KeyLocks> locks_;  // null: the locks are taken to be off
    DataControlClipboard* clipboard_;
    std::unique_ptr<KeyPositions> positions_;     // characters, with the locks; session thread only
    std::unique_ptr<KeyPositions> keyPositions_;  // keys, without them; session thread only
    std::uint64_t positionsOf_ = 0;               // the keymap generation they were read from
    Locks positionsLocks_;                        // and the locks
};

}  // namespace korvel::platform
