#include "platform/wayland/KeyPositions.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>

namespace korvel::platform {

namespace {

constexpr std::uint32_t kEvdevOffset = 8;  // XKB keycode = evdev code + 8
constexpr std::uint32_t kLeftShift = 42;
constexpr std::uint32_t kRightAlt = 100;  // AltGr (ISO_Level3_Shift) where the layout has one

// Modifier keys tried around each key, fewest first: a character is typed
// without modifiers wherever that is possible.
const std::array<std::vector<std::uint32_t>, 4> kHeld = {
    {{}, {kLeftShift}, {kRightAlt}, {kLeftShift, kRightAlt}}};

struct XkbDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
template <typename T>
using XkbPtr = std::unique_ptr<T, XkbDeleter>;

// The modifier mask of the lock keys that are on.
xkb_mod_mask_t lockedMask(xkb_keymap* keymap, Locks locks) {
    xkb_mod_mask_t mask = 0;
    const std::pair<bool, const char*> named[] = {{locks.caps, XKB_MOD_NAME_CAPS},
                                                  {locks.num, XKB_MOD_NAME_NUM}};
    for (const auto& [on, name] : named) {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, name);
        if (on && index != XKB_MOD_INVALID) mask |= xkb_mod_mask_t{1} << index;
    }
    return mask;
}

// The keysym `key` gives in layout `group` with `held` down and `locked` on;
// 0 when none, or when the held keys make it a shortcut (Control or Alt active).
Keysym symbolOf(xkb_keymap* keymap, xkb_layout_index_t group, xkb_mod_mask_t locked,
                const std::vector<std::uint32_t>& held, xkb_keycode_t key) {
    XkbPtr<xkb_state> state(xkb_state_new(keymap));
    if (!state) return 0;
    xkb_state_update_mask(state.get(), 0, 0, locked, 0, 0, group);
    for (const std::uint32_t h : held)
        xkb_state_update_key(state.get(), h + kEvdevOffset, XKB_KEY_DOWN);
    for (const char* shortcut : {XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT})
        if (xkb_state_mod_name_is_active(state.get(), shortcut, XKB_STATE_MODS_EFFECTIVE) > 0)
            return 0;
    return xkb_state_key_get_one_sym(state.get(), key);
}

}  // namespace

std::unique_ptr<KeyPositions> KeyPositions::compile(const std::string& keymapText, Locks locks) {
    XkbPtr<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (!context) return nullptr;
    XkbPtr<xkb_keymap> keymap(xkb_keymap_new_from_string(
        context.get(), keymapText.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return nullptr;
    std::unique_ptr<KeyPositions> made(new KeyPositions);
    const xkb_layout_index_t groups = xkb_keymap_num_layouts(keymap.get());
    const xkb_mod_mask_t locked = lockedMask(keymap.get(), locks);
    const xkb_keycode_t first =
        std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap.get()), kEvdevOffset);
    for (const auto& held : kHeld)
        for (xkb_keycode_t key = first; key <= xkb_keymap_max_keycode(keymap.get()); ++key) {
            const std::uint32_t evdev = key - kEvdevOffset;
            if (std::find(held.begin(), held.end(), evdev) != held.end()) continue;
            Keysym common = symbolOf(keymap.get(), 0, locked, held, key);
            for (xkb_layout_index_t g = 1; common != 0 && g < groups; ++g)
                if (symbolOf(keymap.get(), g, locked, held, key) != common) common = 0;
            if (common == 0) continue;
            const KeyPosition position{evdev, held};
            made->byKeysym_.emplace(common, position);
            if (const char32_t c = xkb_keysym_to_utf32(common))
                made->byCharacter_.emplace(c, position);
        }
    return made;
}

std::optional<KeyPosition> KeyPositions::find(Keysym keysym) const {
    if (const char32_t c = xkb_keysym_to_utf32(keysym)) {
        const auto found = byCharacter_.find(c);
        if (found != byCharacter_.end()) return found->second;
        return std::nullopt;
    }
    const auto found = byKeysym_.find(keysym);
    if (found != byKeysym_.end()) return found->second;
    return std::nullopt;
}

}  // namespace korvel::platform
