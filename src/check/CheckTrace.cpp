#include "check/CheckTrace.h"

#include <fstream>

#include "check/CheckTexts.h"

namespace korvel::check {

void CheckTrace::gridInitialised() {
    text_ += texts::traceLine();
    if (file_.empty()) return;
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
}

std::filesystem::path traceFileIn(const std::filesystem::path& storageFolder) {
    return storageFolder / "日志.txt";
}

}  // namespace korvel::check
