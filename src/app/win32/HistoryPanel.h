#pragma once
// The record panel "结果显示" on the Win32 controls: the add-and-search box with
// its grey placeholder, the day view, the search button, adding by hand, the
// live search, and the history box's lines. The rules (which query, how lines
// look, when a live search starts) are the receiver's; this moves texts.
#include <windows.h>

#include <string>

#include "app/win32/Form.h"

namespace korvel::receiver {
class Receiver;
}

namespace korvel::app::win32 {

class HistoryPanel {
public:
    HistoryPanel(const Form& form, receiver::Receiver& receiver);
    ~HistoryPanel();
    HistoryPanel(const HistoryPanel&) = delete;
    HistoryPanel& operator=(const HistoryPanel&) = delete;

    // The calendar's day ("yyyyMMdd") into the history box, whichever box is in front.
    std::string calendarDay() const;
    void showDay();
    void search();     // "搜索"
    void addByHand();  // "添加" or Enter
    void clear();      // "清空": empty and focused; the colour stays
    void textChanged(bool liveSearchOn);
    // A received barcode's line (GBK, CR LF) at the end of the history box.
    void appendLine(const std::string& gbkLine);

    // The add-and-search box.
    bool holdsNoInput() const;
    void showPlaceholder();
    void leavePlaceholder();
    bool grey() const { return grey_; }

    // WM_COMMAND of the panel's controls; false when not one of them.
    bool command(int id, int code, bool liveSearchOn);
    // WM_CTLCOLOREDIT: the brush for `control`, or null when it is not the box.
    HBRUSH colour(HWND control, HDC dc) const;

private:
    static LRESULT CALLBACK boxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
    void showResults(const std::string& gbkText);  // into the live-search box, in front
    void showHistoryBox();
    void prependLine(const std::string& gbkLine);

    const Form& form_;
    receiver::Receiver& receiver_;
    bool grey_ = false;
};

}  // namespace korvel::app::win32
