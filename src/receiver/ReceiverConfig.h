#pragma once
// What a front end tells the receiver about this run and this platform.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "announce/ConnectionCode.h"
#include "announce/PublicAddress.h"
#include "input/DeliveryHandle.h"

namespace korvel::receiver {

using DeliveryHandle = input::DeliveryHandle;

struct ReceiverConfig {
    std::filesystem::path storage;  // holds config.ini and data/content.db
    std::optional<int> port;        // listen here for this run instead of the stored port
    // Fetches a URL as GBK text (empty on failure); none: no update check and no lookup.
    std::function<std::string(const std::string& url)> fetch;
    // Where the update text is; empty: no update check.
    std::string updateUrl;
    // Where the public address is asked for; none: no lookup.
    std::optional<announce::AddressEndpoints> addressEndpoints;
    // The computer's addresses and the code's picture; unset: the real ones.
    std::function<std::vector<std::string>()> localAddresses;
    std::function<qr::QrResult<std::vector<uint8_t>>(std::string_view, announce::PictureSize)>
        picture;
    announce::PictureSize pictureSize;
    // The firewall tool, started on the first run; empty: none.
    std::filesystem::path firewallTool;
    std::function<void(const std::filesystem::path&)> startProgram;
    // Listen only once the history database is open, and not at all when it
    // cannot be: a receiver that ends on that failure never serves a phone.
    bool listenAfterDatabase = false;
    // Opens delivery on this desktop; unset: none.
    std::function<DeliveryHandle()> openDelivery;
};

}  // namespace korvel::receiver
