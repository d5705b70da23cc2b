#pragma once
// How keys reach the compositor: a virtual keyboard of our own (wlroots) or
// KDE's fake input. Either types a batch of keysyms in order and returns once
// the compositor handled them.
#include <span>

#include "input/Outcome.h"
#include "platform/wayland/Keymap.h"

namespace korvel::platform {

class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    virtual input::Outcome type(std::span<const KeyStroke> strokes) = 0;
};

}  // namespace korvel::platform
