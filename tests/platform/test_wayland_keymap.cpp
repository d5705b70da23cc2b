// The keymap a virtual keyboard uploads, read back by libxkbcommon as a
// compositor reads it: every keysym of a barcode sits on its own keycode at
// the first level, modifier keys set their modifier, and barcodes with more
// distinct characters than one keymap holds are cut into runs in order.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/wayland/Keymap.h"

namespace korvel::platform {
namespace {

struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    explicit Compiled(const std::string& text) {
        keymap.reset(xkb_keymap_new_from_string(
            context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    Keysym at(std::uint32_t evdev) const {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap.get(), evdev + 8, 0, 0, &syms);
        return n == 1 ? syms[0] : 0;
    }
};

std::vector<Keysym> keysymsOf(std::u32string_view text) {
    std::vector<Keysym> out;
    for (char32_t c : text) out.push_back(xkbKeysymForCodePoint(c));
    return out;
}

TEST(WaylandKeymap, EveryKeysymOfABarcodeHasAKeycodeOfItsOwn) {
    const struct {
        const char* name;
        std::vector<Keysym> keysyms;
    } cases[] = {
        {"ascii with repeats", keysymsOf(U"ABC-123-aab")},
        {"chinese", keysymsOf(U"条码试验")},
        {"18 digits", keysymsOf(U"123456789012345678")},
        {"latin-1 and astral", keysymsOf(U"é°\U0001F600")},
        {"keys", {XKB_KEY_Return, XKB_KEY_Tab, XKB_KEY_Left, XKB_KEY_Control_L, XKB_KEY_v}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Keymap map = buildKeymap(c.keysyms);
        Compiled compiled(map.text);
        ASSERT_TRUE(compiled.keymap) << map.text;
        std::set<std::uint32_t> codes;
        for (Keysym ks : c.keysyms) {
            ASSERT_EQ(map.keycodes.count(ks), 1u) << std::hex << ks;
            const std::uint32_t code = map.keycodes.at(ks);
            EXPECT_GE(code, 1u);
            EXPECT_EQ(compiled.at(code), ks) << std::hex << ks;
            codes.insert(code);
        }
        EXPECT_EQ(codes.size(), map.keycodes.size());  // no two keysyms share a key
    }
}

TEST(WaylandKeymap, ModifierKeysSetTheModifierTheCompositorSeesForThem) {
    const std::vector<Keysym> keysyms = {XKB_KEY_Control_L, XKB_KEY_Shift_L, XKB_KEY_Alt_L,
                                         XKB_KEY_v};
    const Keymap map = buildKeymap(keysyms);
    Compiled compiled(map.text);
    ASSERT_TRUE(compiled.keymap);
    const struct {
        Keysym keysym;
        const char* modifier;
    } cases[] = {{XKB_KEY_Control_L, XKB_MOD_NAME_CTRL},
                 {XKB_KEY_Shift_L, XKB_MOD_NAME_SHIFT},
                 {XKB_KEY_Alt_L, XKB_MOD_NAME_ALT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifier);
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
            xkb_state_new(compiled.keymap.get()), xkb_state_unref);
        xkb_state_update_key(state.get(), map.keycodes.at(c.keysym) + 8, XKB_KEY_DOWN);
        const xkb_mod_mask_t mask = xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
        EXPECT_EQ(mask, map.modifiers.at(c.keysym));
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(compiled.keymap.get(), c.modifier);
        EXPECT_EQ(mask, 1u << index);
    }
    EXPECT_EQ(map.modifiers.count(XKB_KEY_v), 0u);
}

TEST(WaylandKeymap, ABarcodeWithMoreCharactersThanOneKeymapHoldsIsCutIntoRunsInOrder) {
    std::vector<KeyStroke> strokes;
    for (Keysym i = 0; i < kKeymapRoom + 60; ++i) strokes.push_back({0x01004E00 + i});
    strokes.push_back({0x01004E00});  // seen in the first run, but the second must hold it too
    const auto runs = keymapRuns(strokes);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), kKeymapRoom);
    EXPECT_EQ(runs[0].data(), strokes.data());
    EXPECT_EQ(runs[1].data(), strokes.data() + kKeymapRoom);
    EXPECT_EQ(runs[1].size(), 61u);
    for (const auto& run : runs) {
        std::vector<Keysym> keysyms;
        for (const auto& s : run) keysyms.push_back(s.keysym);
        const Keymap map = buildKeymap(keysyms);
        Compiled compiled(map.text);
        ASSERT_TRUE(compiled.keymap);
        for (Keysym ks : keysyms) EXPECT_EQ(compiled.at(map.keycodes.at(ks)), ks);
    }
}

TEST(WaylandKeymap, CharactersBecomeTheKeysymsThatTypeThem) {
    const struct {
        char32_t character;
        Keysym keysym;
    } cases[] = {{U'a', XKB_KEY_a},
                 {U'Z', XKB_KEY_Z},
                 {U' ', XKB_KEY_space},
                 {U'\r', XKB_KEY_Return},
                 {U'\n', XKB_KEY_Return},
                 {U'\t', XKB_KEY_Tab},
                 {U'é', XKB_KEY_eacute},
                 {U'条', 0x01000000 + 0x6761},
                 {0x01, 0},
                 {0x85, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.character));
        EXPECT_EQ(xkbKeysymForCodePoint(c.character), c.keysym);
    }
}

}  // namespace
}  // namespace korvel::platform
