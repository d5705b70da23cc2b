#include "app/win32/Form.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/ControlText.h"
#include "app/win32/Dpi.h"
#include "app/win32/WindowIds.h"
#include "input/KeyTable.h"

namespace korvel::app::win32 {

namespace {

HWND control(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
             DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

HWND textBox(HWND parent, int id, bool visible) {
    return control(
        parent, L"EDIT", L"",
        (visible ? WS_VISIBLE : 0) | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, id,
        WS_EX_CLIENTEDGE);
}

// Group boxes' children carry their box's origin.
Place in(const Place& box, Place p) { return {box.x + p.x, box.y + p.y, p.width, p.height}; }

const Place kDeliveryBox{11, 174, 208, 202};
const Place kRecordBox{233, 0, 512, 376};

}  // namespace

Form createForm(HWND w) {
    Form f;
    f.window = w;
    f.deliveryGroup = control(w, L"BUTTON", L"无线传码（鼠标先点击打字处）",
                              WS_VISIBLE | BS_GROUPBOX, kDeliveryGroup);
    f.recordGroup = control(w, L"BUTTON", L"结果显示", WS_VISIBLE | BS_GROUPBOX, kRecordGroup);
    f.line = control(w, L"STATIC", L"", WS_VISIBLE | SS_ETCHEDHORZ, kLine);

    f.pending = control(w, L"STATIC", L"正在生成二维码", SS_CENTER | SS_CENTERIMAGE, kCodePending);
    f.failed = control(w, L"STATIC", L"生成二维码失败", SS_CENTER | SS_CENTERIMAGE, kCodeFailed);
    f.picture = control(w, L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE | SS_NOTIFY, kCodePicture);
    f.calendar = control(w, MONTHCAL_CLASSW, L"", WS_TABSTOP | MCS_NOTODAY, kCalendar);

    f.enable =
        control(w, L"BUTTON", L"开启功能", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kEnable);
    f.enhanced =
        control(w, L"BUTTON", L"增强输入", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kEnhanced);
    f.keyList = control(w, L"COMBOBOX", L"",
                        WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kKeyList);
    f.trailing = control(w, L"BUTTON", L"输出后模拟按键：",
                         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kTrailing);
    f.showUsage = control(w, L"BUTTON", L"显示使用说明", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                          kShowUsage);
    for (const auto& entry : input::kKeyTable)
        SendMessageW(f.keyList, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(wide(entry.labelUtf8).c_str()));
    SendMessageW(f.keyList, CB_SETCURSEL, input::kDefaultKeyIndex, 0);
    // The usage text lies over the phone list while it shows.
    f.usage = textBox(w, kUsage, true);
    f.phones = control(w, L"LISTBOX", L"", WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, kPhones,
                       WS_EX_CLIENTEDGE);

    f.addSearch = control(w, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kAddSearch,
                          WS_EX_CLIENTEDGE);
    f.clear = control(w, L"BUTTON", L"清空", WS_VISIBLE | BS_PUSHBUTTON, kClear);
    f.search = control(w, L"BUTTON", L"搜索", WS_VISIBLE | BS_PUSHBUTTON, kSearch);
    f.add = control(w, L"BUTTON", L"添加", WS_VISIBLE | BS_PUSHBUTTON, kAdd);
    f.history = textBox(w, kHistory, true);
    f.liveSearch = textBox(w, kLiveSearch, false);
    for (HWND box : {f.usage, f.history, f.liveSearch}) SendMessageW(box, EM_SETLIMITTEXT, 0, 0);

    f.status = control(w, STATUSCLASSNAMEW, L"", WS_VISIBLE, kStatus);
    // Earlier siblings lie over later ones: the group boxes go under everything,
    // the labels and the boxes that cover others on top.
    for (HWND bottom : {f.line, f.recordGroup, f.deliveryGroup})
        SetWindowPos(bottom, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (HWND top : {f.keyList, f.pending, f.failed, f.usage, f.liveSearch})
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return f;
}

void layOutForm(const Form& f, UINT dpi) {
    placeAt(f.picture, {57, 27, 110, 110}, dpi);
    placeAt(f.pending, {56, 80, 120, 32}, dpi);
    placeAt(f.failed, {56, 80, 120, 32}, dpi);
    placeAt(f.line, {-8, 6, 242, 2}, dpi);

    // The calendar keeps its place and height; the control may need more width
    // than the form gives it (Wine's needs 196 pixels at 96 DPI).
    Place calendar = scaled(Place{21, 13, 192, 152}, dpi);
    RECT need{};
    if (SendMessageW(f.calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need)))
        calendar.width = std::max<int>(calendar.width, need.right - need.left);
    SetWindowPos(f.calendar, nullptr, calendar.x, calendar.y, calendar.width, calendar.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    placeAt(f.deliveryGroup, kDeliveryBox, dpi);
    placeAt(f.enable, in(kDeliveryBox, {25, 21, 88, 24}), dpi);
    placeAt(f.enhanced, in(kDeliveryBox, {112, 21, 73, 24}), dpi);
    // The key list sits right of the trailing box's caption, which stays readable.
    placeAt(f.trailing, in(kDeliveryBox, {24, 45, 117, 24}), dpi);
    placeAt(f.keyList, in(kDeliveryBox, {141, 47, 64, 200}), dpi);
    placeAt(f.showUsage, in(kDeliveryBox, {24, 71, 160, 24}), dpi);
    placeAt(f.usage, in(kDeliveryBox, {5, 98, 192, 96}), dpi);
    placeAt(f.phones, {12, 264, 208, 112}, dpi);

    placeAt(f.recordGroup, kRecordBox, dpi);
    placeAt(f.addSearch, in(kRecordBox, {10, 19, 366, 24}), dpi);
    placeAt(f.clear, in(kRecordBox, {387, 19, 32, 24}), dpi);
    placeAt(f.search, in(kRecordBox, {428, 19, 32, 24}), dpi);
    placeAt(f.add, in(kRecordBox, {470, 19, 32, 24}), dpi);
    placeAt(f.history, in(kRecordBox, {10, 51, 494, 313}), dpi);
    placeAt(f.liveSearch, {243, 51, 494, 313}, dpi);
    // The status bar places itself at the bottom of the window.
    SendMessageW(f.status, WM_SIZE, 0, 0);
}

}  // namespace korvel::app::win32
