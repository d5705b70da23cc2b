#include "platform/x11/X11HotKey.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace korvel::platform {

namespace {

unsigned numLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int mod = 0; mod < 8 && numLock; ++mod)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[mod * map->max_keypermod + k] == numLock) mask = 1u << mod;
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

}  // namespace

std::unique_ptr<X11HotKey> X11HotKey::grab(const char* displayName, std::function<void()> onPress,
                                           input::Outcome* outcome) {
    std::string error;
    auto connection = X11Connection::open(displayName, &error);
    if (!connection) {
        if (outcome) *outcome = input::Outcome::failed(error);
        return nullptr;
    }
    std::unique_ptr<X11HotKey> hotKey(new X11HotKey(std::move(connection), std::move(onPress)));
    const input::Outcome grabbed = hotKey->thread_->call([&] { return hotKey->grabAll(); });
    if (outcome) *outcome = grabbed;
    if (!grabbed.isOk()) return nullptr;
    return hotKey;
}

X11HotKey::X11HotKey(std::unique_ptr<X11Connection> connection, std::function<void()> onPress)
    : connection_(std::move(connection)), onPress_(std::move(onPress)) {
    thread_ =
        std::make_unique<EventThread>(connection_->display(), [this](XEvent& e) { onEvent(e); });
}

X11HotKey::~X11HotKey() {
    thread_->call([this] { ungrabAll(); });
    thread_.reset();
}

input::Outcome X11HotKey::grabAll() {
    Display* display = connection_->display();
    keycode_ = XKeysymToKeycode(display, XK_Home);
    if (keycode_ == 0) return input::Outcome::failed("the keyboard has no Home key");
    // Held down, Home repeats as presses only; the first one counts.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    const unsigned numLock = numLockMask(display);
    X11ErrorTrap trap(display);
    for (unsigned mods : {0u, static_cast<unsigned>(LockMask), numLock, LockMask | numLock})
        XGrabKey(display, keycode_, mods, connection_->root(), False, GrabModeAsync, GrabModeAsync);
    const int error = trap.finish();
    if (error == Success) return input::Outcome::ok();
    ungrabAll();
    keycode_ = 0;
    if (error == BadAccess)
        return input::Outcome::failed("the Home key is held by another program");
    return input::Outcome::failed("the Home key could not be taken (X error " +
                                  std::to_string(error) + ")");
}

void X11HotKey::ungrabAll() {
    if (keycode_ == 0) return;
    Display* display = connection_->display();
    const unsigned numLock = numLockMask(display);
    X11ErrorTrap trap(display);
    for (unsigned mods : {0u, static_cast<unsigned>(LockMask), numLock, LockMask | numLock})
        XUngrabKey(display, keycode_, mods, connection_->root());
    trap.finish();
}

void X11HotKey::onEvent(XEvent& event) {
    if (event.type == KeyPress && static_cast<int>(event.xkey.keycode) == keycode_) {
        if (down_) return;
        down_ = true;
        if (onPress_) onPress_();
    } else if (event.type == KeyRelease && static_cast<int>(event.xkey.keycode) == keycode_) {
        down_ = false;
    }
}

}  // namespace korvel::platform
