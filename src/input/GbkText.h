#pragma once
// The delivery texts the user sees, as GBK bytes.
#include <string>

namespace korvel::input {

// Typed into the captured window when Home picked it.
const std::string& enhancedOnConfirmation();  // "增强输入开启成功"
// The help message shown when "增强输入" is clicked on, and its title.
const std::string& enhancedHelpText();
const std::string& enhancedHelpTitle();  // "使用说明"

}  // namespace korvel::input
