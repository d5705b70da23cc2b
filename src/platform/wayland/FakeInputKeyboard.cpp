#include "platform/wayland/FakeInputKeyboard.h"

#include <korvel-protocols/fake-input-client.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <vector>

#include "text/Gbk.h"

namespace korvel::platform {

using input::Outcome;

namespace {

// How long a target may take to fetch a paste before the rest of the batch is given up.
constexpr std::chrono::milliseconds kPasteLimit{1000};

struct KeyEdge {
    std::uint32_t code;
    bool down;
};

void press(const KeyPosition& p, KeyStroke::Kind kind, std::vector<KeyEdge>* edges) {
    if (kind != KeyStroke::Kind::Up) {
        for (const std::uint32_t h : p.held) edges->push_back({h, true});
        edges->push_back({p.key, true});
    }
    if (kind != KeyStroke::Kind::Down) {
        edges->push_back({p.key, false});
        for (auto h = p.held.rbegin(); h != p.held.rend(); ++h) edges->push_back({*h, false});
    }
}

void appendUtf8(char32_t c, std::string* out) {
    char buffer[8] = {};
    xkb_keysym_to_utf8(xkb_utf32_to_keysym(c), buffer, sizeof buffer);
    *out += buffer;
}

}  // namespace

// Keys sent as they are, or a text pasted with the keys that paste it.
struct FakeInputKeyboard::Step {
    std::vector<KeyEdge> keys;
    std::string pasted;  // UTF-8; empty for plain keys
};

std::unique_ptr<FakeInputKeyboard> FakeInputKeyboard::bind(WaylandSession& session,
                                                           DataControlClipboard* clipboard,
                                                           std::string* error) {
    const WaylandGlobal global = session.global("org_kde_kwin_fake_input");
    if (!global || global.version < ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION) {
        if (error)
            *error = global ? "KWin's fake input is too old to send keys"
                            : "the compositor lets this program send no keys: no virtual "
                              "keyboard, no KDE fake input (KWin offers it only to a program "
                              "whose installed .desktop entry lists org_kde_kwin_fake_input in "
                              "X-KDE-Wayland-Interfaces)";
        return nullptr;
    }
    auto keymap = SeatKeymap::bind(session);
    if (!keymap) {
        if (error) *error = "the compositor offers no seat";
        return nullptr;
    }
    auto* input = static_cast<org_kde_kwin_fake_input*>(
        session.bind("org_kde_kwin_fake_input", &org_kde_kwin_fake_input_interface,
                     ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION));
    org_kde_kwin_fake_input_authenticate(input, "Korvel",
                                         "types the barcodes scanned with a phone");
    return std::unique_ptr<FakeInputKeyboard>(new FakeInputKeyboard(
        session, input, std::move(keymap), KeyLocks::bind(session), clipboard));
}

FakeInputKeyboard::FakeInputKeyboard(WaylandSession& session, org_kde_kwin_fake_input* input,
                                     std::unique_ptr<SeatKeymap> keymap,
                                     std::unique_ptr<KeyLocks> locks,
                                     DataControlClipboard* clipboard)
    : session_(session),
      input_(input),
      keymap_(std::move(keymap)),
      locks_(std::move(locks)),
      clipboard_(clipboard) {}

FakeInputKeyboard::~FakeInputKeyboard() {
    session_.call([this] {
        org_kde_kwin_fake_input_destroy(input_);
        session_.roundtrip();
    });
}

void FakeInputKeyboard::key(std::uint32_t code, bool down) {
    org_kde_kwin_fake_input_keyboard_key(
        input_, code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

Outcome FakeInputKeyboard::plan(std::span<const KeyStroke> strokes, std::vector<Step>* steps) {
    // The layout may have changed since the last batch: its keymap is read first.
    if (!session_.roundtrip()) return Outcome::failed("the Wayland compositor went away");
    if (keymap_->text().empty())
        return Outcome::failed("the compositor has not told the keyboard layout");
    const Locks locks = locks_ ? locks_->now() : Locks{};
    if (!positions_ || positionsOf_ != keymap_->generation() || positionsLocks_ != locks) {
        positions_ = KeyPositions::compile(keymap_->text(), locks);
        keyPositions_ = KeyPositions::compile(keymap_->text());
        positionsOf_ = keymap_->generation();
        positionsLocks_ = locks;
        if (!positions_ || !keyPositions_)
            return Outcome::failed("the compositor's keyboard layout cannot be read");
    }
    std::optional<KeyPosition> control, v;
    for (const KeyStroke& s : strokes) {
        // A character is what the key gives now; a key held with others (Ctrl+V)
        // is the key itself, which Caps Lock does not move to another level.
        const KeyPositions& table = s.kind == KeyStroke::Kind::Tap ? *positions_ : *keyPositions_;
        if (auto p = table.find(s.keysym)) {
            if (steps->empty() || !steps->back().pasted.empty()) steps->emplace_back();
            press(*p, s.kind, &steps->back().keys);
            continue;
        }
        const char32_t c = xkb_keysym_to_utf32(s.keysym);
        char name[64] = {};
        xkb_keysym_get_name(s.keysym, name, sizeof name);
        if (c == 0 || s.kind != KeyStroke::Kind::Tap)
            return Outcome::failed(std::string("no key gives ") + name +
                                   " in the keyboard layout: the barcode was stored but not typed");
        if (!clipboard_)
            return Outcome::failed(std::string("the keyboard layout has no key for ") + name +
                                   " and the compositor offers no clipboard to paste it: the "
                                   "barcode was stored but not typed");
        if (!control) {
            control = keyPositions_->find(XKB_KEY_Control_L);
            v = keyPositions_->find(XKB_KEY_v);
            if (!control || !v)
                return Outcome::failed(
                    "the keyboard layout has no Ctrl+V to paste with: the barcode was stored "
                    "but not typed");
        }
        // Consecutive characters are pasted at once.
        if (steps->empty() || steps->back().pasted.empty()) {
            steps->emplace_back();
            press(*control, KeyStroke::Kind::Down, &steps->back().keys);
            press(*v, KeyStroke::Kind::Tap, &steps->back().keys);
            press(*control, KeyStroke::Kind::Up, &steps->back().keys);
        }
        appendUtf8(c, &steps->back().pasted);
    }
    return Outcome::ok();
}

Outcome FakeInputKeyboard::type(std::span<const KeyStroke> strokes) {
    std::vector<Step> steps;
    if (Outcome planned = session_.call([&] { return plan(strokes, &steps); }); !planned.isOk())
        return planned;
    const std::string before = clipboard_ ? clipboard_->text() : std::string();
    bool pasted = false;
    Outcome outcome = Outcome::ok();
    for (const Step& step : steps) {
        std::uint64_t served = 0;
        if (!step.pasted.empty()) {
            outcome = clipboard_->setText(text::utf8ToGbk(step.pasted));
            if (!outcome.isOk()) break;
            pasted = true;
            served = clipboard_->servedCount();  // fetches of the text before do not count
        }
        outcome = session_.call([&]() -> Outcome {
            for (const KeyEdge& e : step.keys) key(e.code, e.down);
            if (!session_.roundtrip()) return Outcome::failed("the Wayland compositor went away");
            return Outcome::ok();
        });
        if (!outcome.isOk()) break;
        // What follows must not overtake the pasted text.
        if (!step.pasted.empty() && !clipboard_->waitServed(served, kPasteLimit)) {
            outcome = Outcome::failed(
                "the window did not take the pasted characters: the rest of the barcode was "
                "not typed");
            break;
        }
    }
    // The clipboard holds the barcode again, not the piece pasted last.
    if (pasted && !before.empty()) clipboard_->setText(before);
    return outcome;
}

}  // namespace korvel::platform
