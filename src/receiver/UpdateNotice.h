#pragma once
// The update text of the product web service: "release|any|message|any[|...]".
#include <optional>
#include <string>
#include <string_view>

#include "about/Version.h"

namespace korvel::receiver {

// This program's release number, compared with field 1 of the update text.
inline constexpr long long kOwnRelease = about::kReleaseNumber;

struct UpdateNotice {
    long long release = 0;  // field 1
    std::string message;    // field 3, GBK, each backslash-n pair turned into "\r\n"
};

// Reads the update text (GBK). Nothing for a text without "|" or with fewer
// than four fields.
std::optional<UpdateNotice> parseUpdateText(std::string_view gbk);

// True when the notice names a release newer than this program's.
bool isNewerRelease(const UpdateNotice& notice);

}  // namespace korvel::receiver
