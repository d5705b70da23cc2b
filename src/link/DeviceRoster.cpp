#include "link/DeviceRoster.h"

#include <algorithm>

#include "link/LinkTexts.h"

namespace korvel::link {

std::string ipv4Of(const std::string& address) { return address.substr(0, address.find(':')); }

void DeviceRoster::addPhone(const std::string& address, int64_t version) {
    const std::string ip = ipv4Of(address);
    auto same = std::find_if(entries_.begin(), entries_.end(),
                             [&](const RosterEntry& e) { return ipv4Of(e.address) == ip; });
    if (same != entries_.end()) entries_.erase(same);
    entries_.push_back({address, version});
}

bool DeviceRoster::clientLeft(const std::string& address) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const RosterEntry& e) { return e.address == address; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

std::string DeviceRoster::summary() const {
    static const std::string head = gbk("已连接");
    static const std::string tail = gbk("台设备");
    return head + std::to_string(entries_.size()) + tail;
}

void DeviceRoster::broadcastLoginOut(LinkTransport& transport) const {
    const Reply& r = reply::loginOut();
    for (const RosterEntry& e : entries_) transport.send(e.address, r.text, r.waitSeconds);
}

std::vector<FetchAllStep> planFetchAll(const DeviceRoster& roster) {
    static const std::string head = gbk("目标客户端版本低：");
    static const std::string tail = gbk("\r\n使用该功能需升级至V5.1.3及以上版本");
    std::vector<FetchAllStep> steps;
    for (const RosterEntry& e : roster.entries()) {
        FetchAllStep s;
        s.address = e.address;
        s.send = e.version >= kFetchAllMinVersion;
        if (!s.send) s.messageText = head + ipv4Of(e.address) + tail;
        steps.push_back(std::move(s));
    }
    return steps;
}

std::string fetchAllEmptyText() {
    return gbk(
        "当前无已连接设备。\r\n\r\n功能使用说明：\r\n①手机打开[KorvelAPP(V5.1.3及以上版本)]→"
        "无线扫码枪→连接电脑、停留在无线扫码界面。\r\n②电脑端即可正常使用此功能，"
        "获取目标设备上所有历史扫码记录。");
}
std::string fetchAllEmptyTitle() { return gbk("无目标"); }
std::string fetchAllOldVersionTitle() { return gbk("获取失败"); }

}  // namespace korvel::link
