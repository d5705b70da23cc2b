#include "app/win32/SaveDialog.h"

#include <commdlg.h>

#include <vector>

#include "app/win32/ControlText.h"
#include "export/ExportTexts.h"
#include "platform/folders/DocumentsFolder.h"

namespace korvel::app::win32 {

std::optional<SaveChoice> askSaveFile(HWND owner, const std::wstring& defaultName) {
    // Each type: its caption, then its pattern; the list ends with an empty one.
    std::wstring filter = fromGbk(exporting::texts::workbookFilter());
    filter.append(1, L'\0').append(L"*.xlsx").append(1, L'\0');
    filter.append(fromGbk(exporting::texts::textFilter()));
    filter.append(1, L'\0').append(L"*.csv").append(2, L'\0');
    // The program's folder is not writable once installed; the documents
    // folder is where people look for what they exported.
    const std::wstring folder = platform::documentsFolder().wstring();
    std::vector<wchar_t> name(32768, L'\0');
    defaultName.copy(name.data(), std::min(defaultName.size(), name.size() - 1));

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = L"另存为";
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;
    return SaveChoice{std::filesystem::path(name.data()), dialog.nFilterIndex == 2};
}

}  // namespace korvel::app::win32
