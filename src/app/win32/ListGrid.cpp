#include "app/win32/ListGrid.h"

#include <commctrl.h>

#include <vector>

#include "app/win32/Dpi.h"

namespace korvel::app::win32 {

HWND createList(HWND parent, int id) {
    HWND list =
        CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                            LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                        0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    return list;
}

void setColumns(HWND list, const ListColumn* columns, int count, UINT dpi) {
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (int c = 0; c < count; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(columns[c].title);
        column.cx = scaled(columns[c].width, dpi);
        column.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
}

int rowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

void setRowCount(HWND list, int rows) {
    int now = rowCount(list);
    while (now > rows) SendMessageW(list, LVM_DELETEITEM, --now, 0);
    for (; now < rows; ++now) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = now;
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void setCell(HWND list, int row, int column, const std::wstring& text) {
    // Unchanged cells are left alone, so a long list does not flicker.
    if (cellText(list, row, column) == text) return;
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

std::wstring cellText(HWND list, int row, int column) {
    std::vector<wchar_t> buffer(256);
    while (true) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        const auto n = static_cast<size_t>(
            SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
        if (n + 1 < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

CellEdit::CellEdit(HWND list, Kept kept) : list_(list), kept_(std::move(kept)) {}

CellEdit::~CellEdit() { cancel(); }

void CellEdit::begin(int row, int column, const std::wstring& text) {
    cancel();
    SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
    RECT cell{};
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return;
    if (column == 0) {
        // The first column's bounds are the whole row's.
        const int width = static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0));
        cell.right = cell.left + width;
    }
    edit_ = CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL,
                            cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top,
                            list_, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!edit_) return;
    row_ = row;
    column_ = column;
    SendMessageW(edit_, WM_SETFONT, SendMessageW(list_, WM_GETFONT, 0, 0), FALSE);
    SetWindowSubclass(edit_, editProc, 1, reinterpret_cast<DWORD_PTR>(this));
    SendMessageW(edit_, EM_SETSEL, 0, -1);
    ShowWindow(edit_, SW_SHOW);
    SetFocus(edit_);
}

void CellEdit::cancel() { end(false, false); }

void CellEdit::end(bool keep, bool enter) {
    if (!edit_) return;
    HWND edit = edit_;
    edit_ = nullptr;  // the focus leaving as it goes must not end it twice
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    if (GetFocus() == edit) SetFocus(list_);
    DestroyWindow(edit);
    if (keep && kept_) kept_(row_, column_, text, enter);
}

LRESULT CALLBACK CellEdit::editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR self) {
    auto* cell = reinterpret_cast<CellEdit*>(self);
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DefSubclassProc(edit, message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                cell->end(wParam == VK_RETURN, wParam == VK_RETURN);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\r' || wParam == 27) return 0;  // no beep
            break;
        case WM_KILLFOCUS:
            if (cell->edit_ == edit) cell->end(true, false);
            return 0;
        case WM_NCDESTROY:
            RemoveWindowSubclass(edit, editProc, 1);
            break;
        default:
            break;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace korvel::app::win32
