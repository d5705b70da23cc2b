#include "settings/DeviceNameMap.h"

#include <algorithm>

#include "text/AsciiCase.h"
#include "text/Gbk.h"

namespace korvel::settings {
namespace {

constexpr std::string_view kTerminator = "#*#";

// Replaces every occurrence of `from`, left to right, never rescanning inserted text.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string entry(std::string_view id, std::string_view nickname) {
    std::string e;
    e.append(id).append("=").append(nickname).append(kTerminator);
    return e;
}

}  // namespace

const std::string& defaultMapText() {
    static const std::string text = text::utf8ToGbk("null=佚名#*#8f00b204e9800998=路人#*#");
    return text;
}

bool isPlaceholderEntry(std::string_view deviceId, std::string_view nickname) {
    const std::string e = entry(text::lowerAscii(deviceId), nickname);
    const std::string& placeholders = defaultMapText();
    for (std::size_t start = 0; start < placeholders.size();) {
        const std::size_t end = placeholders.find(kTerminator, start) + kTerminator.size();
        if (std::string_view(placeholders).substr(start, end - start) == e) return true;
        start = end;
    }
    return false;
}

DeviceNameMap& DeviceNameMap::operator=(const DeviceNameMap& other) {
    if (this != &other) setText(other.text());
    return *this;
}

std::string DeviceNameMap::text() const {
    std::shared_lock lock(mutex_);
    return text_;
}

void DeviceNameMap::setText(std::string text) {
    std::unique_lock lock(mutex_);
    text_ = std::move(text);
}

std::string DeviceNameMap::displayName(std::string_view deviceId) const {
    const std::string key = text::lowerAscii(deviceId) + "=";
    std::shared_lock lock(mutex_);
    const std::size_t found = text_.find(key);
    if (found == std::string::npos) return std::string(deviceId);
    const std::size_t start = found + key.size();
    const std::size_t end = text_.find(kTerminator, start);
    if (end == std::string::npos || end == start) return std::string(deviceId);
    return text_.substr(start, end - start);
}

void DeviceNameMap::addDevice(std::string_view deviceId, std::string_view nickname) {
    std::unique_lock lock(mutex_);
    text_ += entry(deviceId, nickname);
}

bool DeviceNameMap::addDeviceIfMissing(std::string_view deviceId, std::string_view nickname) {
    const auto ids = deviceIds();
    if (std::find(ids.begin(), ids.end(), deviceId) != ids.end()) return false;
    addDevice(deviceId, nickname);
    return true;
}

void DeviceNameMap::setNickname(std::string_view deviceId, std::string_view oldNickname,
                                std::string_view newNickname) {
    std::unique_lock lock(mutex_);
    text_ = replaceAll(text_, entry(deviceId, oldNickname), entry(deviceId, newNickname));
}

void DeviceNameMap::removeDevice(std::string_view deviceId, std::string_view oldNickname) {
    std::unique_lock lock(mutex_);
    text_ = replaceAll(text_, entry(deviceId, oldNickname), "");
    text_ = replaceAll(text_, entry(deviceId, ""), "");
}

DeviceNameMap DeviceNameMap::only(const std::function<bool(std::string_view)>& keep) const {
    std::shared_lock lock(mutex_);
    std::string kept;
    const std::string_view text = text_;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(kTerminator, pos);
        const bool terminated = end != std::string_view::npos;
        if (!terminated) end = text.size();
        const std::string_view piece = text.substr(pos, end - pos);
        if (!piece.empty() && keep(piece.substr(0, piece.find('=')))) {
            kept += piece;
            if (terminated) kept += kTerminator;
        }
        pos = end + kTerminator.size();
    }
    return DeviceNameMap(std::move(kept));
}

std::vector<std::string> DeviceNameMap::deviceIds() const {
    std::shared_lock lock(mutex_);
    std::vector<std::string> ids;
    const std::string_view text = text_;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(kTerminator, pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(pos, end - pos);
        if (!piece.empty()) ids.emplace_back(piece.substr(0, piece.find('=')));
        pos = end + kTerminator.size();
    }
    return ids;
}

}  // namespace korvel::settings
