// Presses one key (CapsLock or Home, named on the command line) once through
// KWin's fake input, as a user would on the keyboard; for tests on a virtual
// KWin. Exit 0 once KWin handled it.
#include <korvel-protocols/fake-input-client.h>
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstring>
#include <string_view>

namespace {

struct Found {
    org_kde_kwin_fake_input* input = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    if (std::strcmp(interface, "org_kde_kwin_fake_input") != 0 ||
        version < ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION)
        return;
    static_cast<Found*>(data)->input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
                         ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION));
}

void globalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string_view name = argv[1];
    int key = 0;
    if (name == "CapsLock") key = KEY_CAPSLOCK;
    if (name == "Home") key = KEY_HOME;
    if (key == 0) return 2;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    Found found;
    static constexpr wl_registry_listener events{global, globalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &events, &found);
    wl_display_roundtrip(display);
    if (!found.input) return 1;
    org_kde_kwin_fake_input_authenticate(found.input, "korvel test", argv[1]);
    org_kde_kwin_fake_input_keyboard_key(found.input, key, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(found.input, key, WL_KEYBOARD_KEY_STATE_RELEASED);
    const bool handled = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return handled ? 0 : 1;
}
