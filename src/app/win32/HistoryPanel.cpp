#include "app/win32/HistoryPanel.h"

#include <commctrl.h>

#include <cstdio>

#include "app/win32/ControlText.h"
#include "app/win32/WindowIds.h"
#include "receiver/HistoryQuery.h"
#include "receiver/Receiver.h"

namespace korvel::app::win32 {

namespace {

constexpr wchar_t kPlaceholder[] = L"输入条码点击搜索或添加";
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A text for an EDIT: CR LF line ends, without the last one.
std::wstring boxText(const std::string& gbk) {
    std::wstring text = clippedLines(withCrLf(fromGbk(gbk)));
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

void scrollTo(HWND box, bool end) {
    const LRESULT length = GetWindowTextLengthW(box);
    SendMessageW(box, EM_SETSEL, end ? length : 0, end ? length : 0);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

}  // namespace

HistoryPanel::HistoryPanel(const Form& form, receiver::Receiver& receiver)
    : form_(form), receiver_(receiver) {
    SetWindowSubclass(form_.addSearch, boxProc, 1, reinterpret_cast<DWORD_PTR>(this));
    showPlaceholder();
}

HistoryPanel::~HistoryPanel() { RemoveWindowSubclass(form_.addSearch, boxProc, 1); }

std::string HistoryPanel::calendarDay() const {
    SYSTEMTIME day{};
    SendMessageW(form_.calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
    char text[16];
    std::snprintf(text, sizeof text, "%04u%02u%02u", day.wYear, day.wMonth, day.wDay);
    return text;
}

void HistoryPanel::showDay() {
    const std::string text = receiver_.dayText(calendarDay());
    setText(form_.history, boxText(text));
    scrollTo(form_.history, !receiver::startsWithOverflowNotice(text));
}

bool HistoryPanel::holdsNoInput() const {
    const std::wstring text = textOf(form_.addSearch);
    return text.empty() || text == kPlaceholder;
}

void HistoryPanel::showPlaceholder() {
    grey_ = true;
    setText(form_.addSearch, kPlaceholder);
    InvalidateRect(form_.addSearch, nullptr, TRUE);
}

void HistoryPanel::leavePlaceholder() {
    if (textOf(form_.addSearch) != kPlaceholder) return;
    grey_ = false;
    setText(form_.addSearch, L"");
    InvalidateRect(form_.addSearch, nullptr, TRUE);
}

void HistoryPanel::clear() {
    setText(form_.addSearch, L"");
    SetFocus(form_.addSearch);
}

void HistoryPanel::search() {
    if (holdsNoInput()) return;
    showResults(receiver_.searchText(toGbk(textOf(form_.addSearch))));
    showPlaceholder();
}

void HistoryPanel::showResults(const std::string& gbkText) {
    setText(form_.liveSearch, boxText(gbkText));
    ShowWindow(form_.liveSearch, SW_SHOWNA);
    SetWindowPos(form_.liveSearch, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(form_.history, SW_HIDE);
}

void HistoryPanel::showHistoryBox() {
    ShowWindow(form_.history, SW_SHOWNA);
    ShowWindow(form_.liveSearch, SW_HIDE);
}

void HistoryPanel::addByHand() {
    showHistoryBox();  // even when nothing is added
    if (holdsNoInput()) return;
    const std::wstring typed = textOf(form_.addSearch);
    receiver_.addByHand(toGbk(typed), [this, typed](std::optional<std::string> line) {
        if (!line) return;  // the typed text stays for another try
        prependLine(*line);
        // Stored after an upload batch, the box may hold new typing by now.
        if (textOf(form_.addSearch) == typed) showPlaceholder();
    });
}

void HistoryPanel::textChanged(bool liveSearchOn) {
    const std::string text = toGbk(textOf(form_.addSearch));
    if (!receiver::startsLiveSearch(liveSearchOn, text, toGbk(kPlaceholder))) return;
    receiver_.liveSearch(text, [this](const std::string& lines) { showResults(lines); });
}

void HistoryPanel::appendLine(const std::string& gbkLine) {
    const std::wstring line = boxText(gbkLine);
    HWND box = form_.history;
    const LRESULT length = GetWindowTextLengthW(box);
    // Follows new lines only while the user looks at the end; someone reading
    // further up keeps their place.
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    const bool atEnd =
        !GetScrollInfo(box, SB_VERT, &bar) || bar.nPos + static_cast<int>(bar.nPage) > bar.nMax;
    const LRESULT firstLine = SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
    const std::wstring added = length > 0 ? L"\r\n" + line : line;
    SendMessageW(box, EM_SETSEL, length, length);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    if (atEnd) {
        SendMessageW(box, EM_SCROLLCARET, 0, 0);
    } else {
        const LRESULT now = SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
        SendMessageW(box, EM_LINESCROLL, 0, firstLine - now);
    }
}

void HistoryPanel::prependLine(const std::string& gbkLine) {
    HWND box = form_.history;
    const std::wstring line = boxText(gbkLine);
    const std::wstring added = GetWindowTextLengthW(box) > 0 ? line + L"\r\n" : line;
    SendMessageW(box, EM_SETSEL, 0, 0);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    // The line the user just added is what they look for.
    scrollTo(box, false);
}

bool HistoryPanel::command(int id, int code, bool liveSearchOn) {
    if (id == kAddSearch) {
        if (code == EN_SETFOCUS) leavePlaceholder();
        if (code == EN_KILLFOCUS && GetWindowTextLengthW(form_.addSearch) == 0) showPlaceholder();
        if (code == EN_CHANGE) textChanged(liveSearchOn);
        return true;
    }
    if (code != BN_CLICKED) return false;
    if (id == kClear)
        clear();
    else if (id == kSearch)
        search();
    else if (id == kAdd)
        addByHand();
    else
        return false;
    return true;
}

HBRUSH HistoryPanel::colour(HWND control, HDC dc) const {
    if (control != form_.addSearch) return nullptr;
    SetTextColor(dc, grey_ ? kGrey : kBlack);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

LRESULT CALLBACK HistoryPanel::boxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self) {
    auto* panel = reinterpret_cast<HistoryPanel*>(self);
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                panel->addByHand();
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\r' || wParam == L'\n') return 0;  // no beep: Enter adds
            // After a search or an add the box keeps the focus while showing the
            // placeholder: typing starts a new text rather than extending that one.
            if (wParam >= L' ') panel->leavePlaceholder();
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            panel->leavePlaceholder();
            break;
        default:
            break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace korvel::app::win32
