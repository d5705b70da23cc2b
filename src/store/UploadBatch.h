#pragma once
// The value lists of a phone's upload, read as data: each list holds exactly
// five SQL literals (strings, numbers, NULL), the lists are joined by commas.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::store {

struct UploadValue {
    enum class Kind { Text, Integer, Real, Null };
    Kind kind = Kind::Null;
    std::string text;  // Text: the unescaped GBK value; Integer, Real: the literal
};

using UploadRow = std::array<UploadValue, 5>;  // Date, time, user, tiaoma, beizhu

struct UploadBatch {
    bool ok = false;
    std::vector<UploadRow> rows;
    std::string error;  // why the text was refused, when !ok
};

// Parses batch text from which CR and LF have already been removed.
UploadBatch parseUploadBatch(std::string_view gbk);

}  // namespace korvel::store
