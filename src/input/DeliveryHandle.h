#pragma once
// Keystroke delivery on a desktop as a platform hands it to the receiver, with
// whatever backs it kept alive.
#include <memory>
#include <string>

#include "input/KeystrokeDelivery.h"

namespace korvel::input {

struct DeliveryHandle {
    // Owns the backends it types through (torn down after it). Null: no typing here.
    std::shared_ptr<KeystrokeDelivery> delivery;
    bool ownClipboard = false;  // delivery puts barcodes on the clipboard itself
    std::string error;          // why there is none
    std::string route;          // how typing goes, when the user should know (UTF-8)
};

}  // namespace korvel::input
