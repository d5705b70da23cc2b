#pragma once
// Nicknames of phones. The map is one GBK text of entries "id=nickname#*#", in
// the order they were added; lookups are plain text searches in it.
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::settings {

// GBK "null=佚名#*#8f00b204e9800998=路人#*#".
const std::string& defaultMapText();

// One of the placeholder entries every fresh map holds, with its own nickname:
// no user approved or named that device.
bool isPlaceholderEntry(std::string_view deviceId, std::string_view nickname);

// The map text may be read from a search thread while the UI thread edits it, so
// every access takes the map's own lock.
class DeviceNameMap {
public:
    DeviceNameMap() = default;
    explicit DeviceNameMap(std::string text) : text_(std::move(text)) {}
    DeviceNameMap(const DeviceNameMap& other) : text_(other.text()) {}
    DeviceNameMap& operator=(const DeviceNameMap& other);

    std::string text() const;
    void setText(std::string text);

    // The nickname of the first match of lower-cased `deviceId` "=" anywhere in the
    // text, up to the next "#*#"; `deviceId` exactly as passed when there is none,
    // when no terminator follows, or when the nickname is empty.
    std::string displayName(std::string_view deviceId) const;

    // Appends "id=nickname#*#" (in memory only).
    void addDevice(std::string_view deviceId, std::string_view nickname);

    // A phone seen for the first time joins the map with the name it is shown
    // by (in memory only); a listed one keeps its entry. True when added.
    bool addDeviceIfMissing(std::string_view deviceId, std::string_view nickname);

    // Replaces every "id=old#*#" by "id=new#*#" (case-sensitive).
    void setNickname(std::string_view deviceId, std::string_view oldNickname,
                     std::string_view newNickname);

    // Deletes every "id=old#*#", then every "id=#*#".
    void removeDevice(std::string_view deviceId, std::string_view oldNickname);

    // The text before the first "=" of every non-empty piece between terminators.
    std::vector<std::string> deviceIds() const;

    // The entries whose device id `keep` accepts, in their order.
    DeviceNameMap only(const std::function<bool(std::string_view)>& keep) const;

private:
    mutable std::shared_mutex mutex_;
    std::string text_;
};

}  // namespace korvel::settings
