#include "app/win32/ClipboardText.h"

#include <cstring>

namespace korvel::app::win32 {

namespace {

// Another program may hold the clipboard open for a moment (reading what a
// phone's barcode put there, say): a few tries before giving up.
bool openClipboard(HWND owner) {
    for (int tries = 0; tries < 25; ++tries) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

std::wstring clipboardText(HWND owner) {
    std::wstring text;
    if (!openClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Never past the block, whether or not it ends in a zero.
            const size_t most = GlobalSize(data) / sizeof(wchar_t);
            text.assign(p, wcsnlen(p, most));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool putOnClipboard(HWND owner, const std::wstring& text) {
    if (!openClipboard(owner)) return false;
    EmptyClipboard();
    bool ok = false;
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(memory)) {
            std::memcpy(p, text.c_str(), bytes);
            GlobalUnlock(memory);
            ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        if (!ok) GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

}  // namespace korvel::app::win32
