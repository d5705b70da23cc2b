#include <string>

#include "export/OpenFile.h"

namespace korvel::exporting {

std::FILE* openFile(const std::filesystem::path& file, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(file.c_str(), wideMode.c_str());
}

}  // namespace korvel::exporting
