#include "windows/TestPhone.h"

#include "link/LinkCodec.h"
#include "phone/PhonePackets.h"
#include "settings/LinkKey.h"
#include "text/Gbk.h"

namespace korvel::wintest {

namespace {
phone::PhoneIdentity identity(const std::string& device) {
    return {std::string(settings::kDefaultLinkKey), device, {}};
}
}  // namespace

Phone::Phone(int port, std::string device) : device_(std::move(device)) {
    connection_.open("127.0.0.1", port, 5000);
}

std::string Phone::send(const std::string& gbkText) {
    const std::string key(settings::kDefaultLinkKey);
    if (!connection_.sendBytes(link::encodePacket(gbkText, key))) return "(closed)";
    return receive(10000);
}

std::string Phone::receive(int timeoutMs) {
    const auto r = connection_.receive(timeoutMs);
    if (r.kind != phone::Received::Data) return "(no reply)";
    return text::gbkToUtf8(r.bytes);
}

std::string Phone::add(const std::string& utf8) {
    return send(phone::dataText(identity(device_), utf8, "add", std::nullopt, std::nullopt));
}

std::string Phone::registration() { return send(phone::registrationText(device_, 62)); }

std::string Phone::upload(const std::vector<std::string>& records) {
    std::vector<std::string> lists;
    for (const std::string& r : records)
        if (auto v = phone::recordValueList(r)) lists.push_back(*v);
    const std::vector<std::string> pieces = phone::uploadChunks(lists, 1);
    return send(phone::dataText(identity(device_), pieces.at(0), "upload_alldata",
                                std::string("ov3r"), std::nullopt));
}

}  // namespace korvel::wintest
