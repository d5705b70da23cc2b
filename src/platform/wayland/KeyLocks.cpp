#include "platform/wayland/KeyLocks.h"

#include <korvel-protocols/keystate-client.h>
#include <wayland-client.h>

namespace korvel::platform {

struct KeyLocks::Events {
    static void stateChanged(void* data, org_kde_kwin_keystate*, uint32_t key, uint32_t state) {
        auto* self = static_cast<KeyLocks*>(data);
        const bool on = state == ORG_KDE_KWIN_KEYSTATE_STATE_LOCKED;
        if (key == ORG_KDE_KWIN_KEYSTATE_KEY_CAPSLOCK) self->locks_.caps = on;
        if (key == ORG_KDE_KWIN_KEYSTATE_KEY_NUMLOCK) self->locks_.num = on;
    }
    static constexpr org_kde_kwin_keystate_listener listener{stateChanged};
};

std::unique_ptr<KeyLocks> KeyLocks::bind(WaylandSession& session) {
    auto* keystate = static_cast<org_kde_kwin_keystate*>(
        session.bind("org_kde_kwin_keystate", &org_kde_kwin_keystate_interface, 1));
    if (!keystate) return nullptr;
    std::unique_ptr<KeyLocks> made(new KeyLocks(session, keystate));
    org_kde_kwin_keystate_add_listener(keystate, &Events::listener, made.get());
    org_kde_kwin_keystate_fetchStates(keystate);
    return made;
}

KeyLocks::KeyLocks(WaylandSession& session, org_kde_kwin_keystate* keystate)
    : session_(session), keystate_(keystate) {}

KeyLocks::~KeyLocks() {
    session_.call([this] {
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keystate_));
        session_.roundtrip();
    });
}

}  // namespace korvel::platform
