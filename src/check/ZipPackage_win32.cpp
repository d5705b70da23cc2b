// iowin32.h needs unzip.h (from ZipPackage.h) before it.
#include "check/ZipPackage.h"
// clang-format off
#include <iowin32.h>
// clang-format on

namespace korvel::check {

// The Win32 file functions with wide names (CreateFileW).
unzFile openZipPackage(const std::filesystem::path& file) {
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    return unzOpen2_64(file.c_str(), &functions);
}

}  // namespace korvel::check
