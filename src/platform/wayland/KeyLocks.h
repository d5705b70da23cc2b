#pragma once
// Caps Lock and Num Lock as KWin tells them (org_kde_kwin_keystate): a key
// position found without them gives another character while they are on
// (Caps Lock turns a into A). Session thread only.
#include <memory>

#include "platform/wayland/KeyPositions.h"
#include "platform/wayland/WaylandSession.h"

struct org_kde_kwin_keystate;

namespace korvel::platform {

class KeyLocks {
public:
    // Null when the compositor does not tell them.
    static std::unique_ptr<KeyLocks> bind(WaylandSession& session);
    ~KeyLocks();
    KeyLocks(const KeyLocks&) = delete;
    KeyLocks& operator=(const KeyLocks&) = delete;

    // As of the last events handled.
    Locks now() const { return locks_; }

private:
    struct Events;
    KeyLocks(WaylandSession& session, org_kde_kwin_keystate* keystate);

    WaylandSession& session_;
    org_kde_kwin_keystate* keystate_;
    Locks locks_;
};

}  // namespace korvel::platform
