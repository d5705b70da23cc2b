#include "check/ZipPackage.h"

namespace korvel::check {

unzFile openZipPackage(const std::filesystem::path& file) { return unzOpen64(file.c_str()); }

}  // namespace korvel::check
