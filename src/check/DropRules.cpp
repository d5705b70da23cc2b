#include "check/DropRules.h"

#include "check/BarcodeList.h"

namespace korvel::check {

std::optional<std::filesystem::path> acceptedDrop(const std::vector<std::filesystem::path>& files) {
    if (files.size() != 1 || listKindOf(files[0]) == ListKind::Other) return std::nullopt;
    return files[0];
}

}  // namespace korvel::check
