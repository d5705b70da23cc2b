#pragma once
// Which phones are connected: one entry per registered phone, in order of
// registration, with the app version from its registration packet.
#include <cstdint>
#include <string>
#include <vector>

#include "link/LinkPorts.h"

namespace korvel::link {

struct RosterEntry {
    std::string address;  // "a.b.c.d:port"
    int64_t version = 0;  // app version; 0 when the phone sent none
};

class DeviceRoster {
public:
    // The list the window shows has 20 lines; phones beyond them are still
    // rostered and served.
    static constexpr size_t kListedSlots = 20;

    // Replaces the first entry with the same IPv4 address, then appends.
    void addPhone(const std::string& address, int64_t version);
    // Removes the first entry whose address equals `address` exactly; false
    // when there was none.
    bool clientLeft(const std::string& address);

    const std::vector<RosterEntry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // "已连接" N "台设备" (GBK).
    std::string summary() const;

    // Sends "loginout" to every entry, in roster order, never waiting for answers.
    void broadcastLoginOut(LinkTransport& transport) const;

private:
    std::vector<RosterEntry> entries_;
};

// The text of an address before its first ":".
std::string ipv4Of(const std::string& address);

// The fetch-all request ("取设备所有记录"), decided per entry.
struct FetchAllStep {
    std::string address;
    bool send = false;        // true: send "upload_alldata" (version 62 or later)
    std::string messageText;  // when !send: the "目标客户端版本低：" box text (GBK)
};
inline constexpr int64_t kFetchAllMinVersion = 62;
std::vector<FetchAllStep> planFetchAll(const DeviceRoster& roster);
// Message box texts of fetch all (GBK).
std::string fetchAllEmptyText();        // title fetchAllEmptyTitle()
std::string fetchAllEmptyTitle();       // "无目标"
std::string fetchAllOldVersionTitle();  // "获取失败"

}  // namespace korvel::link
