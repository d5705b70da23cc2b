#include "export/OpenFile.h"

namespace korvel::exporting {

std::FILE* openFile(const std::filesystem::path& file, const char* mode) {
    return std::fopen(file.c_str(), mode);
}

}  // namespace korvel::exporting
