#pragma once
// Removal of the add-and-search box's placeholder from a barcode.
#include <string>
#include <string_view>

namespace korvel::store {

// Removes every occurrence of `pattern` from GBK text. Matches start only
// where a character starts; ASCII letters match ignoring case, double-byte
// characters match exactly.
std::string removeIgnoringAsciiCase(std::string_view gbk, std::string_view gbkPattern);

// Removes the placeholder "输入条码点击搜索或添加".
std::string removePlaceholder(std::string_view gbkBarcode);

}  // namespace korvel::store
