#include "app/win32/Menus.h"

#include "app/win32/WindowIds.h"

namespace korvel::app::win32 {

namespace {

void item(HMENU menu, int id, const wchar_t* text) { AppendMenuW(menu, MF_STRING, id, text); }
void separator(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

}  // namespace

Menus buildMenus(bool outputRules) {
    Menus m;
    m.bar = CreateMenu();
    m.program = CreatePopupMenu();
    item(m.program, kShowWindow, L"显示界面");
    item(m.program, kMinimizeToTray, L"最小化至托盘");
    separator(m.program);
    item(m.program, kAbout, L"关于");
    item(m.program, kQuit, L"退出");

    HMENU view = CreatePopupMenu();
    item(view, kRecordPanel, L"显示右侧记录框");
    separator(view);
    item(view, kViewHistory, L"查看历史记录");
    item(view, kExportDay, L"导出当日记录");
    item(view, kExportAll, L"导出全部记录");
    separator(view);
    item(view, kFetchAll, L"取设备所有记录");
    separator(view);
    item(view, kShowCode, L"显示二维码连接");

    m.settings = CreatePopupMenu();
    item(m.settings, kChangePort, L"更换端口");
    item(m.settings, kLiveSearchTick, L"实时搜索");
    separator(m.settings);
    item(m.settings, kShowSource, L"显示来源设备");
    item(m.settings, kKnownOnly, L"只接受已知设备");
    item(m.settings, kDeviceNames, L"定义来源代号");
    item(m.settings, kAutostart, L"开机启动");
    if (outputRules) item(m.settings, kOutputRules, L"输出规则…");
    item(m.settings, kPace, L"输入间隔…");
    separator(m.settings);
    item(m.settings, kHelp, L"帮助");

    HMENU other = CreatePopupMenu();
    item(other, kCheckTool, L"检测所给条码是否扫描");

    AppendMenuW(m.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m.program), L"程序");
    AppendMenuW(m.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"查看");
    AppendMenuW(m.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m.settings), L"设置");
    AppendMenuW(m.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(other), L"其他功能");
    return m;
}

void setTick(const Menus& menus, int id, bool on) {
    CheckMenuItem(menus.bar, static_cast<UINT>(id),
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool ticked(const Menus& menus, int id) {
    return (GetMenuState(menus.bar, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void setEnabled(const Menus& menus, int id, bool enabled) {
    EnableMenuItem(menus.bar, static_cast<UINT>(id),
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace korvel::app::win32
