#pragma once
// "设置" → "输出规则…": the output rules in order, edited in place (add, edit,
// remove, move up, move down; a click on "控制字符" takes the next choice),
// with a test line that shows exactly what would be typed for a barcode of a
// phone, keys in braces. A bad rule is refused with its reason before
// anything is saved. The rules, the test and the save are the receiver's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/ListGrid.h"
#include "app/win32/SideWindow.h"
#include "input/OutputRules.h"
#include "receiver/OutputPreview.h"

namespace korvel::app::win32 {

class OutputRulesWindow final : public SideWindow {
public:
    using Preview = std::function<receiver::OutputPreview(const std::vector<input::OutputRule>&,
                                                          const std::string& barcode,
                                                          const std::string& device)>;
    // The reason when the rules could not be saved.
    using Save = std::function<std::string(const std::vector<input::OutputRule>&)>;

    OutputRulesWindow(HWND owner, std::vector<input::OutputRule> rules,
                      const std::vector<std::string>& phones, Preview preview, Save save);
    ~OutputRulesWindow() override;
    void show();

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showRules();
    void showRule(int row);
    int selected() const;
    void select(int row);
    void clicked(int row, int column);
    void kept(int row, int column, const std::wstring& text);
    void command(int id, int code);
    void move(int from, int to);
    void refreshTest();
    bool save();

    std::vector<input::OutputRule> rules_;
    Preview preview_;
    Save save_;
    HWND list_ = nullptr;
    HWND refusal_ = nullptr;
    std::unique_ptr<CellEdit> edit_;
};

}  // namespace korvel::app::win32
