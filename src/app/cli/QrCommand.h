#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/cli/Options.h"

namespace korvel::app {

// `korvel qr [--level L|M|Q|H] [--size WxH] (--out FILE.bmp | --terminal [--ansi]) [--] [TEXT]`:
// the QR picture of TEXT (UTF-8 on the command line), or of the connection payload when no
// TEXT is given. args are the words after "qr" (global options already removed).
// Returns 0 on success, 1 when the code could not be made or written, 2 on a usage error.
int runQrCommand(const std::vector<std::string>& args, const Options& options);

// The connection payload `korvel qr` draws when no TEXT is given (ASCII), or std::nullopt
// when it is not available.
std::optional<std::string> connectionPayloadForQr(const Options& options);

}  // namespace korvel::app
