#pragma once
// Report-mode list views as the side windows use them: columns, cell texts,
// and a cell edited in place (an EDIT laid over the cell: Enter keeps the
// text, Escape drops it, leaving the cell keeps it).
#include <windows.h>

#include <functional>
#include <string>

namespace korvel::app::win32 {

struct ListColumn {
    const wchar_t* title;
    int width;  // at 96 DPI
};

// A report-mode list view with grid lines and whole-row selection.
HWND createList(HWND parent, int id);
void setColumns(HWND list, const ListColumn* columns, int count, UINT dpi);
// Rows added or removed at the end until there are `rows`.
void setRowCount(HWND list, int rows);
int rowCount(HWND list);
void setCell(HWND list, int row, int column, const std::wstring& text);
std::wstring cellText(HWND list, int row, int column);

class CellEdit {
public:
    // An edit that was kept: the cell, the text, and whether Enter ended it.
    using Kept = std::function<void(int row, int column, const std::wstring& text, bool enter)>;
    CellEdit(HWND list, Kept kept);
    ~CellEdit();
    CellEdit(const CellEdit&) = delete;
    CellEdit& operator=(const CellEdit&) = delete;

    // Lays the EDIT over the cell with `text`, selected and focused.
    void begin(int row, int column, const std::wstring& text);
    // Drops an edit under way.
    void cancel();
    bool active() const { return edit_ != nullptr; }

private:
    static LRESULT CALLBACK editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    void end(bool keep, bool enter);

    HWND list_;
    Kept kept_;
    HWND edit_ = nullptr;
    int row_ = -1;
    int column_ = -1;
};

}  // namespace korvel::app::win32
