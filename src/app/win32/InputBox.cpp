#include "app/win32/InputBox.h"

#include <cstdint>
#include <vector>

#include "app/win32/AppIcon.h"
#include "app/win32/Dpi.h"
#include "app/win32/UiFont.h"

namespace korvel::app::win32 {

namespace {

constexpr int kTextId = 1001;

struct BoxState {
    const std::wstring* title;
    const std::wstring* initial;
    std::wstring text;
};

// A dialog template in memory: the box and its three controls, placed later
// (WM_INITDIALOG) at the window's DPI. Items start on a DWORD boundary.
class Template {
public:
    explicit Template(const std::wstring& title) {
        DLGTEMPLATE box{};
        box.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        box.cdit = 3;
        add(box);
        word(0);  // no menu
        word(0);  // the standard dialog class
        text(title);
        item(L"EDIT", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kTextId);
        item(L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, L"确定");
        item(L"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, L"取消");
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    template <class T>
    void add(const T& value) {
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes_.insert(bytes_.end(), p, p + sizeof(T));
    }
    void word(WORD w) { add(w); }
    void text(const std::wstring& s) {
        for (wchar_t c : s) word(static_cast<WORD>(c));
        word(0);
    }
    void item(const wchar_t* cls, DWORD style, WORD id, const std::wstring& caption = {}) {
        while (bytes_.size() % 4) bytes_.push_back(0);
        DLGITEMTEMPLATE it{};
        it.style = style;
        it.id = id;
        add(it);
        text(cls);
        text(caption);
        word(0);  // no creation data
    }
    std::vector<uint8_t> bytes_;
};

void layOut(HWND box) {
    const UINT dpi = windowDpi(box);
    RECT frame{0, 0, scaled(320, dpi), scaled(96, dpi)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)));
    SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    placeAt(GetDlgItem(box, kTextId), {12, 14, 296, 24}, dpi);
    placeAt(GetDlgItem(box, IDOK), {140, 56, 80, 28}, dpi);
    placeAt(GetDlgItem(box, IDCANCEL), {228, 56, 80, 28}, dpi);
    const HFONT font = uiFont(dpi);
    for (int id : {kTextId, static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        SendDlgItemMessageW(box, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

INT_PTR CALLBACK boxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* state = reinterpret_cast<BoxState*>(lParam);
            SetWindowLongPtrW(box, DWLP_USER, lParam);
            layOut(box);
            setWindowIcons(box, windowDpi(box));
            // DS_CENTER placed it at the template's size: centre it again over its owner.
            RECT owner{}, self{};
            HWND parent = GetWindow(box, GW_OWNER);
            if (parent && GetWindowRect(parent, &owner) && GetWindowRect(box, &self))
                SetWindowPos(
                    box, nullptr,
                    owner.left + ((owner.right - owner.left) - (self.right - self.left)) / 2,
                    owner.top + ((owner.bottom - owner.top) - (self.bottom - self.top)) / 2, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER);
            HWND text = GetDlgItem(box, kTextId);
            SetWindowTextW(text, state->initial->c_str());
            SendMessageW(text, EM_SETSEL, 0, -1);
            SetFocus(text);
            return FALSE;  // the focus was set here
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK) {
                auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(box, DWLP_USER));
                HWND text = GetDlgItem(box, kTextId);
                std::wstring typed(static_cast<size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
                typed.resize(static_cast<size_t>(
                    GetWindowTextW(text, typed.data(), static_cast<int>(typed.size()))));
                state->text = std::move(typed);
                EndDialog(box, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(box, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

std::optional<std::wstring> inputBox(HWND owner, const std::wstring& title,
                                     const std::wstring& initial) {
    BoxState state{&title, &initial, {}};
    const Template box(title);
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.get(), owner,
                                                   boxProc, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) return std::nullopt;
    return state.text;
}

}  // namespace korvel::app::win32
