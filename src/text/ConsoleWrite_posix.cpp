#include "text/ConsoleWrite.h"

namespace korvel::text {

void writeUtf8(std::FILE* stream, std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

}  // namespace korvel::text
