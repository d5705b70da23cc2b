#include "announce/PublicAddress.h"

#include "http/HttpFetch.h"
#include "text/HalfWidth.h"

namespace korvel::announce {
namespace {

// "#引号" in GBK: stands for a double quote inside the page markers.
constexpr std::string_view kQuoteWord = "#\xD2\xFD\xBA\xC5";

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::string_view::npos;
         start = at + from.size()) {
        out.append(text.substr(start, at - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

std::string betweenMarkers(std::string_view page, std::string_view left, std::string_view right) {
    const size_t l = page.find(left);
    if (l == std::string_view::npos) return {};
    const size_t start = l + left.size();
    const size_t r = page.find(right, start);
    if (r == std::string_view::npos) return {};
    return std::string(page.substr(start, r - start));
}

}  // namespace

bool isDottedIPv4(std::string_view text) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4) {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (parts == 4) return i == text.size();
        if (i >= text.size() || text[i] != '.') return false;
        ++i;
    }
}

std::string acceptCandidate(std::string_view candidate) {
    const char* space = " \t\r\n\v\f";
    const size_t first = candidate.find_first_not_of(space);
    if (first == std::string_view::npos) return std::string(kNoAddress);
    const std::string_view trimmed =
        candidate.substr(first, candidate.find_last_not_of(space) - first + 1);
    return isDottedIPv4(trimmed) ? std::string(trimmed) : std::string(kNoAddress);
}

std::string PublicAddressLookup(const AddressEndpoints& endpoints, const FetchText& fetch) {
    const std::string direct = fetch(endpoints.address);
    if (direct.size() >= 8 && direct.size() <= 16) return acceptCandidate(direct);

    const std::string recipe = fetch(endpoints.addressPage);
    const std::vector<std::string> fields = text::splitFields(recipe, "||");
    if (fields.size() < 3) return std::string(kNoAddress);
    const std::string left = replaceAll(fields[1], kQuoteWord, "\"");
    const std::string right = replaceAll(fields[2], kQuoteWord, "\"");
    const std::string page = fetch(fields[0]);
    return acceptCandidate(betweenMarkers(page, left, right));
}

std::string PublicAddress::get() const {
    std::lock_guard lock(mutex_);
    return value_;
}

void PublicAddress::set(std::string address) {
    std::lock_guard lock(mutex_);
    value_ = std::move(address);
}

std::thread startPublicAddressLookup(std::shared_ptr<PublicAddress> target,
                                     AddressEndpoints endpoints, std::function<void()> completion,
                                     FetchText fetch) {
    if (!fetch) fetch = [](const std::string& url) { return http::fetchText(url); };
    return std::thread([target = std::move(target), endpoints = std::move(endpoints),
                        completion = std::move(completion), fetch = std::move(fetch)] {
        target->set(PublicAddressLookup(endpoints, fetch));
        if (completion) completion();
    });
}

}  // namespace korvel::announce
