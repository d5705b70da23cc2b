#pragma once
// The scanned-check panel "检测所给条码是否扫描" (分组框4) on the right of the
// main window: the grid (高级表格1, cells edited in place, Enter moving down)
// that also takes dropped files, the instruction label over it and the four
// buttons. It shows the receiver's check tool (receiver/workbooks/CheckTool)
// and forwards clicks, the paste and dropped files to it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/ListGrid.h"
#include "app/win32/SideWindow.h"
#include "receiver/workbooks/CheckTool.h"

namespace korvel::app::win32 {

struct CheckPanelHooks {
    std::function<std::string()> day;       // the calendar's day, "yyyyMMdd"
    std::function<void()> recordPanelBack;  // the main window without the panel
    std::function<void(const check::CheckGrid& rows, const std::string& day)> exportResults;
    std::wstring wpsAddress;  // named when a dropped file cannot be read
};

class CheckPanel final : public SideWindow {
public:
    CheckPanel(HWND main, receiver::Receiver& receiver, CheckPanelHooks hooks);
    ~CheckPanel() override;

    bool isOpen() const { return tool_.isOpen(); }
    void toggle();       // the menu item
    void openAtStart();  // left open last time
    void setInstruction(const std::wstring& text);
    void showChangedRow();  // the row a stored barcode just marked

    void paste();  // "粘贴": the clipboard's text
    void refresh();
    void copyResults();
    void exportResults();
    void importDropped(const std::vector<std::filesystem::path>& files);

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void layOut();  // shown, the main window widened, the columns
    void render();  // every row as the receiver holds them
    void showRow(int r);
    void showPasted();  // column 1 as wide as its first barcode needs
    void cellKept(int row, int column, const std::wstring& text, bool enter);
    void dropped(HANDLE drop);  // an HDROP

    HWND main_;
    CheckPanelHooks hooks_;
    receiver::CheckTool tool_;
    HWND grid_ = nullptr;
    HWND instruction_ = nullptr;
    std::unique_ptr<CellEdit> edit_;
};

}  // namespace korvel::app::win32
