#pragma once
// Texts the receiver itself words for the user (GBK).
#include <string>

namespace korvel::receiver::texts {

const std::string& notice();  // 提示
// 新设备 <id> 请求输入条码，是否允许？
std::string deviceMayTypeQuestion(const std::string& gbkDeviceId);

}  // namespace korvel::receiver::texts
