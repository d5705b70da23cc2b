#include "platform/delivery/DesktopDelivery.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Keyboard.h"

namespace korvel::platform {
namespace {

struct Win32Delivery {
    std::unique_ptr<Win32Keyboard> keyboard;
    std::unique_ptr<Win32Clipboard> clipboard;
    std::unique_ptr<input::KeystrokeDelivery> delivery;  // last: destroyed first
};

}  // namespace

// The hot key is RegisterHotKey's: `storage` has no part in it here.
input::DeliveryHandle openDesktopDelivery(const std::filesystem::path&) {
    input::DeliveryHandle typing;
    auto d = std::make_shared<Win32Delivery>();
    // The clipboard's owner is a window of ours; without it nothing is typed.
    d->clipboard = Win32Clipboard::open(&typing.error);
    if (!d->clipboard) return typing;
    d->keyboard = std::make_unique<Win32Keyboard>();
    d->delivery = std::make_unique<input::KeystrokeDelivery>(*d->keyboard, d->clipboard.get());
    typing.delivery = std::shared_ptr<input::KeystrokeDelivery>(d, d->delivery.get());
    typing.ownClipboard = true;
    return typing;
}

}  // namespace korvel::platform
