#pragma once
// The save dialog of the exports (GetSaveFileNameW): a workbook or a text
// file, starting in the documents folder with a default name.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

namespace korvel::app::win32 {

struct SaveChoice {
    std::filesystem::path file;
    bool text = false;  // the text type was chosen
};

// None when the user cancelled.
std::optional<SaveChoice> askSaveFile(HWND owner, const std::wstring& defaultName);

}  // namespace korvel::app::win32
