#include "platform/win32/DesktopDelivery.h"

namespace korvel::platform {

std::unique_ptr<DesktopDelivery> openDesktopDelivery(std::string* error) {
    auto d = std::make_unique<DesktopDelivery>();
    d->keyboard = std::make_unique<Win32Keyboard>();
    d->clipboard = Win32Clipboard::open(error);
    if (!d->clipboard) return nullptr;
    d->delivery = std::make_unique<input::KeystrokeDelivery>(*d->keyboard, d->clipboard.get());
    return d;
}

}  // namespace korvel::platform
