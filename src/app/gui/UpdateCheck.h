#pragma once
// The update text of the product web service and the status-bar click areas.
#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace korvel::app {

struct UpdateNotice {
    long long release = 0;  // field 1
    std::string message;    // field 3, GBK, each backslash-n pair turned into "\r\n"
};

// Reads "release|any|message|any[|...]" (GBK). Nothing for a text without "|" or with
// fewer than four fields.
std::optional<UpdateNotice> parseUpdateText(std::string_view gbk);

// True when the notice names a release newer than this program's.
bool isNewerRelease(const UpdateNotice& notice);

enum class StatusClick { Nothing, DownloadPage, ProgramPage, DeviceNames };

// What a left press at `x` pixels on the status bar opens; `versionPart` is the
// text of part 2.
StatusClick statusClickTarget(int x, const QString& versionPart);

// Addresses on the product web service, from its base address (no trailing "/").
QString serviceAddress(const QString& base, const char* path);

}  // namespace korvel::app
