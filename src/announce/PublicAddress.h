#pragma once
// The computer's public (WAN) IPv4 address as the product web service sees it.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "announce/ServiceAddress.h"

namespace korvel::announce {

inline constexpr std::string_view kNoAddress = "0.0.0.0";

// GET of a URL to its body as GBK text, empty on failure (http::fetchText).
using FetchText = std::function<std::string(const std::string& url)>;

// True for four decimal numbers 0-255 joined by "." (no signs, no spaces,
// at most three digits each).
bool isDottedIPv4(std::string_view text);

// The candidate without surrounding white space when it is a dotted IPv4
// address, else "0.0.0.0".
std::string acceptCandidate(std::string_view candidate);

// Asks the service: the HTTPS endpoint's answer when it is 8-16 bytes long;
// otherwise the plain endpoint's "URL||left||right" recipe ("#引号" in the
// markers stands for a double quote), whose URL is fetched and cut between
// the markers. "0.0.0.0" when nothing usable comes back.
std::string PublicAddressLookup(const AddressEndpoints& endpoints, const FetchText& fetch);

// The looked-up address, replaced as a whole; empty until a lookup ends.
class PublicAddress {
public:
    std::string get() const;
    void set(std::string address);

private:
    mutable std::mutex mutex_;
    std::string value_;
};

// Runs PublicAddressLookup once on a thread of its own, stores the result in
// `target`, then runs `completion` on that thread. Everything the thread uses
// is held by it, so the caller may detach it; join it to wait for the end.
// Without `fetch`, http::fetchText is used.
std::thread startPublicAddressLookup(std::shared_ptr<PublicAddress> target,
                                     AddressEndpoints endpoints, std::function<void()> completion,
                                     FetchText fetch = {});

}  // namespace korvel::announce
