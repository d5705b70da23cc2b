#include "platform/x11/XTestTypist.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <thread>

namespace korvel::platform {

using Clock = std::chrono::steady_clock;

XTestTypist::XTestTypist(Display* display, std::chrono::milliseconds quiet)
    : display_(display), quiet_(quiet) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return;
    int opcode = 0, xkbError = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    if (!XkbQueryExtension(display_, &opcode, &xkbEventBase_, &xkbError, &major, &minor)) return;
    // Layout changes (setxkbmap, our own bindings) arrive as events we check before each batch.
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    loadKeymap();
    usable_ = xkb_ != nullptr;
}

XTestTypist::~XTestTypist() {
    if (usable_) restoreNow();
    if (xkb_) XkbFreeKeyboard(xkb_, XkbAllComponentsMask, True);
    if (modmap_) XFreeModifiermap(modmap_);
}

void XTestTypist::loadKeymap() {
    if (xkb_) XkbFreeKeyboard(xkb_, XkbAllComponentsMask, True);
    if (modmap_) XFreeModifiermap(modmap_);
    xkb_ =
        XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
    modmap_ = XGetModifierMapping(display_);
    spares_.clear();
    isSpare_.fill(false);
    if (!xkb_) return;
    dropStaleBindings();
    std::set<KeyCode> ours;
    for (const auto& [ks, b] : bound_) ours.insert(b.keycode);
    for (int kc = xkb_->min_key_code; kc <= xkb_->max_key_code; ++kc) {
        const auto code = static_cast<KeyCode>(kc);
        if (ours.count(code) || (XkbKeyNumGroups(xkb_, kc) == 0 && xkb_->map->modmap[kc] == 0)) {
            spares_.push_back(code);
            isSpare_[code] = true;
        }
    }
}

void XTestTypist::dropStaleBindings() {
    // A new layout (setxkbmap) replaces our bindings; forget those it overwrote.
    for (auto it = bound_.begin(); it != bound_.end();) {
        const KeyCode kc = it->second.keycode;
        const bool intact =
            XkbKeyNumGroups(xkb_, kc) >= 1 && XkbKeySymsPtr(xkb_, kc)[0] == it->first;
        it = intact ? std::next(it) : bound_.erase(it);
    }
}

void XTestTypist::refreshIfChanged() {
    bool changed = false;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) changed = true;
        if (event.type == xkbEventBase_) {
            const auto* any = reinterpret_cast<XkbAnyEvent*>(&event);
            if (any->xkb_type == XkbMapNotify || any->xkb_type == XkbNewKeyboardNotify)
                changed = true;
        }
    }
    if (changed) loadKeymap();
}

bool XTestTypist::resolve(KeySym keysym, unsigned group, unsigned lockedMods, Resolved& out) const {
    for (unsigned extra : {0u, static_cast<unsigned>(ShiftMask)}) {
        const unsigned state = XkbBuildCoreState(lockedMods | extra, group);
        for (int kc = xkb_->min_key_code; kc <= xkb_->max_key_code; ++kc) {
            // Spare keycodes are ours to rebind: what the cached keymap says
            // of them may be stale already.
            if (XkbKeyNumGroups(xkb_, kc) == 0 || isSpare_[kc]) continue;
            unsigned consumed = 0;
            KeySym produced = NoSymbol;
            if (!XkbTranslateKeyCode(xkb_, static_cast<KeyCode>(kc), state, &consumed, &produced))
                continue;
            if (produced == keysym) {
                out = {static_cast<KeyCode>(kc), extra != 0};
                return true;
            }
        }
    }
    return false;
}

void XTestTypist::releaseHeldModifiers() {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    const int count = 8 * modmap_->max_keypermod;
    for (int i = 0; i < count; ++i) {
        const KeyCode kc = modmap_->modifiermap[i];
        if (kc != 0 && (keys[kc / 8] & (1 << (kc % 8)))) XTestFakeKeyEvent(display_, kc, False, 0);
    }
}

void XTestTypist::press(KeyCode keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, 0);
}

void XTestTypist::bind(const std::vector<std::pair<KeyCode, KeySym>>& bindings) {
    // One request per run of neighbouring keycodes: every request makes each
    // client reload its keymap.
    auto sorted = bindings;
    std::sort(sorted.begin(), sorted.end());
    size_t i = 0;
    while (i < sorted.size()) {
        size_t j = i + 1;
        while (j < sorted.size() && sorted[j].first == sorted[j - 1].first + 1) ++j;
        // Two equal symbols per keycode: a single letter would be read as the
        // pair (lower case, upper case) and type in lower case without Shift.
        std::vector<KeySym> syms;
        for (size_t k = i; k < j; ++k) syms.insert(syms.end(), 2, sorted[k].second);
        XChangeKeyboardMapping(display_, sorted[i].first, 2, syms.data(), static_cast<int>(j - i));
        i = j;
    }
}

int XTestTypist::keycodeOf(KeySym keysym) { return XKeysymToKeycode(display_, keysym); }

std::optional<Clock::time_point> XTestTypist::restoreDue() const {
    if (bound_.empty()) return std::nullopt;
    return lastTyping_ + quiet_;
}

bool XTestTypist::restoreIfQuiet() {
    if (bound_.empty()) return true;
    if (Clock::now() < lastTyping_ + quiet_) return false;
    restoreNow();
    return true;
}

void XTestTypist::restoreNow() {
    if (bound_.empty()) return;
    refreshIfChanged();  // skip keycodes a new layout has already taken back
    std::vector<std::pair<KeyCode, KeySym>> empty;
    for (const auto& [ks, b] : bound_) empty.emplace_back(b.keycode, NoSymbol);
    bound_.clear();
    bind(empty);
    XSync(display_, False);
}

input::Outcome XTestTypist::type(std::span<const KeyAction> actions) {
    if (!usable_)
        return input::Outcome::failed("the X server lacks the XTEST or XKEYBOARD extension");
    refreshIfChanged();
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    const unsigned group = state.group;
    const unsigned locked = state.locked_mods;
    releaseHeldModifiers();

    Resolved shift;
    const bool haveShift =
        resolve(XK_Shift_L, group, 0, shift) || resolve(XK_Shift_R, group, 0, shift);
    std::string missingText;

    size_t begin = 0;
    while (begin < actions.size()) {
        // One chunk: as many actions as the spare keycodes can cover.
        std::map<KeySym, Resolved> resolved;
        std::vector<std::pair<KeyCode, KeySym>> bindings;
        std::set<KeyCode> usedHere;
        size_t end = begin;
        for (; end < actions.size(); ++end) {
            const KeySym ks = actions[end].keysym;
            if (ks == NoSymbol || resolved.count(ks)) continue;
            if (const auto b = bound_.find(ks); b != bound_.end()) {
                resolved[ks] = {b->second.keycode, false};
                usedHere.insert(b->second.keycode);
                continue;
            }
            Resolved r;
            // A key press (Ctrl+V, Enter, arrows) is the key itself: Caps Lock
            // must not turn it into a shifted one (Ctrl+Shift+V pastes "special").
            const bool keyPress = actions[end].kind != KeyAction::Kind::Tap;
            if (resolve(ks, group, keyPress ? 0 : locked, r) && (!r.shift || haveShift)) {
                if (keyPress) r.shift = false;
                resolved[ks] = r;
                continue;
            }
            // A free spare, or else the binding pressed longest ago once it has been quiet.
            std::optional<KeyCode> spare;
            for (KeyCode kc : spares_) {
                const bool taken = std::any_of(bound_.begin(), bound_.end(), [&](const auto& e) {
                    return e.second.keycode == kc;
                });
                if (!taken) {
                    spare = kc;
                    break;
                }
            }
            if (!spare) {
                auto oldest = bound_.end();
                for (auto it = bound_.begin(); it != bound_.end(); ++it)
                    if (!usedHere.count(it->second.keycode) &&
                        (oldest == bound_.end() || it->second.lastPress < oldest->second.lastPress))
                        oldest = it;
                if (oldest == bound_.end()) {
                    if (end == begin || spares_.empty()) {
                        char buf[48];
                        std::snprintf(buf, sizeof buf, " 0x%lx", static_cast<unsigned long>(ks));
                        missingText += buf;
                        resolved[ks] = Resolved{};  // keycode 0: skipped
                        continue;
                    }
                    break;  // every spare serves this chunk: the next chunk rebinds
                }
                std::this_thread::sleep_until(oldest->second.lastPress + quiet_);
                spare = oldest->second.keycode;
                bound_.erase(oldest);
            }
            bindings.emplace_back(*spare, ks);
            bound_[ks] = {*spare, Clock::now()};
            usedHere.insert(*spare);
            resolved[ks] = {*spare, false};
        }
        if (!bindings.empty()) bind(bindings);
        for (size_t i = begin; i < end; ++i) {
            const auto it = resolved.find(actions[i].keysym);
            if (it == resolved.end() || it->second.keycode == 0) continue;
            const Resolved& r = it->second;
            switch (actions[i].kind) {
                case KeyAction::Kind::Tap:
                    if (r.shift) press(shift.keycode, true);
                    press(r.keycode, true);
                    press(r.keycode, false);
                    if (r.shift) press(shift.keycode, false);
                    break;
                case KeyAction::Kind::Down:
                    if (r.shift) press(shift.keycode, true);
                    press(r.keycode, true);
                    break;
                case KeyAction::Kind::Up:
                    press(r.keycode, false);
                    if (r.shift) press(shift.keycode, false);
                    break;
            }
        }
        XSync(display_, False);
        const auto now = Clock::now();
        for (auto& [ks, b] : bound_)
            if (usedHere.count(b.keycode)) b.lastPress = now;
        begin = end;
    }
    lastTyping_ = Clock::now();
    if (!missingText.empty())
        return input::Outcome::failed("no free keycode to type keysym" + missingText);
    return input::Outcome::ok();
}

}  // namespace korvel::platform
