#include "app/win32/OutputRulesWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/ControlText.h"
#include "app/win32/Dpi.h"
#include "app/win32/SideWindowIds.h"
#include "app/win32/UiFont.h"

namespace korvel::app::win32 {

namespace {

enum Column { kMatch, kDevice, kControls, kOutput };

const input::ControlMode kModes[] = {input::ControlMode::Keep, input::ControlMode::Drop,
                                     input::ControlMode::Name};

const wchar_t* modeLabel(input::ControlMode mode) {
    switch (mode) {
        case input::ControlMode::Drop:
            return L"删除";
        case input::ControlMode::Name:
            return L"显示名称 {GS}";
        case input::ControlMode::Keep:
            break;
    }
    return L"保留";
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

}  // namespace

OutputRulesWindow::OutputRulesWindow(HWND owner, std::vector<input::OutputRule> rules,
                                     const std::vector<std::string>& phones, Preview preview,
                                     Save save)
    : rules_(std::move(rules)), preview_(std::move(preview)), save_(std::move(save)) {
    if (!createTop(L"KorvelOutputRules", L"输出规则",
                   WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, owner, 760, 480))
        return;
    control(L"STATIC",
            L"从上到下第一条匹配的规则决定输出内容；没有匹配的规则时按原方式输出。\r\n"
            L"输出中可用 {barcode} {1}…{9} {device} {date} {time}，\r\n"
            L"按键 {ENTER} {TAB} {UP} {DOWN} {LEFT} {RIGHT} {ESC} {BACKSPACE} {DELETE} {HOME} "
            L"{END}，\r\n"
            L"控制字符 {x1D}，暂停 {WAIT:毫秒}，{{ 和 }} 表示花括号。输出为空则不输入。",
            SS_NOPREFIX, kRulesAbout, 10, 8, 740, 72);
    list_ = createList(window_, kRulesList);
    const Place p = scaled(Place{10, 84, 740, 220}, dpi_);
    MoveWindow(list_, p.x, p.y, p.width, p.height, FALSE);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont(dpi_)), FALSE);
    const ListColumn columns[] = {
        {L"表达式", 170}, {L"手机", 110}, {L"控制字符", 120}, {L"输出", 320}};
    setColumns(list_, columns, 4, dpi_);
    const struct {
        const wchar_t* text;
        int id;
    } buttons[] = {{L"添加", kRulesAdd},
                   {L"编辑", kRulesEdit},
                   {L"删除", kRulesRemove},
                   {L"上移", kRulesUp},
                   {L"下移", kRulesDown}};
    int x = 10;
    for (const auto& b : buttons) {
        control(L"BUTTON", b.text, BS_PUSHBUTTON | WS_TABSTOP, b.id, x, 312, 70, 26);
        x += 76;
    }
    control(L"STATIC", L"测试条码：", 0, 0, 10, 352, 70, 20);
    control(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kRulesTestBarcode, 80, 348, 260, 24,
            WS_EX_CLIENTEDGE);
    SendDlgItemMessageW(window_, kRulesTestBarcode, EM_SETCUEBANNER, TRUE,
                        reinterpret_cast<LPARAM>(L"输入条码试一试"));
    control(L"STATIC", L"手机：", 0, 0, 352, 352, 44, 20);
    HWND phone = control(L"COMBOBOX", L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                         kRulesTestPhone, 396, 348, 200, 200);
    // No phone first, then the phones the rules name, then the known ones.
    std::vector<std::string> choices{""};
    for (const input::OutputRule& rule : rules_)
        if (!rule.device.empty()) choices.push_back(rule.device);
    choices.insert(choices.end(), phones.begin(), phones.end());
    for (size_t i = 0; i < choices.size(); ++i) {
        if (std::find(choices.begin(), choices.begin() + static_cast<long>(i), choices[i]) !=
            choices.begin() + static_cast<long>(i))
            continue;
        SendMessageW(phone, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(choices[i]).c_str()));
    }
    control(L"STATIC", L"将输出：", 0, 0, 10, 384, 70, 20);
    control(L"STATIC", L"", SS_NOPREFIX, kRulesTestResult, 80, 384, 670, 20);
    refusal_ = control(L"STATIC", L"", SS_NOPREFIX, kRulesRefusal, 10, 410, 740, 34);
    control(L"BUTTON", L"保存", BS_DEFPUSHBUTTON | WS_TABSTOP, kRulesSave, 590, 444, 76, 28);
    control(L"BUTTON", L"取消", BS_PUSHBUTTON | WS_TABSTOP, kRulesCancel, 674, 444, 76, 28);
    edit_ = std::make_unique<CellEdit>(list_, [this](int row, int column, const std::wstring& text,
                                                     bool) { kept(row, column, text); });
    showRules();
    refreshTest();
}

OutputRulesWindow::~OutputRulesWindow() { edit_.reset(); }

void OutputRulesWindow::show() {
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
}

void OutputRulesWindow::showRules() {
    edit_->cancel();
    setRowCount(list_, static_cast<int>(rules_.size()));
    for (size_t i = 0; i < rules_.size(); ++i) showRule(static_cast<int>(i));
}

void OutputRulesWindow::showRule(int row) {
    const input::OutputRule& r = rules_[static_cast<size_t>(row)];
    setCell(list_, row, kMatch, wide(r.match));
    setCell(list_, row, kDevice, wide(r.device));
    setCell(list_, row, kControls, modeLabel(r.controls));
    setCell(list_, row, kOutput, wide(r.output));
}

int OutputRulesWindow::selected() const {
    return static_cast<int>(
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void OutputRulesWindow::select(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

void OutputRulesWindow::clicked(int row, int column) {
    if (row < 0 || row >= static_cast<int>(rules_.size())) return;
    if (column == kControls) {
        input::OutputRule& rule = rules_[static_cast<size_t>(row)];
        const auto at = std::find(std::begin(kModes), std::end(kModes), rule.controls);
        const auto next =
            at == std::end(kModes) || at + 1 == std::end(kModes) ? 0 : at + 1 - kModes;
        rule.controls = kModes[next];
        showRule(row);
        refreshTest();
        return;
    }
    edit_->begin(row, column, cellText(list_, row, column));
}

void OutputRulesWindow::kept(int row, int column, const std::wstring& text) {
    if (row < 0 || row >= static_cast<int>(rules_.size())) return;
    input::OutputRule& rule = rules_[static_cast<size_t>(row)];
    (column == kMatch ? rule.match : column == kDevice ? rule.device : rule.output) = utf8(text);
    showRule(row);
    refreshTest();
}

void OutputRulesWindow::move(int from, int to) {
    if (from < 0 || to < 0 || to >= static_cast<int>(rules_.size())) return;
    std::swap(rules_[static_cast<size_t>(from)], rules_[static_cast<size_t>(to)]);
    showRules();
    select(to);
    refreshTest();
}

void OutputRulesWindow::refreshTest() {
    HWND result = GetDlgItem(window_, kRulesTestResult);
    setText(refusal_, L"");
    for (size_t i = 0; i < rules_.size(); ++i) {
        if (const std::string why = input::ruleError(rules_[i]); !why.empty()) {
            setText(refusal_, L"第" + std::to_wstring(i + 1) + L"条规则有误：" + wide(why));
            setText(result, L"");
            return;
        }
    }
    const std::wstring barcode = textOf(GetDlgItem(window_, kRulesTestBarcode));
    if (barcode.empty()) {
        setText(result, L"");
        return;
    }
    const receiver::OutputPreview p =
        preview_(rules_, utf8(barcode), utf8(textOf(GetDlgItem(window_, kRulesTestPhone))));
    const std::wstring which = p.rule > 0 ? L"（第" + std::to_wstring(p.rule) + L"条规则）"
                                          : L"（没有匹配的规则，按原方式输出）";
    setText(result, (p.shown.empty() ? L"（不输入）" : wide(p.shown)) + L"    " + which);
}

bool OutputRulesWindow::save() {
    edit_->cancel();
    for (size_t i = 0; i < rules_.size(); ++i) {
        if (const std::string why = input::ruleError(rules_[i]); !why.empty()) {
            setText(refusal_, L"第" + std::to_wstring(i + 1) + L"条规则有误，未保存：" + wide(why));
            select(static_cast<int>(i));
            return false;
        }
    }
    if (const std::string why = save_(rules_); !why.empty()) {
        setText(refusal_, L"未能保存：" + wide(why));
        return false;
    }
    return true;
}

void OutputRulesWindow::command(int id, int code) {
    const int row = selected();
    switch (id) {
        case kRulesAdd:
            rules_.push_back({"", "", input::ControlMode::Keep, "{barcode}{ENTER}"});
            showRules();
            select(static_cast<int>(rules_.size()) - 1);
            edit_->begin(static_cast<int>(rules_.size()) - 1, kMatch, L"");
            refreshTest();
            return;
        case kRulesEdit:
            if (row >= 0) edit_->begin(row, kOutput, cellText(list_, row, kOutput));
            return;
        case kRulesRemove:
            if (row < 0) return;
            rules_.erase(rules_.begin() + row);
            showRules();
            refreshTest();
            return;
        case kRulesUp:
            move(row, row - 1);
            return;
        case kRulesDown:
            if (row >= 0) move(row, row + 1);
            return;
        case kRulesTestBarcode:
            if (code == EN_CHANGE) refreshTest();
            return;
        case kRulesTestPhone:
            // The selection's text is there only after the notice.
            if (code == CBN_SELCHANGE) {
                const LRESULT at =
                    SendDlgItemMessageW(window_, kRulesTestPhone, CB_GETCURSEL, 0, 0);
                std::wstring text(
                    static_cast<size_t>(std::max<LRESULT>(
                        0, SendDlgItemMessageW(window_, kRulesTestPhone, CB_GETLBTEXTLEN, at, 0))) +
                        1,
                    L'\0');
                SendDlgItemMessageW(window_, kRulesTestPhone, CB_GETLBTEXT, at,
                                    reinterpret_cast<LPARAM>(text.data()));
                setText(GetDlgItem(window_, kRulesTestPhone), text.c_str());
            }
            if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) refreshTest();
            return;
        case kRulesSave:
            if (save()) ShowWindow(window_, SW_HIDE);
            return;
        case kRulesCancel:
            edit_->cancel();
            ShowWindow(window_, SW_HIDE);
            return;
        default:
            return;
    }
}

LRESULT OutputRulesWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.idFrom == kRulesList && header.code == NM_CLICK) {
                const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
                clicked(click.iItem, click.iSubItem);
            }
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == refusal_) {
                SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0xc0, 0, 0));
                SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        case WM_CLOSE:
            edit_->cancel();
            ShowWindow(window_, SW_HIDE);
            return 0;
        default:
            break;
    }
    return SideWindow::onMessage(message, wParam, lParam);
}

}  // namespace korvel::app::win32
