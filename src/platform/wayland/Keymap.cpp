#include "platform/wayland/Keymap.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <set>

namespace korvel::platform {

namespace {

// XKB's real modifiers have fixed bits.
constexpr std::uint32_t kShiftMask = 1u << 0;
constexpr std::uint32_t kControlMask = 1u << 2;
constexpr std::uint32_t kMod1Mask = 1u << 3;

std::uint32_t modifierOf(Keysym keysym) {
    switch (keysym) {
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return kShiftMask;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return kControlMask;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
            return kMod1Mask;
        default:
            return 0;
    }
}

const char* modifierName(std::uint32_t mask) {
    return mask == kShiftMask ? "Shift" : mask == kControlMask ? "Control" : "Mod1";
}

std::string keysymName(Keysym keysym) {
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0) return "NoSymbol";
    return name;
}

}  // namespace

Keymap buildKeymap(std::span<const Keysym> keysyms) {
    Keymap map;
    std::string codes, symbols, modifiers;
    std::uint32_t next = 1;
    for (const Keysym keysym : keysyms) {
        if (keysym == 0 || map.keycodes.count(keysym) || map.keycodes.size() >= kKeymapRoom)
            continue;
        const std::uint32_t evdev = next++;
        map.keycodes[keysym] = evdev;
        const std::string key = "<K" + std::to_string(evdev) + ">";
        codes += "        " + key + " = " + std::to_string(evdev + 8) + ";\n";
        symbols += "        key " + key + " { [ " + keysymName(keysym) + " ] };\n";
        if (const std::uint32_t mask = modifierOf(keysym)) {
            map.modifiers[keysym] = mask;
            modifiers +=
                std::string("        modifier_map ") + modifierName(mask) + " { " + key + " };\n";
        }
    }
    map.text =
        "xkb_keymap {\n"
        "    xkb_keycodes \"korvel\" {\n"
        "        minimum = 8;\n"
        "        maximum = 255;\n" +
        codes +
        "    };\n"
        "    xkb_types \"korvel\" { include \"complete\" };\n"
        "    xkb_compatibility \"korvel\" { include \"complete\" };\n"
        "    xkb_symbols \"korvel\" {\n" +
        symbols + modifiers +
        "    };\n"
        "};\n";
    return map;
}

std::vector<std::span<const KeyStroke>> keymapRuns(std::span<const KeyStroke> strokes) {
    std::vector<std::span<const KeyStroke>> runs;
    std::size_t begin = 0;
    std::set<Keysym> seen;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        if (!seen.count(strokes[i].keysym) && seen.size() == kKeymapRoom) {
            runs.push_back(strokes.subspan(begin, i - begin));
            begin = i;
            seen.clear();
        }
        seen.insert(strokes[i].keysym);
    }
    if (begin < strokes.size()) runs.push_back(strokes.subspan(begin));
    return runs;
}

Keysym xkbKeysymForVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return XKB_KEY_a + (vk - 'A');  // unshifted, as a key
    if (vk >= '0' && vk <= '9') return XKB_KEY_0 + (vk - '0');
    if (vk >= 112 && vk <= 123) return XKB_KEY_F1 + (vk - 112);
    switch (vk) {
        case 8:
            return XKB_KEY_BackSpace;
        case 9:
            return XKB_KEY_Tab;
        case 13:
            return XKB_KEY_Return;
        case 16:
            return XKB_KEY_Shift_L;
        case 17:
            return XKB_KEY_Control_L;
        case 18:
            return XKB_KEY_Alt_L;
        case 27:
            return XKB_KEY_Escape;
        case 32:
            return XKB_KEY_space;
        case 33:
            return XKB_KEY_Prior;
        case 34:
            return XKB_KEY_Next;
        case 35:
            return XKB_KEY_End;
        case 36:
            return XKB_KEY_Home;
        case 37:
            return XKB_KEY_Left;
        case 38:
            return XKB_KEY_Up;
        case 39:
            return XKB_KEY_Right;
        case 40:
            return XKB_KEY_Down;
        case 45:
            return XKB_KEY_Insert;
        case 46:
            return XKB_KEY_Delete;
        case 186:
            return XKB_KEY_semicolon;
        case 187:
            return XKB_KEY_equal;
        case 188:
            return XKB_KEY_comma;
        case 189:
            return XKB_KEY_minus;
        case 190:
            return XKB_KEY_period;
        case 191:
            return XKB_KEY_slash;
        case 192:
            return XKB_KEY_grave;
        case 219:
            return XKB_KEY_bracketleft;
        case 220:
            return XKB_KEY_backslash;
        case 221:
            return XKB_KEY_bracketright;
        case 222:
            return XKB_KEY_apostrophe;
        default:
            return 0;
    }
}

Keysym xkbKeysymForCodePoint(char32_t cp) {
    switch (cp) {
        case 0x08:
            return XKB_KEY_BackSpace;
        case 0x09:
            return XKB_KEY_Tab;
        case 0x0A:
        case 0x0D:
            return XKB_KEY_Return;
        case 0x1B:
            return XKB_KEY_Escape;
        case 0x7F:
            return XKB_KEY_Delete;
        default:
            break;
    }
    if (cp < 0x20 || (cp >= 0x80 && cp < 0xA0) || cp > 0x10FFFF) return 0;
    if (cp < 0x100) return cp;
    return 0x01000000 + cp;
}

}  // namespace korvel::platform
