#include "platform/wayland/VirtualKeyboard.h"

#include <korvel-protocols/virtual-keyboard-unstable-v1-client.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <vector>

namespace korvel::platform {

using input::Outcome;

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::create(WaylandSession& session,
                                                         std::string* error) {
    return session.call([&]() -> std::unique_ptr<VirtualKeyboard> {
        auto* seat = static_cast<wl_seat*>(session.bind("wl_seat", &wl_seat_interface, 1));
        auto* manager = static_cast<zwp_virtual_keyboard_manager_v1*>(session.bind(
            "zwp_virtual_keyboard_manager_v1", &zwp_virtual_keyboard_manager_v1_interface, 1));
        std::unique_ptr<VirtualKeyboard> made;
        if (seat && manager)
            made.reset(new VirtualKeyboard(
                session, zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat)));
        if (manager) zwp_virtual_keyboard_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (!made && error)
            *error = seat ? "the compositor offers no virtual keyboard"
                          : "the compositor offers no seat";
        return made;
    });
}

VirtualKeyboard::VirtualKeyboard(WaylandSession& session, zwp_virtual_keyboard_v1* keyboard)
    : session_(session), keyboard_(keyboard) {}

VirtualKeyboard::~VirtualKeyboard() {
    session_.call([this] {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        session_.roundtrip();
    });
}

bool VirtualKeyboard::upload(const Keymap& keymap) {
    const int fd = ::memfd_create("korvel-keymap", MFD_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t size = keymap.text.size() + 1;  // the compositor reads a C string
    bool written = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    std::size_t done = 0;
    while (written && done < size) {
        const ssize_t n =
            ::pwrite(fd, keymap.text.c_str() + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            written = false;
        else
            done += static_cast<std::size_t>(n);
    }
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
    ::close(fd);
    return written;
}

void VirtualKeyboard::key(std::uint32_t keycode, bool down) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    zwp_virtual_keyboard_v1_key(
        keyboard_, static_cast<std::uint32_t>(ms.count()), keycode,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

Outcome VirtualKeyboard::type(std::span<const KeyStroke> strokes) {
    return session_.call([&]() -> Outcome {
        for (const auto run : keymapRuns(strokes)) {
            std::vector<Keysym> keysyms;
            for (const auto& s : run) keysyms.push_back(s.keysym);
            const Keymap keymap = buildKeymap(keysyms);
            if (!upload(keymap)) return Outcome::failed("cannot hand the keymap to the compositor");
            // Modifiers the last batch left down are gone with its keymap.
            modifiers_ = 0;
            zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
            // Keys sent before the compositor took the keymap would be read with the old one.
            if (!session_.roundtrip()) return Outcome::failed("the Wayland compositor went away");
            for (const auto& s : run) {
                const std::uint32_t code = keymap.keycodes.at(s.keysym);
                const auto mod = keymap.modifiers.find(s.keysym);
                const bool down = s.kind != KeyStroke::Kind::Up;
                const bool up = s.kind != KeyStroke::Kind::Down;
                if (down) {
                    key(code, true);
                    if (mod != keymap.modifiers.end()) {
                        modifiers_ |= mod->second;
                        zwp_virtual_keyboard_v1_modifiers(keyboard_, modifiers_, 0, 0, 0);
                    }
                }
                if (up) {
                    key(code, false);
                    if (mod != keymap.modifiers.end()) {
                        modifiers_ &= ~mod->second;
                        zwp_virtual_keyboard_v1_modifiers(keyboard_, modifiers_, 0, 0, 0);
                    }
                }
            }
        }
        if (!session_.roundtrip()) return Outcome::failed("the Wayland compositor went away");
        return Outcome::ok();
    });
}

}  // namespace korvel::platform
