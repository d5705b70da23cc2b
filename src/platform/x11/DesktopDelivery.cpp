#include "platform/x11/DesktopDelivery.h"

#include <cstdlib>

namespace korvel::platform {

std::unique_ptr<DesktopDelivery> openDesktopDelivery(const char* displayName, std::string* error) {
    if (!displayName) {
        const char* env = std::getenv("DISPLAY");
        if (!env || !*env) {
            if (error) *error = "no X display (DISPLAY is not set)";
            return nullptr;
        }
    }
    auto d = std::make_unique<DesktopDelivery>();
    d->keyboard = X11Keyboard::open(displayName, error);
    if (!d->keyboard) return nullptr;
    d->clipboard = X11Clipboard::open(displayName, error);
    if (!d->clipboard) return nullptr;
    d->delivery = std::make_unique<input::KeystrokeDelivery>(*d->keyboard, d->clipboard.get());
    return d;
}

}  // namespace korvel::platform
