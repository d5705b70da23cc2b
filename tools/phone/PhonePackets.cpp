#include "phone/PhonePackets.h"

#include "text/Gbk.h"
#include "text/HalfWidth.h"

namespace korvel::phone {

std::string probeText() { return "check_connect"; }

std::string registrationText(const std::string& deviceUtf8, const std::optional<long>& version) {
    std::string t = "check_connect$#$" + text::utf8ToGbk(deviceUtf8);
    if (version) t += "$#$" + std::to_string(*version);
    return t;
}

std::string dataText(const PhoneIdentity& who, const std::string& payloadUtf8,
                     const std::string& command, const std::optional<std::string>& progress,
                     const std::optional<long>& count) {
    const std::string payload = text::utf8ToGbk(payloadUtf8);
    const long n =
        count ? *count : static_cast<long>(text::charCount(text::foldHalfWidth(payload)));
    const std::string pass = who.pass.empty() ? who.key : text::utf8ToGbk(who.pass);
    std::string t = pass + "$#$" + std::to_string(n) + "$#$" + text::utf8ToGbk(who.device) + "$#$" +
                    payload + "$#$" + command;
    if (progress) t += "$#$" + text::utf8ToGbk(*progress);
    return t;
}

std::optional<std::string> recordValueList(const std::string& record) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t bar = record.find('|', start);
        fields.push_back(
            record.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (fields.size() != 5) return std::nullopt;
    std::string out = "(";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ",";
        out += "'";
        for (char c : fields[i]) {
            out += c;
            if (c == '\'') out += '\'';
        }
        out += "'";
    }
    return out + ")";
}

std::vector<std::string> uploadChunks(const std::vector<std::string>& valueLists, size_t chunks) {
    std::vector<std::string> out;
    if (valueLists.empty()) return out;
    if (chunks == 0) chunks = 1;
    if (chunks > valueLists.size()) chunks = valueLists.size();
    const size_t per = valueLists.size() / chunks;
    size_t extra = valueLists.size() % chunks;
    size_t i = 0;
    for (size_t c = 0; c < chunks; ++c) {
        size_t take = per + (extra > 0 ? 1 : 0);
        if (extra > 0) --extra;
        std::string piece;
        for (size_t k = 0; k < take; ++k, ++i) {
            if (i > 0) piece += ",";
            piece += valueLists[i];
        }
        out.push_back(piece);
    }
    return out;
}

}  // namespace korvel::phone
