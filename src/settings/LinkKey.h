#pragma once
// The key that enciphers the phone link when the settings hold none of their own
// (section "连接", key "密钥").
#include <string_view>

namespace korvel::settings {

inline constexpr std::string_view kDefaultLinkKey = "Kv7#q2Lx";

}  // namespace korvel::settings
