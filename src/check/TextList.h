#pragma once
// A list of barcodes kept as a text file, one per line. Lists written on this
// system are UTF-8; lists saved by Windows programs are GBK with CR LF.
#include <string>
#include <string_view>

namespace korvel::check {

// The file's bytes as GBK text for the paste rules: UTF-8 (a leading BOM
// dropped) when they are valid UTF-8, else taken as GBK already.
std::string textListAsGbk(std::string_view bytes);

}  // namespace korvel::check
