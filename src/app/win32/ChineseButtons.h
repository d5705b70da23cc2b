#pragma once
// Message boxes whose standard buttons read Chinese (是/否/确定/取消) whatever
// the system's language, or other words where a question needs them: a
// computer-based-training hook relabels the buttons of the next box this
// thread activates, then removes itself. A hook that cannot be installed
// leaves the system's texts, with the same meanings.
#include <windows.h>

#include <string>

namespace korvel::app::win32 {

struct ButtonTexts {
    const wchar_t* ok = L"确定";
    const wchar_t* cancel = L"取消";
    const wchar_t* yes = L"是";
    const wchar_t* no = L"否";
};

// MessageBoxW with the buttons relabelled; returns what MessageBoxW returns.
int chineseMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT type,
                      const ButtonTexts& texts = {});

// The window's own boxes. An empty title shows "信息：".
void messageBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon);
bool yesNoBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon);
bool okCancelBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon);

}  // namespace korvel::app::win32
