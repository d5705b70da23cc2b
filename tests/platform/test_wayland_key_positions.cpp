// Key positions in a keymap the compositor owns (KDE's fake input): each
// character is found on the key, and with the modifier keys, that give it in
// every layout of the keymap with the lock keys that are on; where the
// layouts disagree or none has it, it has no position (it would otherwise
// arrive as another character).
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/wayland/KeyPositions.h"

namespace korvel::platform {
namespace {

// The keymap text a compositor sends for `layouts` ("us", "us,de").
std::string keymapText(const char* layouts) {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref);
    const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    if (!keymap) return {};
    std::unique_ptr<char, decltype(&free)> text(
        xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), free);
    return text.get();
}

TEST(KeyPositions, EachKeysymIsFoundWhereEveryLayoutGivesIt) {
    constexpr Locks kCaps{true, false};
    const struct {
        const char* layouts;
        Keysym keysym;
        std::optional<KeyPosition> expected;
        Locks locks = {};
    } cases[] = {
        {"us", XKB_KEY_a, KeyPosition{KEY_A, {}}},
        {"us", XKB_KEY_A, KeyPosition{KEY_A, {KEY_LEFTSHIFT}}},
        {"us", XKB_KEY_at, KeyPosition{KEY_2, {KEY_LEFTSHIFT}}},
        {"us", XKB_KEY_minus, KeyPosition{KEY_MINUS, {}}},
        {"us", XKB_KEY_Return, KeyPosition{KEY_ENTER, {}}},
        {"us", XKB_KEY_Control_L, KeyPosition{KEY_LEFTCTRL, {}}},
        {"us", 0x01000000 + U'条', std::nullopt},  // no layout key: pasted instead
        {"us", XKB_KEY_eacute, std::nullopt},
        // The German layout swaps y and z and puts @ on AltGr+Q.
        {"de", XKB_KEY_y, KeyPosition{KEY_Z, {}}},
        {"de", XKB_KEY_Z, KeyPosition{KEY_Y, {KEY_LEFTSHIFT}}},
        {"de", XKB_KEY_at, KeyPosition{KEY_Q, {KEY_RIGHTALT}}},
        {"de", XKB_KEY_minus, KeyPosition{KEY_SLASH, {}}},
        // A Unicode keysym finds the layout's own keysym of the same character.
        {"de", 0x01000000 + U'ä', KeyPosition{KEY_APOSTROPHE, {}}},
        // French digits need Shift.
        {"fr", XKB_KEY_1, KeyPosition{KEY_1, {KEY_LEFTSHIFT}}},
        // Two layouts, and no one says which is active: only what both agree on.
        {"us,de", XKB_KEY_a, KeyPosition{KEY_A, {}}},
        {"us,de", XKB_KEY_y, std::nullopt},
        {"us,de", XKB_KEY_z, std::nullopt},
        {"us,de", XKB_KEY_Return, KeyPosition{KEY_ENTER, {}}},
        // Caps Lock on: letters swap their levels, digits do not.
        {"us", XKB_KEY_a, KeyPosition{KEY_A, {KEY_LEFTSHIFT}}, kCaps},
        {"us", XKB_KEY_A, KeyPosition{KEY_A, {}}, kCaps},
        {"us", XKB_KEY_1, KeyPosition{KEY_1, {}}, kCaps},
        {"de", XKB_KEY_y, KeyPosition{KEY_Z, {KEY_LEFTSHIFT}}, kCaps},
    };
    for (const auto& c : cases) {
        char name[64] = {};
        xkb_keysym_get_name(c.keysym, name, sizeof name);
        SCOPED_TRACE(std::string(c.layouts) + " " + name + (c.locks.caps ? " caps" : ""));
        const std::string text = keymapText(c.layouts);
        ASSERT_FALSE(text.empty());
        const auto positions = KeyPositions::compile(text, c.locks);
        ASSERT_TRUE(positions);
        const auto found = positions->find(c.keysym);
        EXPECT_EQ(found.has_value(), c.expected.has_value());
        if (found && c.expected) {
            EXPECT_EQ(found->key, c.expected->key);
            EXPECT_EQ(found->held, c.expected->held);
        }
    }
}

TEST(KeyPositions, AKeymapThatDoesNotCompileHasNone) {
    EXPECT_FALSE(KeyPositions::compile("xkb_keymap { nonsense"));
}

}  // namespace
}  // namespace korvel::platform
