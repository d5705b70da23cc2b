#pragma once
// The status-bar click areas and addresses on the product web service.
#include <QString>

namespace korvel::app {

enum class StatusClick { Nothing, DownloadPage, ProgramPage, DeviceNames };

// What a left press at `x` pixels on the status bar opens; `versionPart` is the
// text of part 2.
StatusClick statusClickTarget(int x, const QString& versionPart);

// Addresses on the product web service, from its base address (no trailing "/").
QString serviceAddress(const QString& base, const char* path);

}  // namespace korvel::app
