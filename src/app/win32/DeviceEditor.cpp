#include "app/win32/DeviceEditor.h"

#include <commctrl.h>

#include "app/win32/ChineseButtons.h"
#include "app/win32/ControlText.h"
#include "app/win32/Dpi.h"
#include "app/win32/InputBox.h"
#include "app/win32/SideWindowIds.h"
#include "app/win32/UiFont.h"
#include "receiver/Receiver.h"
#include "settings/SettingsState.h"

namespace korvel::app::win32 {

DeviceEditor::DeviceEditor(HWND owner, receiver::Receiver& receiver, std::function<void()> showDay)
    : receiver_(receiver), showDay_(std::move(showDay)) {
    if (!createTop(L"KorvelDeviceNames", L"来源信息设置",
                   WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, owner, 560, 330))
        return;
    list_ = createList(window_, kDeviceList);
    const Place p = scaled(Place{20, 28, 520, 200}, dpi_);
    MoveWindow(list_, p.x, p.y, p.width, p.height, FALSE);
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont(dpi_)), FALSE);
    const ListColumn columns[] = {
        {L"", 8}, {L"IP", 130}, {L"来源设备ID", 130}, {L"来源代号", 100}, {L"连接时间", 140}};
    setColumns(list_, columns, 5, dpi_);
    // The group box is drawn beneath the list it holds.
    HWND group = control(L"BUTTON", L"设置（扫码来自哪台设备的）代号",
                         BS_GROUPBOX | WS_CLIPSIBLINGS, kDeviceGroup, 10, 6, 540, 232);
    SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    control(L"STATIC", L"操作说明：\r\n\r\n点击行修改来源设备代号，清空代号删除当条记录。", 0,
            kDeviceHelp, 20, 244, 380, 76);
    control(L"BUTTON", L"刷新来源信息", BS_PUSHBUTTON | WS_TABSTOP, kDeviceRefresh, 420, 270, 120,
            32);
    resync();
}

DeviceEditor::~DeviceEditor() = default;

void DeviceEditor::show() {
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window_);
}

void DeviceEditor::resync() {
    settings::resyncRows(rows_, receiver_.state().deviceNames);
    showRows();
}

void DeviceEditor::deviceRegistered(const settings::DeviceRow& row) {
    settings::recordRegistration(rows_, row);
    showRows();
}

void DeviceEditor::deviceLeft(const std::string& address) {
    settings::recordDeviceLeft(rows_, address);
    showRows();
}

void DeviceEditor::showRows() {
    // Rows are rewritten in place, so the list keeps its scroll position.
    setRowCount(list_, static_cast<int>(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int row = static_cast<int>(i);
        const settings::DeviceRow& r = rows_[i];
        setCell(list_, row, 1, fromGbk(r.address));
        setCell(list_, row, 2, fromGbk(r.deviceId));
        setCell(list_, row, 3, fromGbk(r.displayName));
        setCell(list_, row, 4, fromGbk(r.connectionTime));
    }
}

void DeviceEditor::beginEdit(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const settings::NicknameEdit edit = settings::beginNicknameEdit(
        receiver_.state().deviceNames, rows_[static_cast<size_t>(row)].deviceId);
    const std::optional<std::wstring> typed =
        inputBox(window_, L"更改来源设备代号", fromGbk(edit.oldNickname));
    if (!typed) return;  // 取消: nothing changes
    settings::finishNicknameEdit(receiver_.state().deviceNames, edit, toGbk(*typed));
    if (!receiver_.storeDeviceNames())
        messageBox(window_, L"提示", L"来源代号未能保存到设置文件。", MB_ICONWARNING);
    resync();
}

void DeviceEditor::refresh() {
    if (!yesNoBox(window_, L"提示",
                  L"刷新过程中可能引起接收条码功能短暂失效，建议空闲时刷新或不刷新。\r\n\r\n"
                  L"继续确认刷新？",
                  MB_ICONQUESTION))
        return;
    showDay_();
    resync();
}

LRESULT DeviceEditor::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.idFrom == kDeviceList && header.code == NM_CLICK)
                beginEdit(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kDeviceRefresh && HIWORD(wParam) == BN_CLICKED) refresh();
            return 0;
        case WM_CLOSE:
            // The window and its list live on; closing hides it.
            ShowWindow(window_, SW_HIDE);
            return 0;
        default:
            break;
    }
    return SideWindow::onMessage(message, wParam, lParam);
}

}  // namespace korvel::app::win32
