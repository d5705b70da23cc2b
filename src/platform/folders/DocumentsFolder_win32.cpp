// The Documents known folder of the current user (the shell's personal
// folder); the user's profile followed by "Documents" if the shell cannot say.
#include <windows.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/folders/DocumentsFolder.h"

namespace korvel::platform {

std::filesystem::path documentsFolder() {
    PWSTR wide = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &wide))) {
        std::filesystem::path folder(wide);
        CoTaskMemFree(wide);
        return folder;
    }
    CoTaskMemFree(wide);
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    return std::filesystem::path(profile && *profile ? profile : L"C:\\") / L"Documents";
}

}  // namespace korvel::platform
