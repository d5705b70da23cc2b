#include "app/win32/CheckPanel.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "app/win32/ChineseButtons.h"
#include "app/win32/ClipboardText.h"
#include "app/win32/ControlText.h"
#include "app/win32/Dpi.h"
#include "app/win32/SideWindowIds.h"
#include "app/win32/UiFont.h"
#include "check/CheckTexts.h"
#include "export/ExportTexts.h"

namespace korvel::app::win32 {

namespace {

// The number column a little wider than designed, so its header "序号" shows
// whole; the last one narrower, so the four still fit the grid.
constexpr int kColumnWidths[check::kCheckColumns] = {36, 125, 60, 94};
constexpr int kOpenWidth = 1105;  // the main window with the panel

class Busy {
public:
    explicit Busy(HWND window) : window_(window), was_(IsWindowEnabled(window) != FALSE) {
        EnableWindow(window_, FALSE);
    }
    ~Busy() { EnableWindow(window_, was_); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    HWND window_;
    bool was_;
};

}  // namespace

CheckPanel::CheckPanel(HWND main, receiver::Receiver& receiver, CheckPanelHooks hooks)
    : main_(main), hooks_(std::move(hooks)), tool_(receiver) {
    if (!createChild(L"KorvelCheckPanel", main, kCheckPanel, 755, 0, 344, 376)) return;
    // The label first: it lies over the grid, and clicks pass through it.
    instruction_ = control(L"STATIC", L"", 0, kCheckInstruction, 48, 176, 240, 80);
    grid_ = createList(window_, kCheckGrid);
    const Place p = scaled(Place{8, 18, 320, 300}, dpi_);
    MoveWindow(grid_, p.x, p.y, p.width, p.height, FALSE);
    SendMessageW(grid_, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont(dpi_)), FALSE);
    control(L"BUTTON", L"检测所给条码是否扫描", BS_GROUPBOX | WS_CLIPSIBLINGS, kCheckGroup, 0, 0,
            344, 376);
    control(L"BUTTON", L"粘贴", BS_PUSHBUTTON | WS_TABSTOP, kCheckPaste, 16, 328, 64, 32);
    control(L"BUTTON", L"刷新", BS_PUSHBUTTON | WS_TABSTOP, kCheckRefresh, 80, 328, 64, 32);
    control(L"BUTTON", L"复制结果", BS_PUSHBUTTON | WS_TABSTOP, kCheckCopy, 152, 328, 88, 32);
    control(L"BUTTON", L"导出结果", BS_PUSHBUTTON | WS_TABSTOP, kCheckExport, 240, 328, 88, 32);
    // The group box is drawn beneath everything else of the panel.
    SetWindowPos(GetDlgItem(window_, kCheckGroup), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    edit_ = std::make_unique<CellEdit>(
        grid_, [this](int row, int column, const std::wstring& text, bool enter) {
            cellKept(row, column, text, enter);
        });
    setInstruction(fromGbk(check::texts::instructions()));
}

CheckPanel::~CheckPanel() { edit_.reset(); }

void CheckPanel::layOut() {
    RECT r;
    GetWindowRect(main_, &r);
    const UINT dpi = windowDpi(main_);
    SetWindowPos(main_, nullptr, 0, 0, scaled(kOpenWidth, dpi), r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, SW_SHOWNA);
    if (HWND status = FindWindowExW(main_, nullptr, STATUSCLASSNAMEW, nullptr)) {
        SendMessageW(status, WM_SIZE, 0, 0);
        int edges[3] = {scaled(300, dpi), scaled(900, dpi), -1};
        SendMessageW(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    }
    const check::CheckGrid& g = tool_.grid();
    ListColumn columns[check::kCheckColumns];
    std::wstring titles[check::kCheckColumns];
    for (int c = 0; c < check::kCheckColumns; ++c) {
        titles[c] = fromGbk(g.rows[0][static_cast<size_t>(c)]);
        columns[c] = {titles[c].c_str(), kColumnWidths[c]};
    }
    setColumns(grid_, columns, check::kCheckColumns, dpi_);
    render();
}

void CheckPanel::render() {
    edit_->cancel();
    SendMessageW(grid_, WM_SETREDRAW, FALSE, 0);
    setRowCount(grid_, tool_.grid().rowCount() - 1);
    for (int r = 1; r < tool_.grid().rowCount(); ++r) showRow(r);
    SendMessageW(grid_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(grid_, nullptr, TRUE);
}

void CheckPanel::showRow(int r) {
    const check::CheckRow& row = tool_.grid().rows[static_cast<size_t>(r)];
    for (int c = 0; c < check::kCheckColumns; ++c)
        setCell(grid_, r - 1, c, fromGbk(row[static_cast<size_t>(c)]));
}

void CheckPanel::showChangedRow() {
    // One row changes; a long list is not drawn again for it.
    if (const std::optional<int> row = tool_.changedRow();
        row && *row >= 1 && *row - 1 < rowCount(grid_))
        showRow(*row);
}

void CheckPanel::toggle() {
    if (!tool_.isOpen()) {
        tool_.toggle();
        layOut();
        return;
    }
    edit_->cancel();
    tool_.toggle();
    ShowWindow(window_, SW_HIDE);
    if (hooks_.recordPanelBack) hooks_.recordPanelBack();
}

void CheckPanel::openAtStart() {
    tool_.openAtStart();
    layOut();
    ShowWindow(instruction_, SW_SHOWNA);
}

void CheckPanel::setInstruction(const std::wstring& text) { setText(instruction_, text); }

void CheckPanel::paste() {
    const std::string text = toGbk(clipboardText(window_));
    ShowWindow(instruction_, SW_HIDE);
    Busy busy(main_);
    tool_.pasteText(text, hooks_.day());
    showPasted();
}

void CheckPanel::showPasted() {
    layOut();
    const check::CheckGrid& g = tool_.grid();
    if (g.rowCount() <= 1) return;
    const std::wstring first = fromGbk(g.rows[1][1]);
    HDC dc = GetDC(grid_);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(grid_, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, first.c_str(), static_cast<int>(first.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(grid_, dc);
    const int width = std::max(scaled(125, dpi_), static_cast<int>(size.cx * 1.25 + 1));
    SendMessageW(grid_, LVM_SETCOLUMNWIDTH, 1, width);
}

void CheckPanel::refresh() {
    Busy busy(main_);
    tool_.refresh(hooks_.day());
    render();
}

void CheckPanel::copyResults() {
    const bool copied = putOnClipboard(window_, fromGbk(tool_.copyText(hooks_.day())));
    render();
    if (!copied)
        messageBox(main_, fromGbk(exporting::texts::reminder()),
                   L"剪贴板被占用，结果未能复制，请稍后再试。", MB_ICONWARNING);
}

void CheckPanel::exportResults() {
    const std::string day = hooks_.day();
    {
        Busy busy(main_);
        tool_.refresh(day);
        render();
    }
    if (hooks_.exportResults) hooks_.exportResults(tool_.grid(), day);
}

void CheckPanel::importDropped(const std::vector<std::filesystem::path>& files) {
    ShowWindow(instruction_, SW_HIDE);
    switch (tool_.importFiles(files, hooks_.day())) {
        case receiver::CheckTool::Drop::NotAWorkbook:
            messageBox(main_, fromGbk(exporting::texts::reminder()),
                       fromGbk(check::texts::onlyExcel()), MB_ICONINFORMATION);
            return;
        case receiver::CheckTool::Drop::Unreadable: {
            std::wstring text = fromGbk(check::texts::openFailed()) + hooks_.wpsAddress;
            // A list beyond what a list holds says so on a line of its own.
            if (!tool_.dropRefusal().empty()) text += L"\r\n\r\n" + wide(tool_.dropRefusal());
            messageBox(main_, fromGbk(exporting::texts::reminder()), text, MB_ICONINFORMATION);
            return;
        }
        case receiver::CheckTool::Drop::Pasted:
            showPasted();
            return;
    }
}

void CheckPanel::cellKept(int row, int column, const std::wstring& text, bool enter) {
    if (tool_.editCell(row + 1, column, toGbk(text))) showRow(row + 1);
    if (!enter) return;
    // Enter moves down; at the last row, to the top of the next column.
    int next = row + 1;
    int nextColumn = column;
    if (next >= rowCount(grid_)) {
        next = 0;
        nextColumn = std::min(column + 1, check::kCheckColumns - 1);
    }
    if (rowCount(grid_) > 0) edit_->begin(next, nextColumn, cellText(grid_, next, nextColumn));
}

void CheckPanel::dropped(HANDLE handle) {
    auto drop = static_cast<HDROP>(handle);
    std::vector<std::filesystem::path> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
        files.emplace_back(path);
    }
    DragFinish(drop);
    importDropped(files);
}

LRESULT CheckPanel::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) break;
            switch (LOWORD(wParam)) {
                case kCheckPaste:
                    paste();
                    return 0;
                case kCheckRefresh:
                    refresh();
                    return 0;
                case kCheckCopy:
                    copyResults();
                    return 0;
                case kCheckExport:
                    exportResults();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.idFrom == kCheckGrid && header.code == NM_CLICK) {
                const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
                // Column 0 holds the refresh's numbers.
                if (click.iItem >= 0 && click.iSubItem >= 1)
                    edit_->begin(click.iItem, click.iSubItem,
                                 cellText(grid_, click.iItem, click.iSubItem));
            }
            return 0;
        }
        case WM_DROPFILES:
            dropped(reinterpret_cast<HANDLE>(wParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            // The label reads as text over the grid's white.
            if (reinterpret_cast<HWND>(lParam) == instruction_) {
                SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        default:
            break;
    }
    return SideWindow::onMessage(message, wParam, lParam);
}

}  // namespace korvel::app::win32
